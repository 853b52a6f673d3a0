#pragma once
#include <cstdint>
#include <vector>

#include "math/cEasing.h"

// The in-game clock: the hit stop, the time stop, the focus modes and the global game speed.
// So far its fields, the factor asked per object and the hit-stop request; the clock's step
// comes with the in-game process.
class cGameTime {
public:
    cGameTime();
    virtual ~cGameTime() = default;

    // The frame-time factor of the object: mode 0 (and modes above 3) 1; modes 1 and 2 1 only
    // for the focused character when it still exists, else 0; mode 3 0. A null object gets 0
    // in modes 1 to 3.
    float getTimeScale(const void* object) const;
    // 1 while no time stop runs (mStopTime -0.00001 or less), 0 for its first 30 frames,
    // 0.1 after.
    float getStopFactor() const;
    // What the clock makes of a frame for no particular object: getTimeScale (null) x the stop
    // factor x the hit-stop scale x the game speed.
    float getClockFactor() const;
    // Whether the clock stands still: its factor is below 0.00001.
    bool isStopped() const { return getClockFactor() < 0.00001f; }
    // Asks for a hit stop of at least frames frames at the time scale, with data and object
    // taking part; the participants of an earlier frame are dropped. Returns the frame
    // number of the request. Takes the in-game process's lock when this is its clock.
    uint32_t requestHitStop(int32_t frames, float scale, const void* data, const void* object);

    struct OBJECT_T {
        const void* mpData = nullptr;
        const void* mpObject = nullptr;
    };

    float mGameTime = 0.0f;
    uint8_t mbHitStopRequested = 0;
    float mHitStopFrames = 0.0f;
    float mHitStopRequestScale = 1.0f;
    float mHitStopScale = 1.0f;
    uint32_t mHitStopFrameNo = 0;
    std::vector<OBJECT_T> mHitStopObjects;
    float mStopTime = -1.0f;
    uint8_t mFocusMode = 0;
    int32_t mFocusId = 0;
    Vx::cEasing<float> mSpeed;
};

// The game's scaled frame delta: the timer's delta x the task scheduler's time scale x the clock's
// factor.
float hitStop_getTimeScale(const cGameTime& clock);
