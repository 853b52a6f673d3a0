#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "items/cDbItem.h"
#include "items/iEnchantUnlock.h"

// The enchant data an item carries: one of the four slots of an equipment, or the data of
// a shikon. Until the slot definitions of the equipment entries are reachable, a slot keeps
// its definition's levels itself.
class iItemDataEnchantDynamic {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;  // no enchantment
    static constexpr uint8_t kLocked = 255;

    // One level of the definition: the enchant value it selects, the item parameter (the
    // immediate value of enchants that take their value from the item) and the conditions
    // of reaching it.
    struct LEVEL_T {
        uint8_t mValueIndex = 0;
        int32_t mItemParameter = 0;
        std::vector<std::unique_ptr<iEnchantUnlock>> mUnlocks;
    };

    virtual ~iItemDataEnchantDynamic() = default;

    // The slot that holds the progress: the shikon's data when the slot names an owned
    // shikon, otherwise the slot itself.
    iItemDataEnchantDynamic& getSource();
    // The value index of the current level, 0 when there is none.
    uint8_t getValueIndex() const;
    uint8_t getLevelCount() const { return static_cast<uint8_t>(mLevels.size()); }
    // The level record, or null out of range.
    const LEVEL_T* getLevel(uint32_t level) const { return level < mLevels.size() ? &mLevels[level] : nullptr; }

    uint32_t mKind = kNone;  // enchant code hash; 0 an empty free slot
    uint8_t mLevel = kLocked;
    std::array<uint32_t, 4> mProgress = {};
    uint32_t mhSendItem = kNone;  // the shikon placed in an equipment slot
    std::vector<LEVEL_T> mLevels;
};

// An equipment item: four enchant slots.
class iEquip : public cDbItem {
public:
    static constexpr uint8_t kSlotCount = 4;
    using cDbItem::cDbItem;
    std::array<iItemDataEnchantDynamic, kSlotCount> mSlots;
};

class cWeapon : public iEquip {
public:
    using iEquip::iEquip;
    // Enemies defeated while worn; the upgrade value of the weapons that grow with it.
    uint16_t mEnemyDestroy = 0;
};

class cArmor : public iEquip {
public:
    using iEquip::iEquip;
};

// A shikon: an enchant item placed into a free equipment slot; its data holds the level.
class cItemEnchant : public cDbItem {
public:
    using cDbItem::cDbItem;
    iItemDataEnchantDynamic mSend;
};
