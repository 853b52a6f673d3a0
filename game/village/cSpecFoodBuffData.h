#pragma once
#include <cstdint>
#include <vector>

#include "file/cResourceCsv.h"
#include "state/cSpecCharacter.h"

class iDatabase;

// The buff a food or a dish gives when eaten: seven parameter values (Hp, Wp, Strength,
// Vital, Magic, Luck, Hungry), each added or a percentage modifier, and the enchants it
// brings. Food entries hold one, cooking entries two (the normal and the season buff).
class cSpecFoodBuffData {
public:
    static constexpr uint8_t kValueCount = 7;
    static constexpr uint8_t kNoColumn = 255;
    static constexpr uint8_t kSource = 255;  // the mSource of a table's enchant records

    // Reads the seven value columns from column `first` on and the enchant list in the
    // column after them. first = kNoColumn (the table has no buff columns) logs and leaves
    // the data empty.
    void initialize(const iDatabase* owner, const Vx::cResourceCsv::ROW_T& row, uint8_t first);

    // The power of an enchant of a level: 2^level, at most 255.
    static uint8_t powerOfLevel(uint32_t level) { return level >= 8 ? 255 : static_cast<uint8_t>(1u << level); }

    const iDatabase* mpEntry = nullptr;
    uint8_t mMarks[kValueCount] = {};  // 1: the value is a percentage modifier
    int16_t mValues[kValueCount] = {};
    std::vector<ENCHANT_VALUE_T> mEnchants;
};
