/*
 * Turns counter ticks into work time, load and present rate; end measures from the tick that begin
 * stored, so begin comes first in a frame.
 */
#include "device/FrameStatistics.h"

#include "device/Ticks.h"

namespace Zarnik {

void CFrameStatistics::reset() {
    *this = CFrameStatistics();
}

double CFrameStatistics::begin(int64_t now) {
    const double seconds = ticksToSeconds(now - mBeginTicks);
    mBeginTicks = now;
    return seconds;
}

void CFrameStatistics::end(int64_t now, uint32_t syncInterval) {
    mFrameTime = static_cast<float>(ticksToSeconds(now - mBeginTicks));
    const uint32_t interval = syncInterval == 0 ? 1 : syncInterval;
    // With interval 2, 1/60 s of work gives a load of 0.5.
    mFrameLoad = mFrameTime * 60.0f / static_cast<float>(interval);
    if (mRingFilled) {
        // Once the ring is full, this slot holds the present 60 back until it is overwritten
        // below.
        const double span = ticksToSeconds(now - mRing[mRingPosition]);
        // Sixty presents at the same tick have no measurable rate; keep the last one.
        if (span > 0.0) mFramesPerSecond = static_cast<float>(kRingSize / span);
    }
    mRing[mRingPosition] = now;
    if (++mRingPosition >= kRingSize) {
        mRingPosition = 0;
        mRingFilled = true;
    }
}

}  // namespace Zarnik
