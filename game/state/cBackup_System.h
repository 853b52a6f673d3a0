#pragma once
#include <cstdint>
#include <string>

#include "state/iBackupData.h"

// The system file's block "Common": the player's settings kept across play-throughs.
// Nothing of it is kept yet; it writes an empty member so that the file has its layout.
class cBackup_System : public iBackupData {
public:
    static constexpr const char* kName = "Common";

    void capture() override {}
    uint8_t getKind() override { return 0; }
    void apply() override {}
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;
};
