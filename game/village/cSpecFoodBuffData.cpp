/*
 * Turns the buff columns of one table row into numbers: seven values, each with an optional
 * percentage mark, then one cell of enchants that are hashed by name and given a power.
 */
#include "village/cSpecFoodBuffData.h"

#include <string>

#include "items/DatabaseCells.h"
#include "system/Hash.h"
#include "system/sLogger.h"

void cSpecFoodBuffData::initialize(const iDatabase* owner, const Vx::cResourceCsv::ROW_T& row,
                                   uint8_t first) {
    if (first == kNoColumn) {
        VX_WARNING("cSpecFoodBuffData::initialize: uCols not initialized");
        return;
    }
    mpEntry = owner;
    const int32_t cellCount = static_cast<int32_t>(row.mCells.size());
    for (int32_t i = 0; i < kValueCount && first + i < cellCount; ++i) {
        const std::string& cell = row.getCell(first + i);
        const char* text = cell.c_str();
        // The star is skipped before parsing, so "*20" stores 20 with mark 1.
        if (*text == '*') {
            mMarks[i] = 1;
            ++text;
        }
        mValues[i] = Vx::parseIntBase0<int16_t>(text);
    }

    const std::string& list = row.getCell(first + kValueCount);
    if (dbcell::isNone(list)) return;
    std::string pieces = list;
    for (char& c : pieces) {
        if (c == '\n') c = ' ';
    }
    for (const std::string& piece : Vx::splitString(pieces, ' ')) {
        ENCHANT_VALUE_T value;
        value.mSource = kSource;
        // The last slash separates name and level: "Name/3" gives level 3 and power 8. Without a
        // slash the power is 1, the same as level 0.
        const size_t slash = piece.rfind('/');
        if (slash == std::string::npos) {
            value.mCode = Vx::hashString(piece);
            value.mPower = 1;
        } else {
            value.mCode = Vx::hashString(piece.substr(0, slash));
            value.mPower = powerOfLevel(Vx::parseIntBase0<uint32_t>(piece.substr(slash + 1)) % 256);
        }
        mEnchants.push_back(value);
    }
}
