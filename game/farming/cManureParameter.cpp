/*
 * Fills a manure record from one table row. The numeric columns are read relative to a start
 * column, the effect kinds become flag bits, and the row's code in column 0 may name a pollution
 * to cure. The empty mark is decided last, because it depends on what the earlier reads left in
 * the fields.
 */
#include "farming/cManureParameter.h"

#include <string_view>
#include <type_traits>

#include "items/DatabaseCells.h"
#include "system/sLogger.h"

// The order matches the FLAG bits: AgingAccel is entry 1 and FLAG_AGING_ACCEL is 1u << 1. Reorder
// both together.
const char* const cManureParameter::kKindNames[6] = {"Empty", "AgingAccel",  "Antibiotic",
                                                     "Tonic", "Conditioner", "Abura"};
// An entry's place here is also its slot in mCurePollutionLevel, so "Hungry" sets slot 2.
const char* const cManureParameter::kPollutionNames[kCureCount] = {"Hp",    "Wp",    "Hungry", "Strength",
                                                                   "Vital", "Magic", "Luck",   "Eat"};

void cManureParameter::initialize(const Vx::cResourceCsv::ROW_T& row, uint8_t c) {
    if (c == kNoColumn) {
        VX_WARNING("cManureParameter::initialize: uCols not initialized");
        return;
    }
    const int32_t first = c;
    const int32_t cellCount = static_cast<int32_t>(row.mCells.size());
    // A column past the row's end leaves its field as it is.
    auto read = [&](int32_t column, auto& field) {
        if (column >= cellCount) return;
        field = dbcell::number<std::remove_reference_t<decltype(field)>>(row.getCell(column));
    };
    // With c = 4 the balances come from columns 4 to 6, the values from 7 to 16, the sustain from
    // 17 and the kinds from 18.
    for (int32_t i = 0; i < kBalanceCount; ++i) read(first + i, mNutorientBalance[i]);
    for (int32_t i = 0; i < kValueCount; ++i) read(first + 3 + i, mValue[i]);
    read(first + 13, mSustain);

    const std::string& kinds = row.getCell(first + 14);
    if (!dbcell::isNone(kinds)) mFlag |= static_cast<uint8_t>(dbcell::bits(kinds, kKindNames));

    static constexpr std::string_view kPanacea = "PanaceaPollution";
    const std::string& code = row.getCell(0);
    if (std::string_view(code).substr(0, kPanacea.size()) == kPanacea) {
        // The pollution's name follows "PanaceaPollution" and one separator.
        const uint8_t index =
            code.size() > kPanacea.size() + 1
                ? dbcell::nameIndex(std::string_view(code).substr(kPanacea.size() + 1), kPollutionNames)
                : uint8_t{255};
        if (index < kCureCount) {
            mCurePollutionLevel[index] = 1;
        } else {
            VX_WARNING("cManureParameter::initialize: Pollution code error (%s)", code.c_str());
        }
    }

    // mNutorient is tested although no column fills it here, so a value set beforehand keeps the
    // record from being marked empty.
    bool any = mFlag != 0 || mNutorient != 0 || mSustain != 0;
    for (uint8_t b : mNutorientBalance) any = any || b != 0;
    for (int8_t v : mValue) any = any || v != 0;
    for (uint8_t cure : mCurePollutionLevel) any = any || cure != 0;
    if (!any) mFlag = FLAG_EMPTY;
}
