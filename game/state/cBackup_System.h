#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>

#include "state/iBackupData.h"

// The system file's block "Common": the demos the player has already seen (sSystem's
// set of demo keys).
class cBackup_System : public iBackupData {
public:
    static constexpr const char* kName = "Common";

    void capture() override;
    uint8_t getKind() override { return 0; }
    void apply() override;
    // The keys in ascending order, one unquoted number per line.
    void writeJson(std::string& text, uint8_t indent) override;
    // A "Demo" member that is not an array leaves the set, and an element that is not a
    // number is skipped, each with an error line.
    void readJson(const picojson::object& root) override;

    std::unordered_set<uint32_t> mDemos;
};
