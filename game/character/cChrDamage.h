#pragma once
#include <cstdint>
#include <limits>

#include "math/Vector.h"

#include "combat/cAttackTarget.h"

// A character's damage state: the last hit's kind and values, the counters of the current
// damage sequence and the launch a launching hit leaves for the reaction. Filled by the
// damage code; the action update consumes it.
class cChrDamage {
public:
    enum KIND : uint8_t {
        KIND_NONE = 0,
        KIND_NO_REACTION = 1,
        KIND_SMASH = 2,
        KIND_BOUND = 3,
        KIND_FLOAT = 4,
        KIND_STRIKE = 5,
        KIND_VROLL = 6,
        KIND_TDOWN = 7,
    };
    // A launch: air time and its offset (frames), distance, speed, a gravity override and a
    // pull target (NaN none).
    struct LAUNCH_T {
        int16_t mTime = 0;
        int16_t mOffset = 0;
        float mDistance = 0.0f;
        float mSpeed = 0.0f;
        float mGravity = std::numeric_limits<float>::quiet_NaN();
        Vx::Vec3 mPull{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::quiet_NaN()};
    };

    void reset() {
        *this = cChrDamage();
    }
    // The sequence's counters back to their start.
    void endSequence() {
        mHitCount = mAirHitCount = 0;
        mTotal = mDamageTime = mAirDamageTime = 0.0f;
        mStrikeCount = 0;
        mCrashRate = mCrashComboRate = 1.0f;
    }

    uint8_t mKind = KIND_NONE;
    uint8_t mPoint = 0;
    uint8_t mLevel = 0;
    float mHitAngle = 0.0f;
    uint16_t mHitCount = 0;
    uint16_t mAirHitCount = 0;
    float mTotal = 0.0f;
    float mDamageTime = 0.0f;
    float mAirDamageTime = 0.0f;
    // The killing hit: bit 0 of the flags says it came from the stage (an event-command
    // attack); the attribute is 255 until a hit kills.
    static constexpr uint8_t KILL_FLAG_STAGE = 1u << 0;
    uint8_t mKillFlags = 0;
    uint8_t mKillAttribute = 255;
    uint8_t mStrikeCount = 0;
    float mCrashRate = 1.0f;
    float mCrashComboRate = 1.0f;
    LAUNCH_T mLaunch;
    // Times since the last hit dealt, taken and guarded.
    float mSinceHitDealt = 0.0f;
    float mSinceHitTaken = 0.0f;
    float mSinceGuard = 0.0f;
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
