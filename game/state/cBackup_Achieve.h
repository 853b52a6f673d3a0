#pragma once
#include <cstdint>
#include <string>

#include "state/iBackupData.h"

// The system file's block "Achieve": the achievements already unlocked (applied once the common resources are
// loaded). Nothing of it is kept yet; it writes an empty member so that the file has its layout.
class cBackup_Achieve : public iBackupData {
public:
    static constexpr const char* kName = "Achieve";

    void capture() override {}
    uint8_t getKind() override { return 1; }
    void apply() override {}
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;
};
