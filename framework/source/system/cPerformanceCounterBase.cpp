#include "system/cPerformanceCounterBase.h"

#include "platform/Clock.h"

namespace Vx {

void cPerformanceCounterBase::begin() {
    mCallCount = 0;
    mStartTick = platform::getCounter();
}

void cPerformanceCounterBase::markStart() {
    mStartTick = platform::getCounter();
}

void cPerformanceCounterBase::stop(uint16_t callCount) {
    const int64_t elapsed = platform::getCounter() - mStartTick;
    mTotal += static_cast<float>(static_cast<double>(elapsed) /
                                 static_cast<double>(platform::getCounterFrequency()) * 1000.0);
    mCallCount = static_cast<uint16_t>(mCallCount + callCount);
}

void cPerformanceCounterBase::closeFrame() {
    for (int i = kHistory - 1; i > 0; --i) mHistory[i] = mHistory[i - 1];
    mHistory[0] = mTotal;
    mTotal = 0.0f;
    float sum = 0.0f;
    for (float v : mHistory) sum += v;
    mAverage = sum / kHistory;
    if (mWarmUp == 0 && mAverage > mPeak) mPeak = mAverage;
    mLastCallCount = mCallCount;
    if (mWarmUp != 0 && mCallCount != 0) --mWarmUp;
    // Counters fed only by scoped timers (the draw counters) are never begun, so the
    // frame's count starts over here; otherwise it would sum over every frame.
    mCallCount = 0;
}

cScopedPerformance::cScopedPerformance(cPerformanceCounterBase& counter, uint16_t callCount)
    : mCounter(counter), mCallCount(callCount) {
    mCounter.markStart();
}

cScopedPerformance::~cScopedPerformance() {
    mCounter.stop(mCallCount);
}

}  // namespace Vx
