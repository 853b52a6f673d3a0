#pragma once
#include <cstdint>
#include <functional>

#include "math/cEasing.h"
#include "system/Singleton.h"

namespace Vx {

// The frame clock. Its unit is the base frame (1/60 s at the base rate): a frame that took exactly
// one base frame has a delta of 1.0, and every speed and timer of the game is written per base frame.
// It also keeps the frame counter, the running game time and the deadlines of the main loop's pacing.
//
// Only the main thread changes it. frameBegin() computes and caches the frame's delta before any job
// runs, so getDeltaTime() from job threads during the frame only reads.
class sTimer : public GlobalInstance<sTimer> {
public:
    // Where time comes from. Tests substitute a counter that moves only when told to.
    struct Clock {
        std::function<int64_t()> counter;
        std::function<int64_t()> frequency;
        std::function<void(uint32_t milliseconds)> sleepMs;
    };
    // The platform's high-resolution counter and sleep.
    static Clock systemClock();
    // A counter standing at zero that never sleeps: headless runs where time must not pass.
    static Clock stoppedClock();

    sTimer();
    explicit sTimer(Clock clock);
    virtual ~sTimer() = default;
    sTimer(const sTimer&) = delete;
    sTimer& operator=(const sTimer&) = delete;

    // The measured frame period in seconds, at most 0.05.
    float getRawDelta();
    // This frame's delta in base frames, scaled by the speed; 1.0 until a frame has been presented.
    float getDeltaTime();

    // Start of a frame, before input and processes: the speed becomes timeScale, the delta is
    // measured and added to the frame counter and the game time.
    void frameBegin(float timeScale);
    // End of a frame, after the present: waits for the frame's deadline (unless presented with
    // vertical sync, in wait mode 2 or while quitRequested answers true) and sets the next deadline
    // one frame-rate-limit period after the wait ended.
    void frameEnd(const std::function<bool()>& quitRequested = {});
    // The renderer's present: records the time worked since the last wait and how it presented.
    void present(bool presentedWithVsync);

    int16_t mBaseFps = 60;
    int16_t mFpsLimit = 60;
    // 0: fixed step of one base frame; 1: measured with pacing; 2: measured, no pacing wait.
    uint8_t mWaitMode = 1;
    uint8_t mbVsync = 0;
    // Its current value is the time scale applied to the delta.
    cEasing<float> mSpeed;
    // When not negative, every delta is this value.
    float mFixedDelta = -1.0f;
    uint64_t mFrameCount = 0;
    float mTotalTime = 0.0f;
    float mPrevTotalTime = 0.0f;
    int64_t mWaitEnd = 0;
    int64_t mPrevDeadline = 0;
    int64_t mDeadline = 0;
    // Seconds from the end of the last pacing wait to the present; 0 until the first present.
    double mFrameWorkTime = 0.0;
    float mRawDeltaCache = -1.0f;
    float mDeltaCache = -1.0f;

private:
    double ticksToSeconds(int64_t ticks) const;
    // The frame-rate limit as a divisor: a limit of 0 or less counts as 60.
    int32_t pacingFps() const;
    bool hasPresented() const;

    Clock mClock;
};

}  // namespace Vx
