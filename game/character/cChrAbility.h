#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class tCharacter;

// One numeric modifier of a character, identified by its id (0-9, the rows of kBuffIds).
// Holders write the value field directly as an int or a float by the id's type.
class iChrBuff {
public:
    explicit iChrBuff(uint8_t id);
    virtual ~iChrBuff() = default;
    virtual int32_t getInt() const { return 0; }
    virtual float getFloat() const { return 0.0f; }

    uint8_t mId;
    // From one counter shared by every buff made.
    uint32_t mSerial;

    static std::atomic<uint32_t> sSerial;
};

template <class T>
class cChrBuff : public iChrBuff {
public:
    explicit cChrBuff(uint8_t id) : iChrBuff(id) {}
    int32_t getInt() const override { return static_cast<int32_t>(mValue); }
    float getFloat() const override { return static_cast<float>(mValue); }

    T mValue = 0;
};

// The buff ids: type, how getBuffValue folds them, and their key in buff-zone JSON.
struct CHR_BUFF_ID_T {
    enum : uint8_t { TYPE_INT = 0, TYPE_FLOAT = 1 };
    enum : uint8_t { COMBINE_ADD = 0, COMBINE_MULTIPLY = 1 };
    const char* mKey;
    uint8_t mType;
    uint8_t mCombine;
};
inline constexpr uint8_t kBuffIdCount = 10;
inline constexpr CHR_BUFF_ID_T kBuffIds[kBuffIdCount] = {
    {"HpAdd", CHR_BUFF_ID_T::TYPE_FLOAT, CHR_BUFF_ID_T::COMBINE_ADD},
    {"HpSub", CHR_BUFF_ID_T::TYPE_FLOAT, CHR_BUFF_ID_T::COMBINE_ADD},
    {"MaxHp", CHR_BUFF_ID_T::TYPE_INT, CHR_BUFF_ID_T::COMBINE_ADD},
    {"MaxHpRate", CHR_BUFF_ID_T::TYPE_FLOAT, CHR_BUFF_ID_T::COMBINE_MULTIPLY},
    {"AttackRate", CHR_BUFF_ID_T::TYPE_FLOAT, CHR_BUFF_ID_T::COMBINE_MULTIPLY},
    {"DamageRate", CHR_BUFF_ID_T::TYPE_FLOAT, CHR_BUFF_ID_T::COMBINE_MULTIPLY},
    {"SpeedRate", CHR_BUFF_ID_T::TYPE_FLOAT, CHR_BUFF_ID_T::COMBINE_MULTIPLY},
    {"HorizonMoveRate", CHR_BUFF_ID_T::TYPE_FLOAT, CHR_BUFF_ID_T::COMBINE_MULTIPLY},
    {"OffenseRate", CHR_BUFF_ID_T::TYPE_FLOAT, CHR_BUFF_ID_T::COMBINE_MULTIPLY},
    {"DefenseRate", CHR_BUFF_ID_T::TYPE_FLOAT, CHR_BUFF_ID_T::COMBINE_MULTIPLY},
};

// One container of abilities: the permanent "Base" (key 0) or a named one other code adds.
// It holds two flag words, an optional lifetime with keep-alive rules, buffs (one per id),
// effect groups that die with it and an optional update callable.
class cChrAbilityContents {
public:
    // mFlagsA bits.
    static constexpr uint32_t FLAG_COLOR_FADE = 1u << 0;  // the buffs count for the colour fade
    static constexpr uint32_t FLAG_END_ON_ACTION = 1u << 1;
    static constexpr uint32_t FLAG_END_AT_DAYTIME = 1u << 2;
    static constexpr uint32_t FLAG_END_AT_NIGHT = 1u << 3;
    static constexpr uint32_t FLAG_KEEP_ATTACKING = 1u << 4;
    static constexpr uint32_t FLAG_KEEP_DAMAGED = 1u << 5;
    static constexpr uint32_t FLAG_NO_HP_ROUND = 1u << 6;

    using UpdateFunc = std::function<bool(cChrAbilityContents&)>;
    using PhaseBFunc = std::function<bool(cChrAbilityContents&)>;

    cChrAbilityContents(std::string name, uint32_t key, tCharacter* owner);
    ~cChrAbilityContents();
    cChrAbilityContents(const cChrAbilityContents&) = delete;
    cChrAbilityContents& operator=(const cChrAbilityContents&) = delete;

    // Everything back to zero and enabled; buffs deleted, effect groups detached and faded.
    void reset();
    // The buff of the id, made on first use; null with a warning for an id outside 0-9.
    iChrBuff* getBuff(uint8_t id);
    // The lifetime, keep-alive, day/night and action rules, then the callable; false: the
    // container ends.
    bool update(tCharacter& character, float rate);

    // What the frame's fold of the flag words and buffs reads comes first.
    uint32_t mKey = 0;
    uint32_t mFlagsA = 0;
    uint32_t mFlagsB = 0;
    uint8_t mEnabled = 1;
    int16_t mOwnerAction = -1;
    std::vector<std::unique_ptr<iChrBuff>> mBuffs;
    float mElapsed = 0.0f;
    float mRemaining = 0.0f;
    std::string mName;
    std::vector<uint32_t> mEffectGroups;
    UpdateFunc mUpdateFunc;
    // The character's phase-B callable for this container; a named one answering false goes.
    PhaseBFunc mPhaseBFunc;
    uint32_t mUser[4] = {};
};

// A character's ability containers: the base and the named ones in creation order. No lock:
// only its own character's phases and the pre-process pass touch it. Aligned so that the list
// and the base's words share one cache line.
class alignas(64) cChrAbility {
public:
    // Flag word B, bit i the i-th name.
    enum : uint32_t {
        FLAG_B_UNDEAD = 1u << 0,
        FLAG_B_LIFE_REMAIN = 1u << 1,
        FLAG_B_LIFE_RECOVER = 1u << 2,
        FLAG_B_GAUGE_RECOVER = 1u << 3,
        FLAG_B_GAUGE_UNLIMITED = 1u << 4,
        FLAG_B_NO_DAMAGE = 1u << 5,
        FLAG_B_NO_DAMAGE_THROW = 1u << 6,
        FLAG_B_NO_DAMAGE_DIRECT = 1u << 7,
        FLAG_B_NO_DAMAGE_SHOT = 1u << 8,
        FLAG_B_DAMAGE_FLOAT_NG = 1u << 9,
        FLAG_B_RECOVER_NG = 1u << 10,
        FLAG_B_SP_ARMOR = 1u << 11,
        FLAG_B_TOUCH_NG = 1u << 12,
        FLAG_B_PUSH_NG = 1u << 13,
        FLAG_B_PUSH_BACK_NG = 1u << 14,
        FLAG_B_PUSHBACK_BG_NG = 1u << 15,
        FLAG_B_NO_WALL = 1u << 16,
        FLAG_B_DAMAGE_SELF_TEAM = 1u << 17,
        FLAG_B_DAMAGE_ALL_TEAM = 1u << 18,
        FLAG_B_JUMP_NG = 1u << 19,
        FLAG_B_INFINITY_JUMP = 1u << 20,
        FLAG_B_NO_CAMERA_FADE = 1u << 21,
    };
    static constexpr const char* kFlagBNames[22] = {
        "Undead",         "LifeRemain",    "LifeRecover", "GaugeRecover",   "GaugeUnlimited", "NoDamage",
        "NoDamageThrow",  "NoDamageDirect", "NoDamageShot", "DamageFloatNg", "RecoverNg",     "SpArmor",
        "TouchNg",        "PushNg",        "PushBackNg",  "PushbackBgNg",   "NoWall",         "DamageSelfTeam",
        "DamageAllTeam",  "JumpNg",        "InfinityJump", "NoCameraFade"};
    static constexpr uint8_t kBuffSpeed = 6;
    static constexpr uint8_t kBuffHorizonMoveRate = 7;

    explicit cChrAbility(tCharacter* owner = nullptr);
    // The named containers go before the base.
    ~cChrAbility();
    cChrAbility(const cChrAbility&) = delete;
    cChrAbility& operator=(const cChrAbility&) = delete;

    // Key 0 answers the base; otherwise the first container of the key, made (and appended)
    // when there is none.
    cChrAbilityContents* getContents(const std::string& name, uint32_t key);
    // The container of the name, keyed by its name hash (the base for an empty name).
    cChrAbilityContents* getContentsByName(const char* name);
    // Deletes the first named container of the key; false when there is none.
    bool removeContents(uint32_t key);
    void clear();
    // The buffs of the id over the enabled containers: summed from 0 or multiplied from 1.
    // 0 with a warning for an id outside 0-9.
    float getBuffValue(uint8_t id) const;
    // The unions of the enabled containers' flag words.
    uint32_t getFlagsA() const;
    uint32_t getFlagsB() const;

    // Phase A: the base and then each named container step at the SpeedRate; a named one
    // answering false goes.
    void update();
    // Phase B: the containers with a phase-B callable; the base's answer is ignored.
    void updateB();

    // The named containers and the base's words and buffs first, on one cache line: the
    // movement and life steps fold or test them every frame.
    std::vector<std::unique_ptr<cChrAbilityContents>> mNamed;
    cChrAbilityContents mBase;
    tCharacter* mpOwner;
};
