#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "character/ChrLifeList.h"
#include "character/iChrLife.h"
#include "math/Vector.h"
#include "state/DROP_ENTRY_T.h"

class cChrAbility;
class tCharacter;

// An enemy's status adjustments, copied from its creation record: flags (bit 0 HP, bit 1
// armour, bit 2 attack, bit 3 defence absolute; clear: percent of the computed value), the
// level mode (0 an offset to the stage's enemy level, 1 absolute), the level, the values,
// five attack-type codes (0 keep, 1 100, 2 200, 3 50, 4 0) and the amber percent.
struct STATUS_OVERRIDE_T {
    static constexpr uint8_t FLAG_HP_ABSOLUTE = 1u << 0;
    static constexpr uint8_t FLAG_ARMOR_ABSOLUTE = 1u << 1;
    static constexpr uint8_t FLAG_ATTACK_ABSOLUTE = 1u << 2;
    static constexpr uint8_t FLAG_DEFENSE_ABSOLUTE = 1u << 3;

    uint8_t mFlags = 0;
    uint8_t mLevelMode = 0;
    int16_t mLevel = 0;
    uint32_t mHp = 100;
    uint16_t mArmor = 100;
    uint16_t mAttack = 100;
    uint16_t mDefense = 100;
    uint16_t mPercentDamage = 100;
    uint8_t mAttackTypes[5] = {};
    uint8_t mUnused = 0;
    uint16_t mKohaku = 100;
};

// The player's WP gauge: the value in her parameter record and its maximum.
struct STATUS_WP_T {
    float* mpValue = nullptr;
    std::function<uint32_t()> mWpMax;

    float get() const { return mpValue ? *mpValue : 0.0f; }
    float getMax() const { return mWpMax ? static_cast<float>(mWpMax()) : get(); }
    // Clamped to [0, maximum].
    void set(float value) {
        if (!mpValue) return;
        const float top = mWpMax ? static_cast<float>(mWpMax()) : value;
        *mpValue = value < 0.0f ? 0.0f : value > top ? top : value;
    }
};

// A character's lives and battle numbers: the main life and the named part lives, the hit
// groups over them, regeneration, armour, level, attack, defence and damage percentages,
// the script's three multipliers, the player's WP gauge, the enemy's adjustments, the
// script's named entries and the drops.
class cChrStatus {
public:
    // The damage percentages: five attack types, then four elements.
    enum : uint8_t {
        DAMAGE_SLASH = 0,
        DAMAGE_STRIKE,
        DAMAGE_STAB,
        DAMAGE_MAGIC,
        DAMAGE_NONE,
        DAMAGE_ELEMENT_NONE,
        DAMAGE_ELEMENT_FIRE,
        DAMAGE_ELEMENT_WATER,
        DAMAGE_ELEMENT_POISON,
        DAMAGE_COUNT
    };
    // A script's named value: references, an integer and a float under a name hash.
    struct SCRIPT_ENTRY_T {
        uint32_t mNameHash = 0;
        void* mpRefs[2] = {nullptr, nullptr};
        int32_t mInt = 0;
        float mFloat = 0.0f;
    };
    // Frames without a hit taken before armour regrows, and the broken armour's wait.
    static constexpr float kArmorWait = 120.0f;
    // Frames since the last WP use before WP refills, and the refill per unit of delta.
    static constexpr float kWpWait = 120.0f;
    static constexpr float kWpRefill = 0.23809524f;

    // The main life in the lives list and group 0; the defaults.
    explicit cChrStatus(tCharacter* owner = nullptr);
    ~cChrStatus();
    cChrStatus(const cChrStatus&) = delete;
    cChrStatus& operator=(const cChrStatus&) = delete;

    // The part of the name; made (initialised, appended to the lives and to the group) when
    // there is none. An existing part comes back unchanged.
    cChrLifeParts* getParts(const std::string& name, uint8_t group);
    // Deletes every part; the main life is reset.
    void clearParts();
    // Battle numbers from the database and the level table for a non-player.
    void applyParameters();
    // One row of the level table: the parameter (tenths), the enemy attack and the amber factor.
    struct LEVEL_ROW_T {
        uint16_t mParameter = 0;
        float mEnemyAttack = 0.0f;
        float mNutorient = 0.0f;
    };
    void applyParameters(std::span<const LEVEL_ROW_T> levels);
    // Phase C: every part life, the main life, armour and the player's WP.
    void update();
    // The life a hit at the world point lands on: that of the nearest live hit volume (the
    // larger shape at equal distance); the main life without one.
    iChrLife* findNearestPart(const Vx::Vec3& point) const;
    // The index of the life in the lives list; -1 when it is not one of them.
    int32_t findLifeIndex(const iChrLife* life) const;
    iChrLife* getLife(size_t index) const { return index < mLives.size() ? mLives[index] : nullptr; }
    // The override record, made on first use.
    STATUS_OVERRIDE_T& getOverride();
    // The attack number; the defence of the kind (kind 3, magic: mDefenseMagic percent of it).
    static constexpr uint8_t kDefenseMagicKind = 3;
    uint16_t getAttack() const { return mAttack; }
    uint16_t getDefense(uint8_t kind) const;
    // The life update's fill switch: LifeRecover without damage this frame.
    bool shouldFill() const;

    // What the frame's update reads of the status comes first, on one cache line ahead of
    // the main life (which starts the next one); the first parts follow the main life.
    tCharacter* mpOwner = nullptr;
    // The owner's abilities, which the frame's update folds: held here, so that reaching them
    // reads no line of the character's and waits on no load of it. A character hands its
    // status the abilities when it makes them and keeps them for its life; a status made for
    // a character later takes them at construction.
    const cChrAbility* mpAbility = nullptr;
    // The player's WP gauge, bound to her character parameters; null for other characters.
    std::unique_ptr<STATUS_WP_T> mWp;
    // The main life first, then the parts in creation order; scripts address lives by index.
    // The regeneration fields below sit in the list's tail padding, which keeps this line's
    // fields within the line.
    [[no_unique_address]] cChrLifeList mLives;
    float mRegenRate = 0.1f;
    float mRegenDelay = 180.0f;
    uint16_t mArmorMax = 0;
    uint8_t mRegenMode = 0;
    cChrLifeCore mMain;
    // The first parts are made in place here, so that the lives a frame steps lie in one
    // block with the status; later ones are made on the heap. Parts never move: volumes,
    // groups and scripts hold them by address.
    static constexpr size_t kInlineParts = cChrLifeList::kInline - 1;
    union PART_SLOT_T {
        PART_SLOT_T() {}
        ~PART_SLOT_T() {}
        cChrLifeParts mPart;
    };
    PART_SLOT_T mPartSlots[kInlineParts];
    // Every part in creation order: the slots' first, then those of mHeapParts.
    std::vector<cChrLifeParts*> mParts;
    std::vector<std::unique_ptr<cChrLifeParts>> mHeapParts;
    // Armour: hits while it is at least 1e-5 take no reaction.
    float mArmor = 0.0f;
    // Hit groups by number; group 0 holds the main life. Held by pointer: attacks key their
    // hit limits on a group's address.
    std::vector<std::unique_ptr<cChrLifeGroup>> mGroups;
    float mArmorBreakTime = 0.0f;
    uint16_t mLevel = 0;
    uint16_t mAttack = 15;
    uint16_t mDefense = 15;
    uint16_t mDefenseMagic = 100;
    uint16_t mPercentDamage = 100;
    uint8_t mDamagePercents[DAMAGE_COUNT] = {100, 100, 100, 100, 100, 100, 100, 100, 100};
    float mAttackScale = 1.0f;
    float mDamageScale = 1.0f;
    float mDamageScaleEx = 1.0f;
    uint8_t mDeathAllowed = 0;
    uint8_t mReviveUsed = 0;
    std::unique_ptr<STATUS_OVERRIDE_T> mOverride;
    std::vector<SCRIPT_ENTRY_T> mScriptEntries;
    std::vector<cSpecCharacterDropItem> mDrops;
    // Guards the lives' HP and pending changes: hit resolution, scripts and other characters
    // write them from other threads.
    std::mutex mLock;

private:
    // Ends the parts made in the slots (mParts says how many there are).
    void destroyInlineParts();
    void updateArmor(tCharacter& character, bool fill, float delta, float frames);
    void updateWp(tCharacter& character, float delta);
};
