#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "items/cItemDataEnchantDb.h"
#include "items/iDatabase.h"

class iItemDataEnchantDynamic;

// An enchantment, the shikon item that carries it (category 5): its values per level, the
// places it may go, the rice needs that grant it and its own slot definition.
class cEnchantDatabase : public iDatabase {
public:
    enum FLAG : uint8_t {
        FLAG_EACH_PLACE = 1u << 0,
        FLAG_VALUE_FROM_ITEM = 1u << 1,
        // Earlier names of the same bits.
        FLAG_OWN_SLOT = FLAG_EACH_PLACE,
        FLAG_INDEXED_VALUES = FLAG_VALUE_FROM_ITEM,
    };
    static constexpr uint8_t kValueCount = 8;
    static constexpr uint8_t kNeedCount = 6;  // Hp, Strength, Vital, Eat, Luck, Magic
    static const char* const kFlagNames[2];
    static const char* const kNeedNames[kNeedCount];
    // The parameter ranges the needs are scaled with onto 0..9999.
    static const int32_t kNeedRanges[kNeedCount][2];

    explicit cEnchantDatabase(const CREATE_T& record);
    cEnchantDatabase(std::string code, uint16_t row) : iDatabase(std::move(code), row) {}

    uint8_t getCategory() const override { return 5; }

    // The values of the levels: the first mLevelCount values.
    std::span<const int32_t> getLevelValues() const { return {mValues, mLevelCount}; }
    // Sets the values of the levels (at most eight); the level count follows.
    void setLevelValues(std::span<const int32_t> values);
    void setLevelValues(std::initializer_list<int32_t> values) {
        setLevelValues(std::span<const int32_t>(values.begin(), values.size()));
    }

    // The place bits of a "Place" cell: Weapon1H, Weapon2H, Body, Head, Face are bits 0-4.
    static uint32_t readPlace(const std::string& cell);
    // A need cell on the 0..9999 scale of parameter i; -1 for a cell starting with '-'.
    static int16_t readNeed(const std::string& cell, uint8_t i);

    // This entry's comment in the current language with its value codes filled for a level
    // of a definition: "~Value~", "~ValueRate+1~", "~Value/10~" and "~ItemParameter~" from the
    // value at valueIndex and the level's item parameter ("???" when hidden or locked), and
    // "~SkillName~" from the skill the code names after its first '_'. A level past the
    // definition is logged and leaves the codes.
    std::string makeComment(const cItemDataEnchantDb* definition, uint8_t level, uint8_t valueIndex,
                            bool hidden) const;

    // Whether every unlock condition of the slot's next level (its level + 1; a locked slot
    // has none) in the record is met now; false without a record or past its last level.
    static bool isUnlockable(const cItemDataEnchantDb* record, const iItemDataEnchantDynamic& slot);

    uint8_t mEnchantFlags = 0;
    uint8_t mLevelCount = 0;
    int32_t mValues[kValueCount] = {};
    int16_t mNeeds[kNeedCount] = {};
    uint32_t mPlace = 0;
    cItemDataEnchantDb mDefinition;
};
