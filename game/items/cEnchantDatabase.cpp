/*
 * Reads an enchantment's table row into level values, place bits and scaled needs, and later turns
 * them into the text shown for a level. The constructor parses each cell through the static
 * readers and keeps the first slot definition found in the row. makeComment combines the entry's
 * values with a definition passed by the caller, and asks the inventory database for skill names.
 * isUnlockable uses no entry data: it works on the given record and slot alone.
 */
#include "items/cEnchantDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "items/DatabaseCells.h"
#include "items/cDbItem.h"
#include "items/cSpecDb.h"
#include "items/iEquip.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

const char* const cEnchantDatabase::kFlagNames[2] = {"EachPlace", "ValueFromItem"};
const char* const cEnchantDatabase::kNeedNames[kNeedCount] = {"Hp",  "Strength", "Vital",
                                                              "Eat", "Luck",     "Magic"};
// Indexed like kNeedNames. The lower bound maps to 0 and the upper to 9999.
const int32_t cEnchantDatabase::kNeedRanges[kNeedCount][2] = {{87, 999}, {1, 999}, {1, 999},
                                                              {99, 200}, {1, 999}, {1, 999}};

uint32_t cEnchantDatabase::readPlace(const std::string& cell) {
    // No restriction means all five places, bits 0-4.
    if (dbcell::isNone(cell)) return 0x1F;
    static constexpr const char* kPlaces[] = {"Weapon1H", "Weapon2H", "Body", "Head", "Face"};
    uint32_t place = 0;
    // The lines add up: "Weapon1H" with "Armor" gives 0x01 | 0x1C = 0x1D. The group names cover
    // both weapon bits or the three armor bits, and an unknown name adds nothing.
    for (const std::string& line : dbcell::listOf(cell)) {
        if (line == "Weapon") {
            place |= 0x03;
        } else if (line == "Armor") {
            place |= 0x1C;
        } else if (const uint8_t index = dbcell::nameIndex(line, kPlaces); index < 5) {
            place |= 1u << index;
        }
    }
    return place;
}

int16_t cEnchantDatabase::readNeed(const std::string& cell, uint8_t i) {
    if (dbcell::isNone(cell)) return -1;
    const int32_t t = dbcell::number<int32_t>(cell);
    const int32_t lo = kNeedRanges[i][0];
    const int32_t hi = kNeedRanges[i][1];
    // Guards the division below against a range of zero width.
    if (hi == lo) return 0;
    const double x = std::clamp((static_cast<double>(t) - lo) / (hi - lo), 0.0, 1.0);
    // The fraction is cut off, not rounded: Strength 500 gives 499 / 998 = 0.5, then 4999.5,
    // stored as 4999. Parameters outside the range are clamped first, so a real need is never
    // negative and cannot be mistaken for the -1 of "no need".
    return static_cast<int16_t>(x * 9999.0);
}

// Values past the eighth are dropped. Old values behind the new count stay in the array, so
// readers must respect mLevelCount.
void cEnchantDatabase::setLevelValues(std::span<const int32_t> values) {
    mLevelCount = 0;
    for (int32_t value : values) {
        if (mLevelCount == kValueCount) break;
        mValues[mLevelCount++] = value;
    }
}

namespace {

constexpr uint32_t kValueColumns[cEnchantDatabase::kValueCount] = {
    Vx::hashStringConst("Value1"), Vx::hashStringConst("Value2"), Vx::hashStringConst("Value3"),
    Vx::hashStringConst("Value4"), Vx::hashStringConst("Value5"), Vx::hashStringConst("Value6"),
    Vx::hashStringConst("Value7"), Vx::hashStringConst("Value8")};
constexpr uint32_t kNeedColumns[cEnchantDatabase::kNeedCount] = {
    Vx::hashStringConst("NeedHp"),  Vx::hashStringConst("NeedStrength"), Vx::hashStringConst("NeedVital"),
    Vx::hashStringConst("NeedEat"), Vx::hashStringConst("NeedLuck"),     Vx::hashStringConst("NeedMagic")};

}  // namespace

cEnchantDatabase::cEnchantDatabase(const CREATE_T& record) : iDatabase(record) {
    if (!record.hasRow()) return;
    mLevelCount = kValueCount;
    for (uint8_t i = 0; i < kValueCount; ++i) {
        mValues[i] = dbcell::number<int32_t>(record.cell(kValueColumns[i]));
        // The first negative value ends the levels, and the second test keeps later negatives from
        // moving that end. The cells 5, 10, -1, 20 give two levels, yet all are stored, and
        // makeComment can still read them by index.
        if (mValues[i] < 0 && mLevelCount == kValueCount) mLevelCount = i;
    }
    mPlace = readPlace(record.cell(Vx::hashStringConst("Place")));
    for (uint8_t i = 0; i < kNeedCount; ++i) mNeeds[i] = readNeed(record.cell(kNeedColumns[i]), i);
    mEnchantFlags =
        static_cast<uint8_t>(dbcell::bitsUnlessNone(record.cell(Vx::hashStringConst("Flag")), kFlagNames));
    const std::vector<ENCHANT_DEF_T> definitions = cItemDataEnchantDb::readDefinitions(*this, record, 6);
    if (!definitions.empty()) mDefinition.set(definitions.front());
}

namespace {

// The fewest decimals, up to four, that show the value rounded to four decimals.
std::string shortDecimal(double value) {
    const double rounded = std::round(value * 10000.0) / 10000.0;
    std::string text;
    for (int decimals = 0; decimals <= 4; ++decimals) {
        text = Vx::formatString("%0.*f", decimals, value);
        // For 1.5 the first try prints "2", which differs, and the second prints "1.5" and stops.
        // The tolerance absorbs the tiny differences between parsed and computed doubles.
        if (std::fabs(std::atof(text.c_str()) - rounded) < 1e-9) break;
    }
    return text;
}

}  // namespace

std::string cEnchantDatabase::makeComment(const cItemDataEnchantDb* definition, uint8_t level,
                                          uint8_t valueIndex, bool hidden) const {
    std::string text = getComment();
    const uint8_t count = definition ? definition->getLevelCount() : 0;
    // Tested before the level is compared with the count, so a locked slot (255) shows question
    // marks instead of logging an overflow. A null definition has count 0, so with a visible,
    // unlocked level it ends in the warning branch.
    if (hidden || level == 255) {
        for (const char* code : {"~Value~", "~ValueRate+1~", "~Value/10~", "~ItemParameter~"})
            Vx::replaceFirst(text, code, "???");
    } else if (level < count) {
        // The entry holds eight values; an index past them reads 0.
        const int32_t value = valueIndex < kValueCount ? mValues[valueIndex] : 0;
        // A value of 25 appears as "25", "1.25" and "2.5" in these three codes. The value comes
        // from valueIndex, while the item parameter below comes from level, and the two may
        // differ.
        Vx::replaceFirst(text, "~Value~", std::to_string(value));
        Vx::replaceFirst(text, "~ValueRate+1~", shortDecimal(value * 0.01 + 1.0));
        Vx::replaceFirst(text, "~Value/10~", shortDecimal(value * 0.1));
        Vx::replaceFirst(text, "~ItemParameter~", std::to_string(definition->mLevels[level].mItemParameter));
    } else {
        std::string code;
        const uint32_t kind = definition ? definition->mKind : iItemDataEnchant::kNone;
        // These two kinds name no enchantment, so the lookup is skipped and the warning prints an
        // empty code.
        if (kind != iItemDataEnchant::kEmpty && kind != iItemDataEnchant::kNone) {
            const sSpec* spec = sSpec::get();
            const cSpecDb* db = spec ? spec->getDb() : nullptr;
            if (const iDatabase* entry = db ? db->getDatabase(5, kind, true) : nullptr)
                code = entry->mCodeText;
        }
        VX_WARNING("cEnchantDatabase::makeComment: Unlock Level overflow %s %d/%d", code.c_str(), level,
                   count - 1);
    }
    const size_t underscore = mCodeText.find('_');
    if (text.find("~SkillName~") != std::string::npos && underscore != std::string::npos) {
        const sSpec* spec = sSpec::get();
        const cSpecDb* db = spec ? spec->getDb() : nullptr;
        // Everything after the first '_' is the skill's code, later underscores included. Attack
        // skills (7) are searched before soilwork skills (8), and if neither search finds the
        // skill, the marker stays in the text.
        const uint32_t skillCode = Vx::hashString(mCodeText.substr(underscore + 1));
        const cDbItem* skill = db ? db->findSkill(7, skillCode) : nullptr;
        if (!skill && db) skill = db->findSkill(8, skillCode);
        const iDatabase* entry = skill ? skill->getDatabase() : nullptr;
        if (entry) Vx::replaceFirst(text, "~SkillName~", entry->getName());
    }
    return text;
}

bool cEnchantDatabase::isUnlockable(const cItemDataEnchantDb* record, const iItemDataEnchantDynamic& slot) {
    if (!record) return false;
    // Counted past the level byte: a locked slot (255) has no next level here.
    const size_t next = size_t{slot.mLevel} + 1;
    if (next >= record->mLevels.size()) return false;
    for (const auto& unlock : record->mLevels[next].mUnlocks) {
        // A null condition counts as unmet and blocks the level, whereas a level with an empty
        // condition list can be unlocked at once.
        if (!unlock || !unlock->isSatisfied(slot)) return false;
    }
    return true;
}
