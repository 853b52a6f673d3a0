#include "items/cEnchantDatabase.h"

#include <algorithm>

#include "items/DatabaseCells.h"
#include "system/Hash.h"

const char* const cEnchantDatabase::kFlagNames[2] = {"EachPlace", "ValueFromItem"};
const char* const cEnchantDatabase::kNeedNames[kNeedCount] = {"Hp",  "Strength", "Vital",
                                                              "Eat", "Luck",     "Magic"};
const int32_t cEnchantDatabase::kNeedRanges[kNeedCount][2] = {{87, 999}, {1, 999}, {1, 999},
                                                              {99, 200}, {1, 999}, {1, 999}};

uint32_t cEnchantDatabase::readPlace(const std::string& cell) {
    if (dbcell::isNone(cell)) return 0x1F;
    static constexpr const char* kPlaces[] = {"Weapon1H", "Weapon2H", "Body", "Head", "Face"};
    uint32_t place = 0;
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
    if (hi == lo) return 0;
    const double x = std::clamp((static_cast<double>(t) - lo) / (hi - lo), 0.0, 1.0);
    return static_cast<int16_t>(x * 9999.0);
}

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
        if (mValues[i] < 0 && mLevelCount == kValueCount) mLevelCount = i;
    }
    mPlace = readPlace(record.cell(Vx::hashStringConst("Place")));
    for (uint8_t i = 0; i < kNeedCount; ++i) mNeeds[i] = readNeed(record.cell(kNeedColumns[i]), i);
    mEnchantFlags =
        static_cast<uint8_t>(dbcell::bitsUnlessNone(record.cell(Vx::hashStringConst("Flag")), kFlagNames));
    const std::vector<ENCHANT_DEF_T> definitions = cItemDataEnchantDb::readDefinitions(*this, record, 6);
    if (!definitions.empty()) mDefinition.set(definitions.front());
}
