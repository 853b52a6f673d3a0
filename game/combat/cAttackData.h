#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

#include "combat/iInternalData.h"
#include "math/Vector.h"

// What a play of an effect reference started: the effect group's id and the sound channel's
// serial, 0 for none.
struct FX_PLAYED_T {
    uint32_t mGroupId = 0;
    int32_t mChannelSerial = 0;
};

// An effect and the sound played with it. All zero: nothing is played.
struct FX_REF_T {
    uint32_t mEffect = 0;  // Vx::hashString of the effect file's path
    uint8_t mPool = 0;     // sound pool index
    uint32_t mSound = 0;   // sound name hash

    bool isEmpty() const { return mEffect == 0 && mPool == 0 && mSound == 0; }
    // The sound's id in its game pool (found by its name hash), or -1 for no sound, a pool
    // past the last or a hash the pool does not have.
    int32_t findSound() const;
    // Spawns the effect at the position turned along the direction and plays the sound there
    // (full volume within 1200, a pitch drawn from 0.9..1.1).
    FX_PLAYED_T play(const Vx::Vec3& position, const Vx::Vec3& direction) const;
    bool operator==(const FX_REF_T& o) const {
        return mEffect == o.mEffect && mPool == o.mPool && mSound == o.mSound;
    }
};

// The key's text read as unsigned numbers (any other character separates them): effect, sound,
// pool. A single number names both the effect and the sound; the pool is set only by a third
// number. False, the reference unchanged, when the key is missing; a text holding no number
// also leaves the reference unchanged.
bool readFxRef(FX_REF_T& out, const picojson::object& object, const char* key);

// One attack's parameters: what it is, how strong, how often it hits, how it pushes, and
// which effects and sounds it plays. Read from attack files and shot files.
class cAttackData : public iInternalData {
public:
    // AttackF bits.
    enum : uint32_t {
        ATTACK_F_CANCEL = 1u << 0,
        ATTACK_F_JUMP_CANCEL = 1u << 1,
        ATTACK_F_CONTINUE = 1u << 2,
        ATTACK_F_AIR = 1u << 3,
        ATTACK_F_HIGH = 1u << 4,
        ATTACK_F_GROUND = 1u << 5,
        ATTACK_F_HIT_DOWN = 1u << 6,
        ATTACK_F_HIT_ONLY_SHOT = 1u << 7,
        ATTACK_F_NO_HIT_DIE = 1u << 8,
        ATTACK_F_NO_GUARD = 1u << 9,
        ATTACK_F_NO_EVADE = 1u << 10,
        ATTACK_F_NO_CHASE = 1u << 11,
        ATTACK_F_NO_SP_ARMOR = 1u << 12,
        ATTACK_F_NO_BACK_DAMAGE = 1u << 13,
        ATTACK_F_NO_ATEMI = 1u << 14,
        ATTACK_F_POS_OBJECT = 1u << 15,
        ATTACK_F_DIR_REVERSE = 1u << 16,
        ATTACK_F_DIR_POSITION = 1u << 17,
        ATTACK_F_DIR_VELOCITY = 1u << 18,
        ATTACK_F_DIR_FRONT = 1u << 19,
        ATTACK_F_CHANGE_AERIAL_SYNC = 1u << 20,
        ATTACK_F_DOWN_HIT_Y_REV = 1u << 21,
        ATTACK_F_HIT_3D = 1u << 22,
        ATTACK_F_HIT_STOP_ONLY_PLAYER = 1u << 23,
    };
    // AttributeF bits.
    enum : uint32_t {
        ATTRIBUTE_F_EX = 1u << 0,
        ATTRIBUTE_F_SHOT = 1u << 1,
        ATTRIBUTE_F_THROW = 1u << 2,
        ATTRIBUTE_F_GRAPPLE = 1u << 3,
        ATTRIBUTE_F_ATEMI = 1u << 4,
        ATTRIBUTE_F_BLOCKING = 1u << 5,
        ATTRIBUTE_F_KEZURI = 1u << 6,
        ATTRIBUTE_F_COMRADE = 1u << 7,
        ATTRIBUTE_F_PLAYER_TEAM = 1u << 8,
        ATTRIBUTE_F_ALL_TEAM = 1u << 9,
        ATTRIBUTE_F_SUICIDE = 1u << 10,
        ATTRIBUTE_F_CRASHER = 1u << 11,
        ATTRIBUTE_F_CRASH = 1u << 12,
        ATTRIBUTE_F_REBOUND = 1u << 13,
        ATTRIBUTE_F_PLAYER_POWER = 1u << 14,
    };
    // ThrowF bits.
    enum : uint32_t {
        THROW_F_FAIL_BLOW = 1u << 1,
        THROW_F_ATEMI_OK_SHOT = 1u << 2,
        THROW_F_ATEMI_OK_EX = 1u << 3,
        THROW_F_ATEMI_NG_BACK = 1u << 4,
        THROW_F_ABS_SELF = 1u << 5,
        THROW_F_ABS_TARGET = 1u << 6,
        THROW_F_GRAPPLE_NO_FX = 1u << 7,
        THROW_F_POWER = 1u << 8,
    };
    static constexpr uint8_t ATTRIBUTE_STRIKE = 1;
    static constexpr uint8_t ATTRIBUTE_AUTO = 255;
    static constexpr uint8_t ELEMENT_NONE = 0;
    static constexpr uint8_t ELEMENT_FIRE = 1;

    static const char* const kAttackFNames[24];
    static const char* const kAttributeFNames[15];
    static const char* const kThrowFNames[10];
    static const char* const kAttributeNames[5];
    static const char* const kElementNames[4];

    struct EX_CODE_T {
        std::string mName;
        uint32_t mHash = 0;  // Vx::hashString of the name
    };

    // The four references every new block starts with (hit, guarded hit, field contact,
    // break); their sounds are filled once the common sounds are known.
    static const FX_REF_T* getDefaultFx();
    // Fills the default references' sounds from the name hashes of sound pool 0's entries
    // (entries 848, 841, 870 and 871); an entry past the list's end gives 0.
    static void setupDefaultFxSounds(const uint32_t* soundNameHashes, size_t count);

    explicit cAttackData(iInternalDataOwner* owner = nullptr);
    cAttackData(const cAttackData&) = default;
    cAttackData& operator=(const cAttackData&) = default;
    ~cAttackData() override = default;

    const char* getTypeName() const override { return "Attack"; }
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;

    // The name of the element that holds the block; null for a free-standing block.
    const char* getOwnerName() const;
    const EX_CODE_T* findExCode(uint32_t hash) const;
    // Every name followed by ",".
    std::string getExCodeText() const;

    uint32_t AttackF = 0;
    uint32_t AttributeF = 0;
    uint32_t ThrowF = 0;
    uint8_t mDelay = 0;
    uint8_t mLife = 0;
    uint8_t mLevel = 0;
    uint8_t mPoint = 0;
    uint8_t mSousaiLevel = 0;
    uint8_t mDamageStateLand = 0;
    uint8_t mDamageStateAir = 0;
    uint8_t Attribute = ATTRIBUTE_STRIKE;
    int8_t mAttributePower = 0;
    uint8_t Element = ELEMENT_NONE;
    int16_t mPower = 100;
    int8_t mPowerGuard = 12;
    int8_t mPowerSelf = 0;
    int16_t mPowerPlayer = 100;
    int16_t mPowerEnemy = 100;
    uint8_t mPercentDamage = 0;
    int16_t mPercentDamagePlayer = 100;
    int16_t mPercentDamageEnemy = 100;
    int8_t mStiffDamage = 0;
    int8_t mStiffGuard = 0;
    int8_t mStiffDown = 0;
    uint8_t mArmorAttack = 5;
    uint8_t mDefensePenetrate = 0;
    int8_t mCritical = 0;
    int8_t mCriticalPower = 0;
    int8_t mCrashPower = 0;
    int8_t mCrashComboPower = 0;
    int8_t mFinalPower = 0;
    Vx::Vec2 MoveDamage{-9.0f, 1.3f};
    Vx::Vec2 MoveGuard{-8.0f, 0.8f};
    Vx::Vec2 MoveFloat{10.0f, -1.0f};
    Vx::Vec2 MoveBound{12.0f, 1.0f};
    uint16_t mAirTime = 30;
    int16_t mAirTimeOffset = 0;
    int16_t mAirDistance = 150;
    float mAirSpeed = 20.0f;
    int16_t mAirStiffUkemi = 20;
    Vx::Vec3 mAirPullOffset;  // all NaN: unset (set by the constructor)
    uint8_t mJCancelDelay = 0;
    uint8_t mMaxCombo = 0;
    uint8_t mVanishCombo = 0;
    uint8_t mInterval = 0;
    uint8_t mIntervalField = 0;
    int16_t mThrowNo = -1;
    int16_t mTdownNo = -1;
    FX_REF_T mFx[4];
    FX_REF_T mFxHitSub;
    FX_REF_T mFxHitFix;
    Vx::Vec3 mDirectionOffset;
    uint8_t mDirectionRandom = 0;
    int8_t mHitStop = -1;
    int8_t mCameraShakeTime = 0;
    float mCameraShake = 0.0f;
    std::vector<EX_CODE_T> ExCode;
};
