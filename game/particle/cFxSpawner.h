#pragma once
#include <cstdint>

#include "math/Vector.h"
#include "math/cRangeValue.h"

// One play of a spawner: the caller's pitch range and full-volume distance in, the effect
// group's id and the channel's serial out. Callers zero the out fields and keep the ids.
struct FX_PLAY_T {
    Vx::cRangeValue<float> mPitch{1.0f, 1.0f};
    float mDistance = 1000.0f;
    uint32_t mGroupId = 0;       // 0: no group
    int32_t mChannelSerial = 0;  // left as it was when no sound plays
};

// A fixed pairing of an effect of the game's list and a sound of pool 0, played together at a
// point. Nothing is kept between plays.
class cFxSpawner {
public:
    static constexpr uint16_t kNoSound = 0xFFFF;

    cFxSpawner() = default;
    cFxSpawner(uint32_t effectHash, uint16_t soundId) : mEffect(effectHash), mSound(soundId) {}
    virtual ~cFxSpawner() = default;

    // The effect turned along the direction at the position (none for a hash of no list
    // entry), then the sound there with a pitch drawn from the record's range (clamped to
    // 0.01..2) and the record's distance. A position at the origin places both through an
    // attachment without its point flag.
    void spawn(const Vx::Vec3& position, const Vx::Vec3& direction, FX_PLAY_T& play) const;

    uint32_t mEffect = 0;
    uint16_t mSound = kNoSound;  // bit 15 set: no sound
};
