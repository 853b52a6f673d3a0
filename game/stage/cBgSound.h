#pragma once
#include <cstdint>

#include "math/cRangeValue.h"

// A sound a stage keeps for its surroundings (emitters, seasonal ambience): the key of its
// audio channel, whether it follows the day or the night, and its volume range. Made, it fades
// the channel to the volume of the time of day; deleted (when the stage ends), it stops it.
// The stage's first update fades it again when day turns to night.
class cBgSound {
public:
    enum : uint32_t { FLAG_DAY_BOUND = 0x01, FLAG_NIGHT_BOUND = 0x02 };
    // The fade of a new record.
    static constexpr int32_t kStartFadeFrames = 180;
    // The stage's re-fade when day and night change.
    static constexpr int32_t kFadeFrames = 300;

    cBgSound(int32_t channelKey, uint32_t flags, const Vx::cRangeValue<float>& volume);
    virtual ~cBgSound();
    cBgSound(const cBgSound&) = delete;
    cBgSound& operator=(const cBgSound&) = delete;

    bool followsTime() const { return (mFlags & (FLAG_DAY_BOUND | FLAG_NIGHT_BOUND)) != 0; }
    // The volume for the time of day: day-bound sounds have their maximum by day, night-bound
    // ones (without the day bit) at night, the minimum otherwise. Not clamped.
    float targetVolume(bool daytime) const {
        const bool dayBound = (mFlags & FLAG_DAY_BOUND) != 0;
        return dayBound == daytime ? mVolume.mMax : mVolume.mMin;
    }

    int32_t mChannel;
    uint32_t mFlags;
    Vx::cRangeValue<float> mVolume;
};
