#pragma once
#include <cstdint>

#include "character/iChrEx.h"

// The spider: a team-driven flag at reset, and jumps to a spot beside, under or above a
// target.
class cChrExDiduvizo : public iChrEx {
public:
    // The jump's parameters as a script's data holds them: six floats in this order.
    struct JUMP_PARAM_T {
        float mElevationMin = 0.0f;  // degrees from straight up
        float mElevationMax = 0.0f;
        float mAzimuthMin = 0.0f;  // degrees
        float mAzimuthMax = 0.0f;
        float mDistance = 0.0f;
        float mVerticalAcceleration = 0.0f;
    };
    // jumpNear mode bits: choose the side by where the spider stands; land on a ceiling.
    static constexpr uint8_t MODE_SIDE_BY_POSITION = 1u << 0;
    static constexpr uint8_t MODE_UPWARD = 1u << 1;

    explicit cChrExDiduvizo(tCharacter& owner);
    ~cChrExDiduvizo() override;

    // mSide back to 0; a member of a team with flag bit 1 gets bit 0 of mUserFlag.
    void reset() override;
    // Jumps to a random spot about the target over the duration (frames), reaching its height
    // then; without MODE_UPWARD each jump changes side.
    void jumpNear(const tCharacter& target, uint8_t mode, float duration, const JUMP_PARAM_T& param);

    // The side of the target the last jump chose.
    uint8_t mSide = 0;
};
