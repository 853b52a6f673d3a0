#pragma once
#include <cstdint>
#include <vector>

#include "math/cEasing.h"

// The in-game clock: the hit stop, the time stop, the focus modes and the global game speed.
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
    // What the clock makes of a frame for the object: getTimeScale (object) x the stop factor x
    // the hit-stop scale x the game speed.
    float getTimeFactor(const void* object) const;
    // getTimeFactor for no particular object.
    float getClockFactor() const { return getTimeFactor(nullptr); }
    // Whether the clock stands still: its factor is below 0.00001.
    bool isStopped() const { return getClockFactor() < 0.00001f; }
    // Asks for a hit stop of at least frames frames at the time scale, with data and object
    // taking part; the participants of an earlier frame are dropped. Returns the frame
    // number of the request. Takes the in-game process's lock when this is its clock.
    uint32_t requestHitStop(int32_t frames, float scale, const void* data, const void* object);
    // The clock's frame step by the frame delta: the time stop counts (past 120 frames it
    // ends), a request of the last frame takes effect, the hit stop counts down and ends,
    // the speed eases and the game time adds the frame's factor (scaled frames, not the
    // delta). Takes the in-game process's lock when this is its clock.
    void update(float delta);
    // Hit stop off: no request, no frames, both scales 1, frame number 0, no participants.
    void endHitStop();
    // Everything back to its start: game time 0, hit stop off, no time stop, focus mode and
    // id 0, speed stopped at 1.
    void reset();
    // Whether the game clock stands still (its factor for no object below 0.00001).
    bool isViewHidden() const { return isStopped(); }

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
