#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "items/iDatabase.h"
#include "items/iEnchantUnlock.h"

class iItemDataEnchantDynamic;

// One enchantment as a table row states it, while the tables are read: its kind, its names
// and its levels, each with a value index, an item parameter and the tokens of its unlock
// conditions.
struct ENCHANT_DEF_T {
    struct LEVEL_T {
        uint8_t mValueIndex = 0;
        int32_t mItemParameter = 0;
        std::vector<std::string> mUnlockTokens;
    };
    uint32_t mKind = 0xFFFFFFFFu;
    std::string mNames[iDatabase::kLanguageCount];
    std::vector<LEVEL_T> mLevels;
};

// One level of a slot definition with the conditions of reaching it, in token order. The
// conditions exist here only; the slots of items point at them.
struct ENCHANT_LEVEL_T {
    uint8_t mValueIndex = 0;
    int32_t mItemParameter = 0;
    std::vector<std::unique_ptr<iEnchantUnlock>> mUnlocks;
};

// What an enchant slot holds: the kind hash, -1 for no enchantment, 0 for an empty free slot,
// else the code hash of an Enchant entry.
class iItemDataEnchant {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kEmpty = 0;

    virtual ~iItemDataEnchant() = default;
    virtual void reset() { mKind = kNone; }

    uint32_t mKind = kNone;
};

// A slot definition read from a table: an equipment entry has four, an Enchant entry its own.
class cItemDataEnchantDb : public iItemDataEnchant {
public:
    // The definitions of one row: the level columns "Enchant_Level<i>" / "Enchant_Unlock<i>"
    // for i below levelColumns, up to the first empty level cell; one definition per line of
    // level cell 0. An Enchant entry's definitions take its own code hash as their kind.
    static std::vector<ENCHANT_DEF_T> readDefinitions(const iDatabase& entry,
                                                      const iDatabase::CREATE_T& record,
                                                      uint8_t levelColumns);

    // Takes the kind, the names that do not start with '-' and one level per level record,
    // each unlock token made into its condition (tokens that make none are left out).
    // Returns whether the slot is detachable (always 0 here).
    virtual uint8_t set(const ENCHANT_DEF_T& definition);

    // Whether every condition of the slot's next level (level 0 for a locked slot) is met
    // for the slot; false past the last level and without a definition.
    static bool checkNextLevel(const cItemDataEnchantDb* definition, const iItemDataEnchantDynamic& slot);

    uint8_t getLevelCount() const {
        return static_cast<uint8_t>(mLevels.size() > 255 ? 255 : mLevels.size());
    }

    std::string mNames[iDatabase::kLanguageCount];
    std::vector<ENCHANT_LEVEL_T> mLevels;
};

// An equipment slot's definition: detachable slots (kind 0) are the free slots a shikon
// may be put in, the others are fixed.
class cItemDataEnchantDbEquip : public cItemDataEnchantDb {
public:
    uint8_t set(const ENCHANT_DEF_T& definition) override;

    uint8_t mDetachable = 0;
};
