#pragma once
#include <cstdint>

// A sound a stage keeps on an audio channel: the channel's serial, the day and night switch
// flags and two volumes. With bit 0 the first volume is the night one, with bit 1 the day one;
// the stage fades the channel between them.
class cBgSound {
public:
    enum : uint8_t { FLAG_NIGHT = 0x01, FLAG_DAY = 0x02 };
    // Frames of the day and night fade.
    static constexpr int32_t kFadeFrames = 300;

    cBgSound(int32_t channel, uint8_t flags, float first, float second)
        : mChannel(channel), mFlags(flags), mVolumes{first, second} {}
    virtual ~cBgSound() = default;

    // The volume the sound should have now.
    float targetVolume(bool daytime) const {
        const bool night = (mFlags & FLAG_NIGHT) != 0;
        return (night && !daytime) || (!night && daytime) ? mVolumes[0] : mVolumes[1];
    }

    int32_t mChannel;
    uint8_t mFlags;
    float mVolumes[2];
};
