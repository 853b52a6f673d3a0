#pragma once
#include <cstdint>

namespace Zarnik {

// Frame timing from counter ticks: the work time of a frame (begin to present), the load
// (work time against the present interval) and the measured rate over the last 60 presents.
class CFrameStatistics {
public:
    static constexpr uint32_t kRingSize = 60;

    void reset();

    // Returns the seconds since the previous begin (since tick 0 for the first).
    double begin(int64_t now);
    // Records a present at `now` with the sync interval. With interval 0 nothing waits for
    // the display, so the load is measured against one 60 Hz refresh instead.
    void end(int64_t now, uint32_t syncInterval);

    float getFrameTime() const { return mFrameTime; }
    float getFrameLoad() const { return mFrameLoad; }
    // 0 until 60 presents have been seen.
    float getFramesPerSecond() const { return mFramesPerSecond; }
    int64_t getBeginTicks() const { return mBeginTicks; }

private:
    int64_t mBeginTicks = 0;
    float mFrameTime = 0.0f;
    float mFrameLoad = 0.0f;
    float mFramesPerSecond = 0.0f;
    int64_t mRing[kRingSize] = {};
    uint32_t mRingPosition = 0;
    bool mRingFilled = false;
};

}  // namespace Zarnik
