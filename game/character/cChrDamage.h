#pragma once
#include <cstdint>

#include "combat/cAttackTarget.h"

// The record of the last damage a character took. Filled by the damage code.
class cChrDamage {
public:
    void reset() {
        mDamage = 0.0f;
        mKind = 0;
    }
    float mDamage = 0.0f;
    uint8_t mKind = 0;
};

// What one of a character's attacks is aimed at and has hit.
class cAttackInfo {
public:
    void clear() {
        mTarget.clear();
        mState = 0;
        mVictimId = 0;
    }
    // Drops the target once it no longer holds.
    void dropFinishedTargets() { mTarget.validate(); }

    cAttackTarget mTarget;
    // 1 while the attack runs; the character it last hit (0 none).
    uint8_t mState = 0;
    uint32_t mVictimId = 0;
};
