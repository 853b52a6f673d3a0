#pragma once
#include <cstdint>
#include <limits>

#include "math/Vector.h"

#include "combat/cAttackTarget.h"

class cAttackData;
class cChrTeam;
class iAttacker;
class iChrLife;
struct FX_REF_T;

// One hit on its way through the damage pipeline: who hits, what the hit makes of both
// characters' state words, the damage and its rate, and the effects to play. Lives for one
// hit; what survives is written into the characters.
struct DAMAGE_T {
    // mResult bits.
    static constexpr uint32_t RESULT_BACK = 1u << 0;
    static constexpr uint32_t RESULT_ARMOR_BROKEN = 1u << 1;
    static constexpr uint32_t RESULT_THROW = 1u << 2;
    static constexpr uint32_t RESULT_LETHAL = 1u << 3;
    // mReaction bits: the reacting character's new mExFlag.
    static constexpr uint32_t REACTION_EX = 0x1;
    static constexpr uint32_t REACTION_SHOT = 0x2;
    static constexpr uint32_t REACTION_EVCOM = 0x4;
    static constexpr uint32_t REACTION_LAUNCH = 0x8;
    static constexpr uint32_t REACTION_ARMOR = 0x20;
    static constexpr uint32_t REACTION_CRASHER = 0x40;
    static constexpr uint32_t REACTION_NO_EVADE = 0x80;
    static constexpr uint32_t REACTION_NO_SP_ARMOR = 0x100;
    static constexpr uint32_t REACTION_BLOCKING = 0x200;
    // mEffect values.
    enum : uint8_t { EFFECT_PLAIN = 0, EFFECT_WEAK = 1, EFFECT_WEAK_BONUS = 2, EFFECT_RESISTED = 3 };
    // mCritical bits.
    static constexpr uint8_t CRITICAL_HIT = 1u << 0;
    static constexpr uint8_t CRITICAL_LUCKY_GUARD = 1u << 1;
    static constexpr float kMaxDamage = 9999999.0f;

    uint32_t mResult = 0;
    iAttacker* mAttacker = nullptr;
    cChrTeam* mAttackerTeam = nullptr;
    uint32_t mAttackerFlags = 0;
    uint32_t mTargetFlags = 0;
    uint32_t mReaction = 0;
    float mDamage = 0.0f;
    // Cleared with mDamage by counters and throws.
    float mDamage2 = 0.0f;
    float mRate = 1.0f;
    Vx::Vec2 mMoveDamage;
    // Hit, hit sub and hit fix; they point into the attack data, which outlives the hit.
    const FX_REF_T* mFx[3] = {nullptr, nullptr, nullptr};
    Vx::Vec3 mAttackerPos;
    Vx::Vec2 mHitDir;
    const cAttackData* mCounterData = nullptr;
    uint8_t mAttribute = 255;
    uint8_t mEffect = EFFECT_PLAIN;
    uint8_t mCritical = 0;
};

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
    // Whether the kind throws the character into the air.
    static bool launches(uint8_t kind) { return kind >= KIND_SMASH && kind <= KIND_VROLL; }
    static constexpr uint8_t kNoAttribute = 255;
    static constexpr uint16_t kMaxHits = 999;
    static constexpr float kMaxTotal = 999999.0f;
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

    // The counters that every frame advances, and that the life step and the decision read, come
    // first: the character holds the record right after its hit list, and these share its line.
    // Times since the last hit dealt, taken and guarded.
    float mSinceHitDealt = 0.0f;
    float mSinceHitTaken = 0.0f;
    float mSinceGuard = 0.0f;
    float mDamageTime = 0.0f;
    float mAirDamageTime = 0.0f;

    uint8_t mKind = KIND_NONE;
    uint8_t mPoint = 0;
    uint8_t mLevel = 0;
    uint8_t mAttribute = kNoAttribute;
    uint8_t mElement = 0;
    // Degrees in (-180, 180]: where the last hit came from, seen from the character.
    float mHitAngle = 0.0f;
    uint16_t mHitCount = 0;
    uint16_t mAirHitCount = 0;
    float mTotal = 0.0f;
    // The killing hit: bit 0 of the flags says it came from the stage (an event-command
    // attack); the attribute is kNoAttribute until a hit kills.
    static constexpr uint8_t KILL_FLAG_STAGE = 1u << 0;
    uint8_t mKillFlags = 0;
    uint8_t mKillAttribute = kNoAttribute;
    uint8_t mStrikeCount = 0;
    float mCrashRate = 1.0f;
    float mCrashComboRate = 1.0f;
    LAUNCH_T mLaunch;
    // The bounce a Bound hit hands over: vertical speed and acceleration, which the character's
    // script gives to its gravity velocity. It outlives the reaction (unlike mLaunch); before
    // any Bound hit there is no speed and no acceleration of its own (NaN: the usual fall).
    Vx::Vec2 mBoundMotion{0.0f, std::numeric_limits<float>::quiet_NaN()};
};

// One of a character's two hit records: [0] the last hit it dealt, [1] the last it took.
// Scripts read them.
class cAttackInfo {
public:
    virtual ~cAttackInfo() = default;
    void clear() {
        mTarget.clear();
        mState = 0;
        mVictimId = 0;
        mpLife = nullptr;
        mAction = -1;
        AttackF = AttributeF = ThrowF = 0;
        mContact = Vx::Vec3();
        mDirection = Vx::Vec3();
    }
    // Drops the target once it no longer holds.
    void dropFinishedTargets() { mTarget.validate(); }

    cAttackTarget mTarget;
    // 1 while the attack runs; the character it last hit (0 none).
    uint8_t mState = 0;
    uint32_t mVictimId = 0;
    // The life that was hit, the attack's action number and flag words, where and which way.
    const iChrLife* mpLife = nullptr;
    int16_t mAction = -1;
    uint32_t AttackF = 0;
    uint32_t AttributeF = 0;
    uint32_t ThrowF = 0;
    Vx::Vec3 mContact;
    Vx::Vec3 mDirection;
};
