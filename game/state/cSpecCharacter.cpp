#include "state/cSpecCharacter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

const char* const cSpecCharacter::kParameterNames[kParameterCount] = {"Strength", "Vital", "Magic", "Eat",
                                                                      "Luck"};
const char* const cSpecCharacter::kFlagNames[4] = {"Illuminate", "SuperRizavodi", "NoHungry", "NoRun"};

namespace {

constexpr const char* kSeasonNames[4] = {"Spring", "Summer", "Autumn", "Winter"};

uint32_t hashOf(const std::string& text) { return Vx::hashString(text); }

// The fixed names of one derived value, hashed once.
struct MAX_CODES_T {
    uint32_t mBoost[4];  // Boost, Boost_1, Boost_2, the shared Boost_...
    uint32_t mSeason[4];
    uint32_t mImd;
    uint32_t mPollution;
};

MAX_CODES_T makeMaxCodes(const char* prefix, const char* shared) {
    const std::string p = prefix;
    MAX_CODES_T codes{};
    codes.mBoost[0] = hashOf(p + "Boost");
    codes.mBoost[1] = hashOf(p + "Boost_1");
    codes.mBoost[2] = hashOf(p + "Boost_2");
    codes.mBoost[3] = hashOf(shared);
    for (int s = 0; s < 4; ++s) codes.mSeason[s] = hashOf(p + "Boost_" + kSeasonNames[s]);
    codes.mImd = hashOf(p + "BoostImd");
    codes.mPollution = hashOf("TanboPollution_" + p);
    return codes;
}

struct PARAMETER_CODES_T {
    uint32_t mImd, mBoost, mBoost2, mBoost3, mPollution;
    uint32_t mSeason[4];
};

const PARAMETER_CODES_T& parameterCodes(uint8_t index) {
    static const auto table = [] {
        std::array<PARAMETER_CODES_T, cSpecCharacter::kParameterCount> t{};
        for (uint8_t i = 0; i < cSpecCharacter::kParameterCount; ++i) {
            const std::string p = cSpecCharacter::kParameterNames[i];
            char name[64];
            t[i].mImd = hashOf(p + "BoostImd");
            t[i].mBoost = hashOf(p + "Boost");
            std::snprintf(name, sizeof(name), "%sBoost_%d", p.c_str(), 2);
            t[i].mBoost2 = hashOf(name);
            std::snprintf(name, sizeof(name), "%sBoost_%d", p.c_str(), 3);
            t[i].mBoost3 = hashOf(name);
            t[i].mPollution = hashOf("TanboPollution_" + p);
            for (int s = 0; s < 4; ++s) {
                std::snprintf(name, sizeof(name), "%sBoost_%s", p.c_str(), kSeasonNames[s]);
                t[i].mSeason[s] = hashOf(name);
            }
        }
        return t;
    }();
    return table[index];
}

constexpr uint32_t kBoostHpStrengthVital = Vx::hashStringConst("Boost_HpStrengthVital");
constexpr uint32_t kBoostWpMagicLuck = Vx::hashStringConst("Boost_WpMagicLuck");
constexpr uint32_t kFullHpPowerUp = Vx::hashStringConst("FullHpPowerUp");
constexpr uint32_t kTanboPollutionHungry = Vx::hashStringConst("TanboPollution_Hungry");
constexpr uint32_t kEatPlus = Vx::hashStringConst("EatPlus");
constexpr uint32_t kQuickDigest = Vx::hashStringConst("QuickDigest");
constexpr uint32_t kEnchantBoosts[5] = {
    Vx::hashStringConst("EnchantBoost_Weapon1H"), Vx::hashStringConst("EnchantBoost_Weapon2H"),
    Vx::hashStringConst("EnchantBoost_Armor"), Vx::hashStringConst("EnchantBoost_Head"),
    Vx::hashStringConst("EnchantBoost_Face")};
constexpr uint32_t kEnchantBoostMikage = Vx::hashStringConst("EnchantBoost_Weapon_Mikage");
constexpr uint32_t kAttributeOw[5] = {
    Vx::hashStringConst("AttributeOw_Slash"), Vx::hashStringConst("AttributeOw_Strike"),
    Vx::hashStringConst("AttributeOw_Stab"), Vx::hashStringConst("AttributeOw_Magic"),
    Vx::hashStringConst("AttributeOw_None")};
constexpr const char* kPollutionNames[8] = {"Hp", "Wp", "Hungry", "Strength", "Vital", "Magic", "Luck", "Eat"};

const cEnchantDatabase* findEnchant(uint32_t code) {
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) return nullptr;
    return dynamic_cast<const cEnchantDatabase*>(db->getDatabase(5, code, true));
}

// A record's level value: its immediate value plus the entry's value at the power index.
int32_t levelValue(const cEnchantDatabase& entry, const ENCHANT_VALUE_T& record) {
    const auto& values = entry.mLevelValues;
    if (values.empty()) return record.mImmediateValue;  // no list to index
    size_t index = record.mPower == 0 ? 0 : static_cast<size_t>(std::bit_width(record.mPower) - 1);
    index = std::min(index, values.size() - 1);
    return static_cast<int32_t>(static_cast<uint32_t>(record.mImmediateValue) + static_cast<uint32_t>(values[index]));
}

uint32_t truncNonNegative(float value, uint32_t limit) {
    if (!(value > 0.0f)) return 0;
    if (value >= static_cast<float>(limit)) return limit;
    return static_cast<uint32_t>(value);
}

}  // namespace

cSpecCharacter::~cSpecCharacter() {
    for (uint8_t slot = 0; slot < kEquipSlotCount; ++slot) unequipItem(slot, false);
}

uint8_t cSpecCharacter::currentSeason() {
    sSpec* spec = sSpec::get();
    cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return 0;
    return static_cast<uint8_t>(date->mDate.mMonth & 3);
}

int32_t cSpecCharacter::levelInList(const std::vector<ACTIVE_ENCHANT_T>& list, uint32_t code) {
    for (const ACTIVE_ENCHANT_T& active : list) {
        if (active.mpEntry && active.mpEntry->mCode == code && active.mSubType == 0) return active.mLevel;
    }
    return 0;
}

int32_t cSpecCharacter::findLevel(uint32_t code, uint8_t subType) const {
    for (const ACTIVE_ENCHANT_T& active : mActiveEnchants) {
        if (active.mpEntry && active.mpEntry->mCode == code && active.mSubType == subType) return active.mLevel;
    }
    return 0;
}

int32_t cSpecCharacter::getEnchantLevel(const char* name) const { return findLevel(Vx::hashString(name), 0); }

uint32_t cSpecCharacter::calcMax(const uint32_t* codes, uint32_t stored, int16_t food) const {
    // codes: four boosts, four seasonal boosts, the immediate value, the pollution.
    float factor = 1.0f;
    for (int i = 0; i < 4; ++i) factor *= 1.0f + static_cast<float>(findLevel(codes[i], 0)) / 100.0f;
    factor *= 1.0f + static_cast<float>(findLevel(codes[4 + currentSeason()], 0)) / 100.0f;
    const int64_t base = static_cast<int64_t>(food) + stored + findLevel(codes[8], 0);
    const float pollution = 1.0f - static_cast<float>(findLevel(codes[9], 0)) / 100.0f;
    return truncNonNegative(pollution * factor * static_cast<float>(base), UINT32_MAX);
}

uint32_t cSpecCharacter::calcHpMax() const {
    static const MAX_CODES_T codes = makeMaxCodes("Hp", "Boost_HpStrengthVital");
    return calcMax(&codes.mBoost[0], mHpMax, mFoodBonus[0]);
}

uint32_t cSpecCharacter::calcWpMax() const {
    static const MAX_CODES_T codes = makeMaxCodes("Wp", "Boost_WpMagicLuck");
    return calcMax(&codes.mBoost[0], mWpMax, mFoodBonus[1]);
}

uint16_t cSpecCharacter::calcParameter(uint8_t index) const {
    if (index >= kParameterCount) return 0;
    const PARAMETER_CODES_T& codes = parameterCodes(index);
    // The food bonus of each parameter: Strength 2, Vital 3, Magic 4, Luck 5, Eat none.
    static constexpr int8_t kFoodIndex[kParameterCount] = {2, 3, 4, -1, 5};
    int64_t amount = mParameters[index] + findLevel(codes.mImd, 0);
    if (kFoodIndex[index] >= 0) amount += mFoodBonus[kFoodIndex[index]];

    float factor = (1.0f + static_cast<float>(findLevel(codes.mBoost, 0)) / 100.0f) *
                   (1.0f + static_cast<float>(findLevel(codes.mBoost2, 0)) / 100.0f) *
                   (1.0f + static_cast<float>(findLevel(codes.mBoost3, 0)) / 100.0f);
    if (index <= 1) {
        const int32_t level = findLevel(kBoostHpStrengthVital, 0);
        if (level > 0) factor *= 1.0f + static_cast<float>(level) / 100.0f;
    } else if (index == 2 || index == 4) {
        const int32_t level = findLevel(kBoostWpMagicLuck, 0);
        if (level > 0) factor *= 1.0f + static_cast<float>(level) / 100.0f;
    }
    factor *= 1.0f + static_cast<float>(findLevel(codes.mSeason[currentSeason()], 0)) / 100.0f;
    if (index == 0) {
        const int32_t level = findLevel(kFullHpPowerUp, 0);
        if (level != 0 && static_cast<int64_t>(mHp) >= static_cast<int64_t>(calcHpMax())) {
            factor *= 1.0f + static_cast<float>(level) / 100.0f;
        }
    }
    const float pollution = 1.0f - static_cast<float>(findLevel(codes.mPollution, 0)) / 100.0f;
    return static_cast<uint16_t>(truncNonNegative(pollution * factor * static_cast<float>(amount), UINT16_MAX));
}

uint16_t cSpecCharacter::calcHungerRate() const {
    int32_t rate = 100 + mFoodBonus[6];
    const int32_t pollution = findLevel(kTanboPollutionHungry, 0);
    if (pollution > 0) {
        rate = static_cast<int32_t>(static_cast<float>(rate) * (1.0f - static_cast<float>(pollution) / 100.0f));
    }
    return static_cast<uint16_t>(std::clamp(rate, 0, 65535));
}

float cSpecCharacter::calcLuckScore() const {
    const float mean = static_cast<float>(mParameters[0] + mParameters[1] + mParameters[2]) / 3.0f;
    const float stored = mParameters[4];
    const float total = calcParameter(4);
    // A mean of zero (a damaged save) would divide by zero: that term counts as 0.
    const float first = mean < 1e-5f ? 0.0f : (total - stored) / mean * 100.0f;
    return first + (stored - mean);
}

uint8_t cSpecCharacter::calcAttributeResist(uint8_t sel) const {
    int found = -1;
    for (int i = 0; i < 5; ++i) {
        for (const ACTIVE_ENCHANT_T& active : mActiveEnchants) {
            if (!active.mpEntry || active.mpEntry->mCode != kAttributeOw[i]) continue;
            if (sel != 255 && active.mSubType != sel) continue;
            if (active.mLevel != 0) found = found < 0 ? i : 4;
            break;
        }
    }
    if (found >= 0) return static_cast<uint8_t>(found);
    // The item's own attribute comes with the weapon entries; until then no attribute.
    return 4;
}

bool cSpecCharacter::getTanboPollutionBoost(uint8_t index) const {
    static const auto codes = [] {
        std::array<uint32_t, 8> c{};
        for (int i = 0; i < 8; ++i) c[i] = hashOf(std::string("TanboPollution_") + kPollutionNames[i]);
        return c;
    }();
    if (index >= codes.size()) return false;
    return findLevel(codes[index], 0) != 0;
}

void cSpecCharacter::equipItem(uint8_t slot, cDbItem* item, bool refresh) {
    if (slot >= kEquipSlotCount || mEquipment[slot] == item) return;
    if (mEquipment[slot]) {
        if (mUnequipCallback) mUnequipCallback(slot, mEquipment[slot]);
        mEquipment[slot] = nullptr;
    }
    mEquipment[slot] = item;
    if (item && mEquipCallback) mEquipCallback(slot, item);
    if (refresh) updatePassiveEnchants();
}

void cSpecCharacter::unequipItem(uint8_t slot, bool refresh) {
    if (slot >= kEquipSlotCount) return;
    if (mEquipment[slot]) {
        if (mUnequipCallback) mUnequipCallback(slot, mEquipment[slot]);
        mEquipment[slot] = nullptr;
    }
    if (refresh) updatePassiveEnchants();
}

void cSpecCharacter::mergeEnchant(std::vector<ENCHANT_VALUE_T>& list, const ENCHANT_VALUE_T& record) {
    for (ENCHANT_VALUE_T& held : list) {
        if (held.mCode == record.mCode && held.mSubType == record.mSubType && held.mSource == record.mSource) {
            held.mPower = static_cast<uint8_t>(std::min(255, held.mPower + record.mPower));
            held.mImmediateValue = static_cast<int32_t>(static_cast<uint32_t>(held.mImmediateValue) +
                                                        static_cast<uint32_t>(record.mImmediateValue));
            return;
        }
    }
    list.push_back(record);
}

std::vector<ENCHANT_VALUE_T> cSpecCharacter::collectEnchants() const {
    std::vector<ENCHANT_VALUE_T> list;
    // The enchant slots of equipped items come with the equipment entries; the passive
    // enchants are merged in list order.
    for (const PASSIVE_ENCHANT_T& passive : mPassiveEnchants) mergeEnchant(list, passive.mEnchant);
    return list;
}

std::vector<ACTIVE_ENCHANT_T> cSpecCharacter::buildActiveEnchants(std::vector<ENCHANT_VALUE_T> records) const {
    float slotFactor[kEquipSlotCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float mikageFactor = 1.0f;
    std::vector<std::pair<ENCHANT_VALUE_T, const cEnchantDatabase*>> rest;
    rest.reserve(records.size());
    for (const ENCHANT_VALUE_T& record : records) {
        const cEnchantDatabase* entry = findEnchant(record.mCode);
        if (!entry) continue;  // unknown enchants contribute nothing
        const int32_t value = levelValue(*entry, record);
        bool boost = false;
        for (int s = 0; s < kEquipSlotCount; ++s) {
            if (record.mCode == kEnchantBoosts[s]) {
                slotFactor[s] *= static_cast<float>(value) * 0.01f + 1.0f;
                boost = true;
            }
        }
        if (record.mCode == kEnchantBoostMikage) {
            mikageFactor *= static_cast<float>(value) * 0.01f + 1.0f;
            boost = true;
        }
        if (!boost) rest.emplace_back(record, entry);
    }
    std::vector<ACTIVE_ENCHANT_T> active;
    for (const auto& [record, entry] : rest) {
        int32_t value = levelValue(*entry, record);
        if (record.mSource < kEquipSlotCount) {
            value = static_cast<int32_t>(std::trunc(static_cast<float>(value) * slotFactor[record.mSource] + 0.5f));
        }
        // The Mikage factor applies to the Mikage weapons' own records, which the weapon
        // entries bring.
        (void)mikageFactor;
        bool merged = false;
        for (ACTIVE_ENCHANT_T& held : active) {
            if (held.mpEntry == entry && held.mSubType == record.mSubType) {
                held.mLevel += value;
                merged = true;
                break;
            }
        }
        if (!merged) active.push_back({entry, value, record.mSubType});
    }
    return active;
}

std::array<int16_t, cSpecCharacter::kFoodValueCount> cSpecCharacter::calcFoodBonus(
    const std::array<int16_t, kFoodValueCount>& values, const std::vector<ACTIVE_ENCHANT_T>& active) const {
    static constexpr uint8_t kBaseParameter[kFoodValueCount] = {0, 0, 0, 1, 2, 4, 3};
    const float eatPlus = 1.0f + static_cast<float>(levelInList(active, kEatPlus)) / 100.0f;
    const bool quick = levelInList(active, kQuickDigest) != 0;
    std::array<int16_t, kFoodValueCount> bonus{};
    for (uint8_t i = 0; i < kFoodValueCount; ++i) {
        const int16_t a = values[i];
        float h = static_cast<float>(a) * 0.01f * (static_cast<float>(mParameters[3]) * 0.01f) * eatPlus;
        if (quick) h *= 1.5f;
        const float base = i == 0   ? static_cast<float>(mHpMax)
                           : i == 1 ? static_cast<float>(mWpMax)
                                    : static_cast<float>(mParameters[kBaseParameter[i]]);
        const float scaled = std::clamp(std::round(base * h), -32768.0f, 32767.0f);
        bonus[i] = std::max<int16_t>(a, static_cast<int16_t>(scaled));
    }
    return bonus;
}

void cSpecCharacter::updatePassiveEnchants() {
    std::vector<ENCHANT_VALUE_T> records = collectEnchants();
    // The meal state's buffs and food values join here once it keeps them; without them
    // the food values are 0.
    mActiveEnchants = buildActiveEnchants(std::move(records));
    mFoodBonus = calcFoodBonus({}, mActiveEnchants);
    const float hpMax = static_cast<float>(calcHpMax());
    if (mHp > hpMax) mHp = hpMax;
}

void ENCHANT_VALUE_T::writeJson(std::string& text, uint8_t indent) const {
    const cEnchantDatabase* entry = findEnchant(mCode);
    text.append(indent, '\t');
    text += "\"Code\"\t: \"" + (entry ? entry->mCodeText : std::string()) + "\",\n";
    Vx::jsonWriteU8(text, "mPower", mPower, indent, ",");
    Vx::jsonWriteS32(text, "mImmediateValue", mImmediateValue, indent, ",");
    Vx::jsonWriteU8(text, "mSource", mSource, indent, ",");
    Vx::jsonWriteU8(text, "mSubType", mSubType, indent, "");
}

void ENCHANT_VALUE_T::readJson(const picojson::object& object) {
    for (const char* key : {"Code", "mPower", "mImmediateValue", "mSource", "mSubType"}) {
        const picojson::value* value = Vx::jsonFind(object, key);
        if (value && !value->is<std::string>() && !value->is<double>()) {
            VX_ERROR("ENCHANT_VALUE_T::readJson: Json type error : %s is not a value", key);
        }
    }
    auto isValue = [&](const char* key) {
        const picojson::value* value = Vx::jsonFind(object, key);
        return value && (value->is<std::string>() || value->is<double>());
    };
    if (isValue("Code")) {
        std::string code;
        Vx::jsonGetString(code, object, "Code");
        mCode = code.empty() ? 0 : Vx::hashString(code);
    }
    uint32_t narrow = 0;
    if (isValue("mPower") && Vx::jsonGetU32(narrow, object, "mPower")) mPower = static_cast<uint8_t>(narrow);
    if (isValue("mImmediateValue")) Vx::jsonGetS32(mImmediateValue, object, "mImmediateValue");
    if (isValue("mSource") && Vx::jsonGetU32(narrow, object, "mSource")) mSource = static_cast<uint8_t>(narrow);
    if (isValue("mSubType") && Vx::jsonGetU32(narrow, object, "mSubType")) mSubType = static_cast<uint8_t>(narrow);
}
