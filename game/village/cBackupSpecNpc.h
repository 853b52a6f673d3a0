#pragma once
#include <cstdint>
#include <string>

#include "state/iBackupData.h"

class cSpecNpc;

// The save block "SpecNpc": the values of cSpecNpc that a save keeps.
class cBackupSpecNpc : public iBackupData {
public:
    static constexpr const char* kName = "SpecNpc";

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;

    // Copies between the block and a state part; capture and apply use the game state's.
    void captureFrom(const cSpecNpc& spec);
    void applyTo(cSpecNpc& spec) const;

    // The villagers' defaults; the state part itself is not built for them, as its
    // constructor draws the day's random seeds.
    uint8_t mAigamoFlag = 0;
};
