#pragma once
#include <cstdint>
#include <string>

#include "state/iBackupData.h"

class cSpecEvent;

// The save block "SpecEvent": the values of cSpecEvent that a save keeps.
class cBackupSpecEvent : public iBackupData {
public:
    static constexpr const char* kName = "SpecEvent";

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;

    // Copies between the block and a state part; capture and apply use the game state's.
    void captureFrom(const cSpecEvent& spec);
    void applyTo(cSpecEvent& spec) const;

    // The state part's defaults; the part itself is not built for them, as building it
    // draws random numbers.
    int16_t mLastScenario = -1;
    uint32_t mWorldMapCursor = 0;
    uint16_t mTravelPoints = 0;
    float mDailyBegin = 0.0f;
    float mDailyComplete = 0.0f;
};
