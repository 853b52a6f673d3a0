#pragma once
#include <cstdint>

#include "system/Object.h"

namespace Vx {

// Frame-by-frame timing of one piece of work: the time summed over a frame, an
// average over the last 8 frames and the peak of that average once warmed up.
class cPerformanceCounterBase : public Object {
public:
    static constexpr int kHistory = 8;

    // Begins a frame's timing: clears the frame's call count and takes the start tick.
    void begin();
    // Takes the start tick only (a further timed stretch in the same frame).
    void markStart();
    // Adds the time since the start tick and the calls to the current frame.
    void stop(uint16_t callCount);
    // Ends the frame: the total goes into the history and the average and peak follow.
    void closeFrame();

    uint8_t getWarmUp() const { return mWarmUp; }
    uint16_t getCallCount() const { return mCallCount; }
    uint16_t getLastCallCount() const { return mLastCallCount; }
    float getAverage() const { return mAverage; }
    float getPeak() const { return mPeak; }
    float getTotal() const { return mTotal; }
    const float* getHistory() const { return mHistory; }

private:
    uint8_t mWarmUp = 60;  // frames before the peak is tracked, so start-up spikes do not stick
    uint16_t mCallCount = 0;
    uint16_t mLastCallCount = 0;
    float mAverage = 0.0f;  // milliseconds
    float mPeak = 0.0f;
    float mTotal = 0.0f;
    float mHistory[kHistory] = {};  // newest first
    int64_t mStartTick = 0;
};

// Times its own scope into a counter.
class cScopedPerformance {
public:
    explicit cScopedPerformance(cPerformanceCounterBase& counter, uint16_t callCount = 1);
    ~cScopedPerformance();
    cScopedPerformance(const cScopedPerformance&) = delete;
    cScopedPerformance& operator=(const cScopedPerformance&) = delete;

private:
    cPerformanceCounterBase& mCounter;
    uint16_t mCallCount;
};

}  // namespace Vx
