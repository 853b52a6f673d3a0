#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "state/iBackupData.h"

// The system file's block "Achieve": the names of the unlocked achievements and the value
// of every statistic as "name:value". Applied once the common resources, and with them the
// achievement tables, are loaded (kind 1).
class cBackup_Achieve : public iBackupData {
public:
    static constexpr const char* kName = "Achieve";

    // Both lists sorted by name; without an achievement manager they stay as they are.
    void capture() override;
    uint8_t getKind() override { return 1; }
    // Unlocks the listed achievements (reported like any unlock), then restores the
    // statistics by the set rule with the manager suspended, so the restore neither reports
    // nor unlocks by threshold. Unknown names and values that do not parse are skipped.
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    // A body without "Achieve" leaves both lists; a list member of the wrong type leaves its
    // list, and an element that is not text is skipped, each with an error line.
    void readJson(const picojson::object& root) override;

    std::vector<std::string> mUnlocked;
    std::vector<std::string> mStats;
};
