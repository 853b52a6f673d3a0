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
    void clear() { mTarget.clear(); }
    // Drops the target once it no longer holds.
    void dropFinishedTargets() { mTarget.validate(); }

    cAttackTarget mTarget;
};
