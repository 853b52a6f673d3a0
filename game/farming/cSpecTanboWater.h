#pragma once

// The paddy's water: how full it is, how warm, and whether the stoppers of its inlet and
// outlet are in. Each frame it flows in and out through open gates, rises or falls with the
// weather and moves its temperature towards what the air and its depth make of it.
class cSpecTanboWater {
public:
    cSpecTanboWater() = default;
    virtual ~cSpecTanboWater() = default;
    cSpecTanboWater(const cSpecTanboWater&) = delete;
    cSpecTanboWater& operator=(const cSpecTanboWater&) = delete;

    // One frame, by the calendar's game hours of the frame (none while the clock runs
    // backward); the volume stands still while held.
    void update();
    // Whether the field is under water: never with the outlet stopper in; else with the
    // inlet open or water in the paddy, otherwise only while it rains or snows.
    bool isWet() const;

    float mVolume = 0.0f;  // 0 dry .. 1 full
    bool mbHold = false;   // the volume stays as it is
    float mTemperature = 15.0f;
    bool mbStopperIn = true;   // no inflow
    bool mbStopperOut = true;  // no outflow
};
