#pragma once
#include <cstdint>
#include <string>

#include "state/iBackupData.h"

class cSpecFood;

// The save block "SpecFood": the values of cSpecFood that a save keeps.
class cBackupSpecFood : public iBackupData {
public:
    static constexpr const char* kName = "SpecFood";

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;

    // Copies between the block and a state part; capture and apply use the game state's.
    void captureFrom(const cSpecFood& spec);
    void applyTo(cSpecFood& spec) const;

    // The fields start as the state part's own defaults.
    cBackupSpecFood();

    uint32_t mFlags = {};
    float mHungry = {};
    uint8_t mbHungryPause = {};
    float mLastDinnerHour = {};
};
