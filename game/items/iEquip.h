#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "items/cBackupSpecDatabase_Enchant.h"
#include "items/cDbItem.h"
#include "items/cItemDataEnchantDb.h"
#include "items/iEnchantUnlock.h"

// The enchant data an item carries: one of the four slots of an equipment, or the data of
// a shikon. Slot data never owns items; it names them by handle and copes with a handle
// that no owned item has. Each slot keeps a copy of its definition's levels (value index,
// item parameter) with pointers to the unlock conditions of each level, which the
// definition owns.
class iItemDataEnchantDynamic : public iItemDataEnchant {
public:
    static constexpr uint8_t kLocked = 255;
    static constexpr uint32_t kNoHandle = cDbItem::kNoHandle;

    // One level of the definition: the enchant value it selects, the item parameter (the
    // immediate value of enchants that take their value from the item) and the conditions
    // of reaching it.
    struct LEVEL_T {
        uint8_t mValueIndex = 0;
        int32_t mItemParameter = 0;
        // Appends a condition of the definition and notes the message type it counts.
        void addUnlock(const iEnchantUnlock* unlock) {
            mUnlocks.push_back(unlock);
            if (unlock->mCountsMessage < 8)
                mMessageMask |= static_cast<uint8_t>(1u << unlock->mCountsMessage);
        }

        std::vector<const iEnchantUnlock*> mUnlocks;
        // Bit t is set when a condition counts messages of type t: a message passes the
        // levels that count nothing of its type without touching their conditions.
        uint8_t mMessageMask = 0;
    };

    // 0 for an equipment slot, 1 for a shikon's data.
    virtual uint8_t isSend() const = 0;
    // The owned item that carries the data, or null.
    virtual cDbItem* getOwnerItem() const = 0;
    // The table definition of this slot, or null.
    virtual const cItemDataEnchantDb* getDefinition() const = 0;
    // The slot that holds the progress: the shikon's data when an equipment slot names an
    // owned shikon, otherwise the slot itself.
    virtual iItemDataEnchantDynamic& getSource() { return *this; }
    const iItemDataEnchantDynamic& getSource() const {
        return const_cast<iItemDataEnchantDynamic*>(this)->getSource();
    }
    // The value index of the current level of the source, 0 when there is none.
    uint8_t getValueIndex() const;
    // The number of levels of the source.
    uint8_t getLevelCount() const;
    // The level record, or null out of range.
    const LEVEL_T* getLevel(uint32_t level) const {
        return level < mLevels.size() ? &mLevels[level] : nullptr;
    }
    // Copies the levels of a definition (null: none).
    void copyLevels(const cItemDataEnchantDb* definition);
    // Takes a saved level and progress; a level past the last one is logged and clamped.
    // Each kind then takes its own links from its record.
    void readBackup(const cBackupSpecDatabase_Enchant& record);

    uint8_t mLevel = kLocked;
    std::array<uint32_t, 4> mProgress = {};
    std::vector<LEVEL_T> mLevels;
};

// One of the four slots of an equipment item.
class cItemDataEnchantReceive : public iItemDataEnchantDynamic {
public:
    cItemDataEnchantReceive() { mLevel = kLocked; }
    // Kind -1, level 255, progress 0, and no shikon (by the placement rule).
    void reset() override;
    uint8_t isSend() const override { return 0; }
    cDbItem* getOwnerItem() const override;
    const cItemDataEnchantDb* getDefinition() const override;
    iItemDataEnchantDynamic& getSource() override;
    // Names the shikon placed in the slot. The shikon that was named before keeps its
    // placement only while it still sits in an owned equipment whose slot names it.
    void setSendItem(uint32_t handle);
    // Level, progress, kind, owner, slot and shikon of a saved slot.
    void readBackup(const cBackupSpecDatabase_EnchantReceive& record);

    uint32_t mhOwnerItem = kNoHandle;
    uint8_t mOwnerSlot = 0;
    uint32_t mhSendItem = kNoHandle;
};

// The enchant data a shikon carries, with where it is placed.
class cItemDataEnchantSend : public iItemDataEnchantDynamic {
public:
    cItemDataEnchantSend() { mLevel = 0; }
    // Kind -1, level 0, progress 0, and not placed (by the placement rule).
    void reset() override;
    uint8_t isSend() const override { return 1; }
    cDbItem* getOwnerItem() const override;
    const cItemDataEnchantDb* getDefinition() const override;
    // Places the shikon into slot k of the equipment with the handle (kNoHandle: nowhere).
    // The slot it sat in before keeps naming it only while the shikon is still there;
    // otherwise that slot becomes an empty free slot.
    void setPlacement(uint32_t equipHandle, uint8_t slot);
    // Level, progress, owner and placement of a saved shikon.
    void readBackup(const cBackupSpecDatabase_EnchantSend& record);

    uint32_t mhOwnerItem = kNoHandle;
    uint32_t mhEquipItem = kNoHandle;
    uint8_t mEquipSlot = 0;
};

class cItemEnchant;

// An equipment item: four enchant slots. While worn, its entry's model files are loaded.
class iEquip : public cDbItem {
public:
    static constexpr uint8_t kSlotCount = 4;
    using cDbItem::cDbItem;
    ~iEquip() override;
    // The slots take the entry's slot definitions: the kind, this item as owner, the slot
    // index, and level 0 when the first level needs nothing (else locked).
    void set(uint32_t handle) override;
    iEquip* asEquip() override { return this; }
    void setOwner(cSpecCharacter* owner) override;
    void clear() override;
    std::unique_ptr<cBackupSpecDatabase_Item> createBackupRecord() const override;
    // Slot k takes enchant record k (records past the fourth are dropped); a record holding
    // more slot records than the entry has slots is noted for the repair.
    void readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) override;

    // Puts a shikon into slot k (null: empties it), taking it out of the slot it sat in;
    // only a detachable slot of the entry takes one ("Can't detach" otherwise). The wearer's
    // enchants are rebuilt.
    void setEnchant(uint8_t k, cItemEnchant* shikon);
    // Takes a shikon out of the equipment slot it sits in.
    static void detachEnchant(cItemEnchant& shikon);
    // Whether slot k (the data of the shikon in it, when there is one) can reach its next
    // level: not at its last level, owned, and its next level's conditions met.
    bool canUnlockEnchantSlot(uint8_t k) const;
    // Raises slot k (or its shikon) one level, paying the conditions of the level reached;
    // progress counters survive only where the next level's condition is of the same kind.
    // The caller tests first.
    void unlockEnchantSlot(uint8_t k);

    std::array<cItemDataEnchantReceive, kSlotCount> mSlots;

private:
    // The dynamic slot that a level raise of slot k works on, and the definition of its
    // levels (null when the owning item is gone).
    iItemDataEnchantDynamic& unlockTarget(uint8_t k, const cItemDataEnchantDb** definition) const;
};

class cWeapon : public iEquip {
public:
    using iEquip::iEquip;
    std::unique_ptr<cBackupSpecDatabase_Item> createBackupRecord() const override;
    void readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) override;
    // Enemies defeated while worn (wraps); the upgrade value of the weapons that grow with it.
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
    // Leaves the slot it sits in first.
    ~cItemEnchant() override;
    // The data takes the entry's code hash, its own definition's levels and this handle.
    void set(uint32_t handle) override;
    std::unique_ptr<cBackupSpecDatabase_Item> createBackupRecord() const override;
    void readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) override;
    cItemDataEnchantSend mSend;
};
