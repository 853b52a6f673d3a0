/*
 * Computes a character's effective values from stored parameters, worn equipment, food and
 * enchants, and manages the equipment and skill slots. updatePassiveEnchants is the hub:
 * collectEnchants gathers raw records, food buffs are merged in, buildActiveEnchants turns them
 * into mActiveEnchants, calcFoodBonus derives mFoodBonus from that list, and mHp is lowered to the
 * new maximum. The calc functions read those two members, so after a change made with refresh off
 * their enchant part stays old until the hub runs. The rest feeds experience to enchant slots,
 * updates the lantern display and merges, sorts and serialises enchant records.
 */
#include "state/cSpecCharacter.h"
#include "state/cSpecLock.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "farming/cSpecTanbo.h"
#include "flow/GameParameters.h"
#include "items/cSkillAttack.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "items/iEquip.h"
#include "quest/iRTTicket.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "village/cSpecFood.h"

// The position is the parameter index used as a bare number throughout: 0 Strength, 1 Vital, 2
// Magic, 3 Eat, 4 Luck. The texts are also hashed into enchant codes, so neither order nor
// spelling can change alone.
const char* const cSpecCharacter::kParameterNames[kParameterCount] = {"Strength", "Vital", "Magic", "Eat",
                                                                      "Luck"};
const char* const cSpecCharacter::kFlagNames[4] = {"Illuminate", "SuperRizavodi", "NoHungry", "NoRun"};

namespace {

// Indexed in step with currentSeason, whose result selects among the codes hashed from these
// names.
constexpr const char* kSeasonNames[4] = {"Spring", "Summer", "Autumn", "Winter"};

uint32_t hashOf(const std::string& text) {
    return Vx::hashString(text);
}

// The fixed names of one derived value, hashed once.
struct MAX_CODES_T {
    // calcMax walks this struct as ten consecutive codes starting here, so the order and the type
    // of the fields are part of its contract.
    uint32_t mBoost[4];  // Boost, Boost_1, Boost_2, the shared Boost_...
    uint32_t mSeason[4];
    uint32_t mImd;
    uint32_t mPollution;
};

// With the prefix "Hp" this hashes HpBoost, HpBoost_1, HpBoost_2, HpBoost_Spring and so on,
// HpBoostImd and TanboPollution_Hp.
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

// The numbered boosts here are _2 and _3, whereas the maxima use _1 and _2.
struct PARAMETER_CODES_T {
    uint32_t mImd, mBoost, mBoost2, mBoost3, mPollution;
    uint32_t mSeason[4];
};

// The table is built on the first call and kept. The index is not checked here, so callers must
// keep it below kParameterCount, as calcParameter does.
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
// The position is the equipment slot whose enchants the boost scales: slot 0 is the one-handed
// weapon, 1 the two-handed, 2 armor, 3 head, 4 face.
constexpr uint32_t kEnchantBoosts[5] = {
    Vx::hashStringConst("EnchantBoost_Weapon1H"), Vx::hashStringConst("EnchantBoost_Weapon2H"),
    Vx::hashStringConst("EnchantBoost_Armor"), Vx::hashStringConst("EnchantBoost_Head"),
    Vx::hashStringConst("EnchantBoost_Face")};
constexpr uint32_t kEnchantBoostMikage = Vx::hashStringConst("EnchantBoost_Weapon_Mikage");
// The position is the attribute number that calcAttributeResist returns; 4 stands for none.
constexpr uint32_t kAttributeOw[5] = {
    Vx::hashStringConst("AttributeOw_Slash"), Vx::hashStringConst("AttributeOw_Strike"),
    Vx::hashStringConst("AttributeOw_Stab"), Vx::hashStringConst("AttributeOw_Magic"),
    Vx::hashStringConst("AttributeOw_None")};
constexpr uint32_t kInasakuPower = Vx::hashStringConst("InasakuPower");
constexpr uint32_t kLuckMoney = Vx::hashStringConst("LuckMoney");
constexpr uint32_t kWeaponAttack = Vx::hashStringConst("WeaponAttack");
constexpr uint32_t kWeaponAttackImd = Vx::hashStringConst("WeaponAttackImd");
constexpr uint32_t kWeaponAttackMikage = Vx::hashStringConst("WeaponAttack_Mikage");
constexpr uint32_t kWeaponAttackOni = Vx::hashStringConst("WeaponAttack_Oni");
constexpr uint32_t kWeaponAttackTakebouki = Vx::hashStringConst("WeaponAttack_Takebouki");
constexpr uint32_t kWeaponAttackBokusatsu = Vx::hashStringConst("WeaponAttack_Bokusatsu");
constexpr uint32_t kShintoPower = Vx::hashStringConst("ShintoPower");
constexpr uint32_t kMuscleMagic = Vx::hashStringConst("MuscleMagic");
constexpr uint32_t kMikage1H = Vx::hashStringConst("Mikage_1H");
constexpr uint32_t kMikage2H = Vx::hashStringConst("Mikage_2H");
constexpr uint32_t kMikageWeapons[4] = {kMikage1H, kMikage2H, Vx::hashStringConst("Mikage2_1H"),
                                        Vx::hashStringConst("Mikage2_2H")};
constexpr uint32_t kTakeboukiWeapons[2] = {Vx::hashStringConst("Takebouki_2H"),
                                           Vx::hashStringConst("Takebouki2_2H")};
// This order is the index that getTanboPollutionBoost takes. It is not the parameter order: Hp, Wp
// and Hungry come first, and Luck precedes Eat.
constexpr const char* kPollutionNames[8] = {"Hp",    "Wp",    "Hungry", "Strength",
                                            "Vital", "Magic", "Luck",   "Eat"};

// Null when the database is missing, the code is unknown or the entry is of another type; callers
// treat all three as an unknown enchant.
const cEnchantDatabase* findEnchant(uint32_t code) {
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) return nullptr;
    return dynamic_cast<const cEnchantDatabase*>(db->getDatabase(5, code, true));
}

// The five parameter values an equipment entry adds while worn; null for other entries.
const int16_t* equipParameters(const iDatabase* entry) {
    if (const auto* weapon = dynamic_cast<const cWeaponDatabase*>(entry)) return weapon->mParameters;
    if (const auto* armor = dynamic_cast<const cArmorDatabase*>(entry)) return armor->mParameters;
    return nullptr;
}

bool isOneOf(uint32_t code, const uint32_t* codes, size_t count) {
    return std::find(codes, codes + count, code) != codes + count;
}

// The code of the entry of the item in a slot, 0 for none.
uint32_t itemCode(const cDbItem* item) {
    const iDatabase* entry = item ? item->getDatabase() : nullptr;
    return entry ? entry->mCode : 0u;
}

// A record's level value: its immediate value plus the entry's value at the power index.
int32_t levelValue(const cEnchantDatabase& entry, const ENCHANT_VALUE_T& record) {
    const auto values = entry.getLevelValues();
    if (values.empty()) return record.mImmediateValue;  // no list to index
    // The index is the whole part of the base-2 logarithm: power 1 gives 0, 4 gives 2, 6 also
    // gives 2 and 255 gives 7. Merging two records of power 4 into 8 therefore raises the index by
    // one.
    size_t index = record.mPower == 0 ? 0 : static_cast<size_t>(std::bit_width(record.mPower) - 1);
    // A strong power on a short list takes the last value.
    index = std::min(index, values.size() - 1);
    // Adding as unsigned makes an overflow wrap; overflow of a signed sum would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(record.mImmediateValue) +
                                static_cast<uint32_t>(values[index]));
}

uint32_t truncNonNegative(float value, uint32_t limit) {
    // Written as a negated comparison so that NaN also yields 0.
    if (!(value > 0.0f)) return 0;
    // The limit is tested before the cast because converting a float that does not fit the integer
    // type is undefined. Otherwise the fraction is dropped: 12.9 gives 12.
    if (value >= static_cast<float>(limit)) return limit;
    return static_cast<uint32_t>(value);
}

// One character's active list asked for many codes in a row: a bit per code worn (its low six
// bits) lets the codes that are not worn skip the scan. The answers are findLevel's.
class LevelLookup {
public:
    explicit LevelLookup(const std::vector<ACTIVE_ENCHANT_T>& list) : mList(list) {
        for (const ACTIVE_ENCHANT_T& active : list) {
            if (active.mpEntry) mMask |= bit(active.mpEntry->mCode);
        }
    }
    int32_t operator()(uint32_t code, uint8_t subType) const {
        // A clear bit proves that the code is not worn. A set bit only calls for the scan, since
        // codes such as 5 and 69 share one.
        if (!(mMask & bit(code))) return 0;
        for (const ACTIVE_ENCHANT_T& active : mList) {
            if (active.mpEntry && active.mpEntry->mCode == code && active.mSubType == subType)
                return active.mLevel;
        }
        return 0;
    }

private:
    static uint64_t bit(uint32_t code) { return uint64_t{1} << (code & 63u); }

    // Held by reference, and the mask is computed once: the list must outlive the lookup and stay
    // unchanged while it is in use.
    const std::vector<ACTIVE_ENCHANT_T>& mList;
    uint64_t mMask = 0;
};

}  // namespace

cSpecCharacter::~cSpecCharacter() {
    // No refresh, as the recomputed values would have no reader. The unequip callback still runs,
    // so whatever it uses must be alive at this point.
    for (uint8_t slot = 0; slot < kEquipSlotCount; ++slot) unequipItem(slot, false);
    // Skills outlive the character in the inventory: they must not keep pointing at it.
    for (uint8_t slot = 0; slot < kSkillSlotCount; ++slot) setSkillSlot(slot, nullptr);
}

uint8_t cSpecCharacter::currentSeason() {
    sSpec* spec = sSpec::get();
    cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return 0;
    // The low two bits make the seasons repeat every four months: month 6 gives 2, Autumn. Without
    // a date the result above is 0, Spring.
    return static_cast<uint8_t>(date->mDate.mMonth & 3);
}

// Takes the list as an argument so that calcFoodBonus can ask a list that is not, or not yet, the
// character's own.
int32_t cSpecCharacter::levelInList(const std::vector<ACTIVE_ENCHANT_T>& list, uint32_t code) {
    for (const ACTIVE_ENCHANT_T& active : list) {
        if (active.mpEntry && active.mpEntry->mCode == code && active.mSubType == 0) return active.mLevel;
    }
    return 0;
}

// The first match is the whole level, because buildActiveEnchants leaves one element for each pair
// of entry and sub type. A result of 0 means either not worn or a level that sums to 0.
int32_t cSpecCharacter::findLevel(uint32_t code, uint8_t subType) const {
    for (const ACTIVE_ENCHANT_T& active : mActiveEnchants) {
        if (active.mpEntry && active.mpEntry->mCode == code && active.mSubType == subType)
            return active.mLevel;
    }
    return 0;
}

// A subId of 255 accepts any sub type and returns the first match, not a sum. For an enchant kept
// apart by slot, that is the level of whichever slot was listed first.
int32_t cSpecCharacter::getEnchantLevel(uint32_t code, uint8_t subId) const {
    if (subId != 255) return findLevel(code, subId);
    for (const ACTIVE_ENCHANT_T& active : mActiveEnchants) {
        if (active.mpEntry && active.mpEntry->mCode == code) return active.mLevel;
    }
    return 0;
}

// Looks at sub type 0 only, so for an enchant kept apart by slot it sees just slot 0. The name is
// hashed on every call.
int32_t cSpecCharacter::getEnchantLevel(const char* name) const {
    return findLevel(Vx::hashString(name), 0);
}

// Flat parts are added first, then every percentage multiplies. With 100 stored, food 20,
// immediate 5, one boost of 10, a seasonal boost of 20 and pollution 25, the result is 125 * 1.1 *
// 1.2 * 0.75 = 123.75, truncated to 123.
uint32_t cSpecCharacter::calcMax(const uint32_t* codes, uint32_t stored, int16_t food) const {
    // codes: four boosts, four seasonal boosts, the immediate value, the pollution.
    float factor = 1.0f;
    for (int i = 0; i < 4; ++i) factor *= 1.0f + static_cast<float>(findLevel(codes[i], 0)) / 100.0f;
    factor *= 1.0f + static_cast<float>(findLevel(codes[4 + currentSeason()], 0)) / 100.0f;
    // Summed in 64 bits, since a large stored value plus the bonuses could exceed 32.
    const int64_t base = static_cast<int64_t>(food) + stored + findLevel(codes[8], 0);
    // Pollution above 100 turns this negative, and a product below zero is returned as 0.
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

// Adds the stored value, the immediate enchant, worn equipment and food, then multiplies by the
// percentages and truncates into 0 to 65535. A stored 50 with a weapon adding 10 and a boost of 20
// gives 60 * 1.2 = 72. An index out of range gives 0.
uint16_t cSpecCharacter::calcParameter(uint8_t index) const {
    if (index >= kParameterCount) return 0;
    const PARAMETER_CODES_T& codes = parameterCodes(index);
    // Some ten codes are asked for, of which a character usually wears few.
    const LevelLookup worn(mActiveEnchants);
    // The food bonus of each parameter: Strength 2, Vital 3, Magic 4, Luck 5, Eat none.
    static constexpr int8_t kFoodIndex[kParameterCount] = {2, 3, 4, -1, 5};
    int64_t amount = mParameters[index] + worn(codes.mImd, 0);
    for (const cDbItem* item : mEquipment) {
        // Equipment is read straight from the slots, so this part follows an equip at once, even
        // before updatePassiveEnchants has run.
        if (const int16_t* values = item ? equipParameters(item->getDatabase()) : nullptr)
            amount += values[index];
    }
    if (kFoodIndex[index] >= 0) amount += mFoodBonus[kFoodIndex[index]];

    float factor = (1.0f + static_cast<float>(worn(codes.mBoost, 0)) / 100.0f) *
                   (1.0f + static_cast<float>(worn(codes.mBoost2, 0)) / 100.0f) *
                   (1.0f + static_cast<float>(worn(codes.mBoost3, 0)) / 100.0f);
    // The shared boosts reach Strength and Vital here, Magic and Luck in the next branch; Eat gets
    // neither. A level of 0 or below is ignored, unlike in calcMax.
    if (index <= 1) {
        const int32_t level = worn(kBoostHpStrengthVital, 0);
        if (level > 0) factor *= 1.0f + static_cast<float>(level) / 100.0f;
    } else if (index == 2 || index == 4) {
        const int32_t level = worn(kBoostWpMagicLuck, 0);
        if (level > 0) factor *= 1.0f + static_cast<float>(level) / 100.0f;
    }
    factor *= 1.0f + static_cast<float>(worn(codes.mSeason[currentSeason()], 0)) / 100.0f;
    const sSpec* spec = sSpec::get();
    // Applies to every parameter: each harvest adds the level in thousandths, up to 1000 harvests.
    // Level 2 after 100 harvests gives a factor of 1.2; without a paddy the factor is 1.
    if (const int32_t inasaku = worn(kInasakuPower, 0)) {
        const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
        const uint16_t harvests = tanbo ? std::min<uint16_t>(tanbo->mHarvestCount, 1000) : 0;
        factor *= 1.0f + static_cast<float>(inasaku) / 1000.0f * static_cast<float>(harvests);
    }
    if (index == 0) {
        const int32_t level = worn(kFullHpPowerUp, 0);
        // mHp loses its fraction before the comparison, so 99.9 of 100 is not full. calcHpMax does
        // not use calcParameter, so the call cannot recurse.
        if (level != 0 && static_cast<int64_t>(mHp) >= static_cast<int64_t>(calcHpMax())) {
            factor *= 1.0f + static_cast<float>(level) / 100.0f;
        }
    }
    if (index == 4) {
        const int32_t money = worn(kLuckMoney, 0);
        // The share of 0 to 1 is stretched to -1 to 1, so little money costs Luck as much as
        // plenty adds: level 30 gives a factor from 0.7 to 1.3, and a share of 0.5 changes
        // nothing.
        if (money > 0) factor *= 1.0f + static_cast<float>(money) * 0.01f * (2.0f * luckMoneyShare() - 1.0f);
    }
    const float pollution = 1.0f - static_cast<float>(worn(codes.mPollution, 0)) / 100.0f;
    return static_cast<uint16_t>(
        truncNonNegative(pollution * factor * static_cast<float>(amount), UINT16_MAX));
}

// A percentage around 100. With a food bonus of 20 and pollution 25, 120 * 0.75 gives 90.
uint16_t cSpecCharacter::calcHungerRate() const {
    int32_t rate = 100 + mFoodBonus[6];
    const int32_t pollution = findLevel(kTanboPollutionHungry, 0);
    if (pollution > 0) {
        rate =
            static_cast<int32_t>(static_cast<float>(rate) * (1.0f - static_cast<float>(pollution) / 100.0f));
    }
    // Clamping first keeps a strongly negative bonus from wrapping to a large rate in the cast.
    return static_cast<uint16_t>(std::clamp(rate, 0, 65535));
}

// The gain of effective over stored Luck, as a percentage of the mean of stored Strength, Vital
// and Magic, plus the distance of stored Luck from that mean. With a mean of 30, stored Luck 40
// and effective 60, this is 66.7 + 10.
float cSpecCharacter::calcLuckScore() const {
    const float mean = static_cast<float>(mParameters[0] + mParameters[1] + mParameters[2]) / 3.0f;
    const float stored = mParameters[4];
    const float total = calcParameter(4);
    // A mean of zero (a damaged save) would divide by zero: that term counts as 0.
    const float first = mean < 1e-5f ? 0.0f : (total - stored) / mean * 100.0f;
    return first + (stored - mean);
}

// Worn overrides win over the weapon's own attribute. sel is the sub type to look at, which
// doubles as the weapon slot for the fallback; 255 accepts any sub type.
uint8_t cSpecCharacter::calcAttributeResist(uint8_t sel) const {
    int found = -1;
    for (int i = 0; i < 5; ++i) {
        for (const ACTIVE_ENCHANT_T& active : mActiveEnchants) {
            if (!active.mpEntry || active.mpEntry->mCode != kAttributeOw[i]) continue;
            if (sel != 255 && active.mSubType != sel) continue;
            // One override gives its own attribute, two different ones cancel to 4: Slash alone
            // returns 0, Slash with Stab returns 4.
            if (active.mLevel != 0) found = found < 0 ? i : 4;
            break;
        }
    }
    if (found >= 0) return static_cast<uint8_t>(found);
    // Only slots 0 and 1 hold weapons, so any other sel, 255 included, has no attribute to fall
    // back on. This also bounds the array access below.
    if (sel >= 2) return 4;
    const cDbItem* item = mEquipment[sel];
    const auto* weapon = item ? dynamic_cast<const cWeaponDatabase*>(item->getDatabase()) : nullptr;
    return weapon && weapon->mAttackAttribute < 5 ? weapon->mAttackAttribute : 4;
}

float cSpecCharacter::luckMoneyShare() const {
    // The money measured against the nutrient need of the next rice level: at or below half
    // of it the share is 0, at or above three times it 1.
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    const float level = tanbo ? tanbo->calcIneLevel() : 0.0f;
    // The need is looked up in tenths of a level: level 2.5 asks for 35, one full level further
    // on.
    const float tenths = std::max(0.0f, (level + 1.0f) * 10.0f);
    const int64_t need = static_cast<int64_t>(cSpecTanbo::getLevelNutorient(static_cast<uint32_t>(tenths)));
    const int64_t low = need / 2;
    const int64_t high = 3 * need;
    // A need of 0 makes both bounds 0, and the division below would have no range.
    if (high == low) return 0.0f;
    const float money = db ? static_cast<float>(db->mKohaku.load()) : 0.0f;
    // With a need of 1000 the bounds are 500 and 3000, so money of 1750 gives 0.5.
    return std::clamp((money - static_cast<float>(low)) / static_cast<float>(high - low), 0.0f, 1.0f);
}

// Builds the attack in stages whose order matters: percentage, flat amount and Mikage share come
// first, the Oni and Takebouki cases replace that result, and the Bokusatsu amount is added last.
// Returns 0 for an empty slot or one that is not a weapon slot.
uint16_t cSpecCharacter::calcWeaponAttack(uint8_t slot) const {
    if (slot > 1 || !mEquipment[slot]) return 0;
    const cDbItem* item = mEquipment[slot];
    const auto* weapon = dynamic_cast<const cWeaponDatabase*>(item->getDatabase());
    const uint32_t code = itemCode(item);
    const uint8_t flags = weapon ? weapon->mFlags : 0;
    const bool plus = (flags & cWeaponDatabase::FLAG_PLUS) != 0;
    const float base = weapon ? static_cast<float>(weapon->mAttack) : 0.0f;
    float attack = base;
    // The slot is passed as the sub type, so each weapon uses only the attack enchants recorded
    // for its own slot.
    if (const int32_t boost = findLevel(kWeaponAttack, slot))
        attack += static_cast<float>(boost) / 100.0f * attack;
    attack += static_cast<float>(findLevel(kWeaponAttackImd, slot));
    if (isOneOf(code, kMikageWeapons, 4)) {
        const int32_t mikage = getEnchantLevel(kWeaponAttackMikage);
        // Taken from the table attack, not from the boosted one. With base 100, boost 20, flat 5
        // and Mikage 10, the attack goes 100, 120, 125, 135.
        if (mikage > 0) attack += static_cast<float>(mikage) / 100.0f * base;
    }
    const GAME_PARAM_EQUIP_T& limits = getGameParam().mEquip;
    if ((flags & cWeaponDatabase::FLAG_ONI) && getEnchantLevel(kWeaponAttackOni) != 0) {
        const float limit = plus ? limits.mOni2_AttackLimit : limits.mOni_AttackLimit;
        // Magic under a cap replaces everything computed so far, and slot 0 is halved after the
        // cap: Magic 400 under a limit of 300 gives 300, or 150 in slot 0.
        attack = std::min(limit, static_cast<float>(calcParameter(2)));
        if (slot == 0) attack *= 0.5f;
    }
    if (isOneOf(code, kTakeboukiWeapons, 2)) {
        if (const int32_t takebouki = getEnchantLevel(kWeaponAttackTakebouki)) {
            const float limit = plus ? limits.mTakebouki2_AttackLimit : limits.mTakebouki_AttackLimit;
            // Here the level is the percentage of Magic that becomes the attack: level 150 with
            // Magic 200 gives 300 before the cap.
            attack =
                std::min(limit, static_cast<float>(calcParameter(2)) * static_cast<float>(takebouki) * 0.01f);
        }
    }
    // Each full step of destroyed enemies adds 1 up to the limit: 57 with a step of 10 adds 5.
    if (getEnchantLevel(kWeaponAttackBokusatsu) != 0) {
        const int32_t step = plus ? limits.mBokusatsu2_UpgradeStep : limits.mBokusatsu_UpgradeStep;
        const int32_t limit = plus ? limits.mBokusatsu2_PlusAttackLimit : limits.mBokusatsu_PlusAttackLimit;
        const auto* worn = dynamic_cast<const cWeapon*>(item);
        // A step of 0 would divide by zero: it adds nothing.
        if (step != 0 && worn) attack += static_cast<float>(std::min(limit, worn->mEnemyDestroy / step));
    }
    // Adding a half before the cast rounds to the nearest whole number; the clamp keeps the cast
    // in range.
    return static_cast<uint16_t>(std::clamp(attack + 0.5f, 0.0f, 65535.0f));
}

uint16_t cSpecCharacter::calcAttack(uint8_t kind, uint8_t choice) const {
    // Choice 0 or 1 names one weapon slot; any other value takes the mean of both, rounded down,
    // so 101 and 50 give 75.
    const uint32_t weapon =
        choice <= 1 ? calcWeaponAttack(choice) : (uint32_t{calcWeaponAttack(0)} + calcWeaponAttack(1)) >> 1;
    // Kind 3 starts from Magic, every other kind from Strength. ShintoPower forces Magic and
    // MuscleMagic forces Strength; with both worn they cancel and the kind decides.
    uint8_t parameter = kind == 3 ? 2 : 0;
    const bool shinto = getEnchantLevel(kShintoPower) != 0;
    const bool muscle = getEnchantLevel(kMuscleMagic) != 0;
    if (shinto && !muscle) parameter = 2;
    if (muscle && !shinto) parameter = 0;
    // Both terms can reach 65535, so the sum is made in 32 bits and capped before narrowing.
    return static_cast<uint16_t>(std::min<uint32_t>(65535, weapon + calcParameter(parameter)));
}

// Tells only whether the level is nonzero, not its size; an index past the eight names is false.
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
    // Putting in the item that is already there does nothing at all, so even with refresh set no
    // recomputation follows.
    if (slot >= kEquipSlotCount || mEquipment[slot] == item) return;
    if (mEquipment[slot]) {
        // The callback runs before clear and while the slot still holds the old item, so it sees
        // the state being left. The incoming item is the reverse: slot and owner are set before
        // its callback.
        if (mUnequipCallback) mUnequipCallback(slot, mEquipment[slot]);
        mEquipment[slot]->clear();
        mEquipment[slot] = nullptr;
    }
    mEquipment[slot] = item;
    if (item) {
        item->setOwner(this);
        if (mEquipCallback) mEquipCallback(slot, item);
    }
    // A caller changing several slots can pass false and then has to call updatePassiveEnchants
    // once itself.
    if (refresh) updatePassiveEnchants();
}

void cSpecCharacter::unequipItem(uint8_t slot, bool refresh) {
    if (slot >= kEquipSlotCount) return;
    if (mEquipment[slot]) {
        if (mUnequipCallback) mUnequipCallback(slot, mEquipment[slot]);
        mEquipment[slot]->clear();
        mEquipment[slot] = nullptr;
    }
    // Runs even if the slot was already empty, unlike the early return in equipItem.
    if (refresh) updatePassiveEnchants();
}

void cSpecCharacter::setSkillSlot(uint8_t slot, cSkillAttack* skill) {
    if (slot >= kSkillSlotCount || mSkillAttacks[slot] == skill) return;
    cSkillAttack* old = mSkillAttacks[slot];
    // Stored before the search below, so the search sees the final slots and clears the old skill
    // only if none of them holds it any more.
    mSkillAttacks[slot] = skill;
    // A skill moved to another slot (a save applied slot by slot does so) stays attached.
    if (old && std::find(mSkillAttacks.begin(), mSkillAttacks.end(), old) == mSkillAttacks.end())
        old->clear();
    if (skill) skill->setOwner(this);
}

// Drops each reference the character has to an item about to go. It must be called while the item
// is still alive, as the callback and clear use it, and the item must not be null.
void cSpecCharacter::releaseDeletedItem(cDbItem* item) {
    for (uint8_t slot = 0; slot < kEquipSlotCount; ++slot) {
        if (mEquipment[slot] != item) continue;
        if (mUnequipCallback) mUnequipCallback(slot, item);
        mEquipment[slot] = nullptr;
    }
    for (cSkillAttack*& skill : mSkillAttacks) {
        if (skill == item) skill = nullptr;
    }
    item->clear();
    // The item's enchants stay in the active list until this rebuild.
    updatePassiveEnchants();
}

// Records fuse only if code, sub type and source all agree. The source has to stay apart because
// buildActiveEnchants later scales each record by the factor of its slot.
void cSpecCharacter::mergeEnchant(std::vector<ENCHANT_VALUE_T>& list, const ENCHANT_VALUE_T& record) {
    for (ENCHANT_VALUE_T& held : list) {
        if (held.mCode == record.mCode && held.mSubType == record.mSubType &&
            held.mSource == record.mSource) {
            // Powers add up to the ceiling of the 8-bit field; without the cap 200 + 100 would
            // wrap to 44.
            held.mPower = static_cast<uint8_t>(std::min(255, held.mPower + record.mPower));
            held.mImmediateValue = static_cast<int32_t>(static_cast<uint32_t>(held.mImmediateValue) +
                                                        static_cast<uint32_t>(record.mImmediateValue));
            return;
        }
    }
    list.push_back(record);
}

// Lists the enchants of all worn equipment, with the slot number as source, followed by the
// character's passive ones. Food is left out; updatePassiveEnchants merges it in.
std::vector<ENCHANT_VALUE_T> cSpecCharacter::collectEnchants() const {
    std::vector<ENCHANT_VALUE_T> list;
    for (uint8_t source = 0; source < kEquipSlotCount; ++source) {
        // The cast of an empty slot gives null as well, so this covers both no item and an item
        // without enchant slots.
        auto* equip = dynamic_cast<iEquip*>(mEquipment[source]);
        if (!equip) continue;
        for (iItemDataEnchantDynamic& own : equip->mSlots) {
            // A slot holding a shikon takes the shikon's enchant and level.
            const iItemDataEnchantDynamic& slot = own.getSource();
            if (slot.mLevel == iItemDataEnchantDynamic::kLocked || slot.mKind == 0 ||
                slot.mKind == iItemDataEnchantDynamic::kNone) {
                continue;
            }
            const cEnchantDatabase* entry = findEnchant(slot.mKind);
            const iItemDataEnchantDynamic::LEVEL_T* level = slot.getLevel(slot.mLevel);
            if (!entry || slot.mLevels.empty()) continue;
            ENCHANT_VALUE_T record;
            record.mCode = entry->mCode;
            // The weight selects the level's value: its base-2 logarithm is the value index.
            const uint8_t valueIndex = slot.getValueIndex();
            // Weights are powers of two that levelValue turns back into the index: index 3 becomes
            // 8, then 3 again. From 8 on, the weight does not fit the byte and 255 stands in,
            // which reads back as 7.
            record.mPower = valueIndex >= 8 ? 255 : static_cast<uint8_t>(std::min(255, 1 << valueIndex));
            if ((entry->mEnchantFlags & cEnchantDatabase::FLAG_INDEXED_VALUES) && level) {
                record.mImmediateValue = level->mItemParameter;
            }
            record.mSource = source;
            // An own-slot enchant keeps its slot as sub type, so the same enchant in two slots
            // stays two levels. All others share sub type 0 and are summed later.
            record.mSubType = (entry->mEnchantFlags & cEnchantDatabase::FLAG_OWN_SLOT) ? source : 0;
            mergeEnchant(list, record);
        }
    }
    for (const PASSIVE_ENCHANT_T& passive : mPassiveEnchants) mergeEnchant(list, passive.mEnchant);
    return list;
}

// Works in two passes: the first multiplies up the boost factors, the second scales and sums the
// other records. One pass would not do, since a boost may stand after the records it affects.
std::vector<ACTIVE_ENCHANT_T> cSpecCharacter::buildActiveEnchants(
    std::vector<ENCHANT_VALUE_T> records) const {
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
                // Boosts of one slot multiply: 20 and 10 give 1.2 * 1.1 = 1.32.
                slotFactor[s] *= static_cast<float>(value) * 0.01f + 1.0f;
                boost = true;
            }
        }
        if (record.mCode == kEnchantBoostMikage) {
            mikageFactor *= static_cast<float>(value) * 0.01f + 1.0f;
            boost = true;
        }
        // Boosts are used up here and never enter the active list, so findLevel gives 0 for their
        // codes.
        if (!boost) rest.emplace_back(record, entry);
    }
    std::vector<ACTIVE_ENCHANT_T> active;
    for (const auto& [record, entry] : rest) {
        int32_t value = levelValue(*entry, record);
        // Only a source that names an equipment slot is scaled; this check also bounds the index
        // into slotFactor.
        if (record.mSource < kEquipSlotCount) {
            // The half rounds positive values to the nearest: 7 * 1.2 = 8.4 gives 8, and 5 * 1.5 =
            // 7.5 gives 8.
            value = static_cast<int32_t>(
                std::trunc(static_cast<float>(value) * slotFactor[record.mSource] + 0.5f));
        }
        // The Mikage factor needs Mikage_1H in slot 0 or Mikage_2H in slot 1 and touches only that
        // slot's records. It works on the value already scaled and rounded above.
        if (std::fabs(mikageFactor - 1.0f) >= 0.00001f &&
            ((record.mSource == 0 && itemCode(mEquipment[0]) == kMikage1H) ||
             (record.mSource == 1 && itemCode(mEquipment[1]) == kMikage2H))) {
            value = static_cast<int32_t>(std::trunc(static_cast<float>(value) * mikageFactor + 0.5f));
        }
        bool merged = false;
        // Now the source no longer matters: the same entry and sub type from different slots add
        // up to one level, which findLevel relies on.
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
    // Maps a food value to the parameter it grows with: 2 Strength, 3 Vital, 4 Magic, 5 Luck, 6
    // Eat. The first two places are fillers, as values 0 and 1 use the stored HP and WP maxima.
    static constexpr uint8_t kBaseParameter[kFoodValueCount] = {0, 0, 0, 1, 2, 4, 3};
    const float eatPlus = 1.0f + static_cast<float>(levelInList(active, kEatPlus)) / 100.0f;
    const bool quick = levelInList(active, kQuickDigest) != 0;
    std::array<int16_t, kFoodValueCount> bonus{};
    for (uint8_t i = 0; i < kFoodValueCount; ++i) {
        const int16_t a = values[i];
        // The bonus is the food value as a percentage of the base, scaled by stored Eat as a
        // percentage. Value 50 on a base of 200 gives 150 at Eat 150, but 40 at Eat 40.
        float h = static_cast<float>(a) * 0.01f * (static_cast<float>(mParameters[3]) * 0.01f) * eatPlus;
        if (quick) h *= 1.5f;
        const float base = i == 0   ? static_cast<float>(mHpMax)
                           : i == 1 ? static_cast<float>(mWpMax)
                                    : static_cast<float>(mParameters[kBaseParameter[i]]);
        const float scaled = std::clamp(std::round(base * h), -32768.0f, 32767.0f);
        // The plain food value is the floor: in the second case above, 50 is kept instead of 40.
        bonus[i] = std::max<int16_t>(a, static_cast<int16_t>(scaled));
    }
    return bonus;
}

// Has to run after any change to equipment, passive enchants, food or the stored values behind the
// food bonus, since mActiveEnchants and mFoodBonus are only caches of them.
void cSpecCharacter::updatePassiveEnchants() {
    std::vector<ENCHANT_VALUE_T> records = collectEnchants();
    sSpec* spec = sSpec::get();
    const cSpecFood* food = spec ? spec->getFood() : nullptr;
    std::array<int16_t, kFoodValueCount> values = {};
    if (food) {
        for (const ENCHANT_VALUE_T& buff : food->mBuff.mEnchants) {
            if (!findEnchant(buff.mCode)) continue;
            // Food records get a source of their own, so they do not fuse with a slot's record of
            // the same code before the slot factors are applied.
            mergeEnchant(records, {buff.mCode, buff.mPower, 0, kFoodSource, 0});
        }
        for (uint8_t i = 0; i < kFoodValueCount; ++i) {
            // The multiplier is a percentage on top of 100: an add of 40 with a multiplier of 25
            // gives 50.
            const float scaled = static_cast<float>(food->mBuff.mValueMuls[i] + 100) * 0.01f *
                                 static_cast<float>(food->mBuff.mValueAdds[i]);
            values[i] = static_cast<int16_t>(std::clamp(std::trunc(scaled), -32768.0f, 32767.0f));
        }
    }
    // The order is fixed: the food bonus reads EatPlus and QuickDigest from the new list, and the
    // HP maximum below reads both list and bonus.
    mActiveEnchants = buildActiveEnchants(std::move(records));
    mFoodBonus = calcFoodBonus(values, mActiveEnchants);
    const float hpMax = static_cast<float>(calcHpMax());
    // HP is only ever lowered here; a higher maximum does not heal.
    if (mHp > hpMax) mHp = hpMax;
    // Sent last, so that whoever handles the message sees the finished values.
    if (cSpecEvent* event = spec ? spec->getEvent() : nullptr)
        event->dispatchMessage(cRTTicketPlayerEnchant::cMessage());
}

void cSpecCharacter::refreshLanternHud(int32_t groupId) const {
    static const uint32_t kOil = Vx::hashString("Seasoning_Abura");
    iSpecWorld& world = sSpec::getWorld();
    const uint32_t color = (mFlags & FLAG_ILLUMINATE) ? 0xFFFFFFFFu : 0xFF808080u;
    world.setHudText(groupId, "Aburadama_Icon", nullptr, color);
    world.setHudText(groupId, "Abura_Icon", nullptr, color);
    // Fuel runs 0 to 1; a damaged value must not reach an integer conversion.
    const float fuel =
        std::isfinite(mLanternFuel) ? std::clamp(std::trunc(mLanternFuel * 100.0f), -1e9f, 1e9f) : 0.0f;
    // The fraction is already cut off: a fuel of 0.756 shows as 75%.
    const std::string fuelText = std::to_string(static_cast<int32_t>(fuel)) + "%";
    world.setHudText(groupId, "Illuminate_Fuel", fuelText.c_str(), color);
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    const uint32_t oil = db ? db->getItemCount(db->getDatabase(1, kOil, true)) : 0;
    world.setHudText(groupId, "Abura_Count", std::to_string(oil).c_str(), color);
}

// Offers the message to the next level's unlock conditions of each enchant slot on worn equipment.
// A slot filled by another item passes it on to that item's enchant, so the experience is counted
// there.
void cSpecCharacter::sendEnchantUnlockXp(const iEnchantUnlockXpMessage& message) {
    const uint8_t type = message.getType();
    cSpecLock lock;
    for (cDbItem* item : mEquipment) {
        iEquip* equip = item ? item->asEquip() : nullptr;
        if (!equip) continue;
        for (cItemDataEnchantReceive& own : equip->mSlots) {
            // Only a slot holding a shikon has another source to look up.
            iItemDataEnchantDynamic& slot = own.mhSendItem == cDbItem::kNoHandle
                                                ? static_cast<iItemDataEnchantDynamic&>(own)
                                                : own.getSource();
            // The conditions of the level after the current one (a locked slot's first).
            const size_t next = static_cast<uint8_t>(slot.mLevel + 1);
            // A slot at its last level has nothing left to unlock: with three levels, level 2 asks
            // for index 3 and is skipped.
            if (next >= slot.mLevels.size()) continue;
            const iItemDataEnchantDynamic::LEVEL_T& level = slot.mLevels[next];
            // The mask has one bit for each message type, so type 3 tests the value 8. It lets a
            // level without matching conditions be skipped unscanned.
            if (type >= 8 || !(level.mMessageMask & (1u << type))) continue;
            for (const iEnchantUnlock* unlock : level.mUnlocks) {
                // Only experience conditions with a value count, and only positions 0-3 have
                // progress counters.
                if (unlock->mCountsMessage != type || unlock->mIndex >= 4) continue;
                // The cast is unchecked and rests on the mCountsMessage test above; a condition of
                // another class must never report a matching type.
                static_cast<const cEnchantUnlockXp*>(unlock)->mpValue->apply(*unlock, slot, message);
            }
        }
    }
}

void ENCHANT_VALUE_T::mergeList(std::vector<ENCHANT_VALUE_T>& destination,
                                const std::vector<ENCHANT_VALUE_T>& source) {
    if (destination.empty()) {
        // An empty destination takes the source as it is, so duplicates within the source are not
        // merged on this path.
        destination = source;
    } else {
        for (const ENCHANT_VALUE_T& record : source) cSpecCharacter::mergeEnchant(destination, record);
    }
    // Item order of the records' Enchant entries; unknown codes after all others.
    auto key = [](const ENCHANT_VALUE_T& record) -> uint64_t {
        const cEnchantDatabase* entry = findEnchant(record.mCode);
        return entry ? entry->getOrderKey() : (uint64_t{1} << 32);
    };
    // The stable sort keeps records with equal keys, all unknown codes among them, in the order
    // they were merged.
    std::stable_sort(destination.begin(), destination.end(),
                     [&](const ENCHANT_VALUE_T& a, const ENCHANT_VALUE_T& b) { return key(a) < key(b); });
}

// Writes only the members; the enclosing braces are up to the caller. The code goes out as its
// text, and an unknown one as an empty text that readJson turns into 0.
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
    // A member of the wrong type is only logged here. The isValue tests below then skip it, so the
    // field keeps the value it had, as it does when the member is absent.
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
        // Only a code the enchant database knows is kept; a missing or empty one is 0.
        std::string code;
        Vx::jsonGetString(code, object, "Code");
        sSpec* spec = sSpec::get();
        cSpecDb* db = spec ? spec->getDb() : nullptr;
        const iDatabase* entry = db && !code.empty() ? db->getDatabase(5, code) : nullptr;
        mCode = entry ? entry->mCode : 0;
    }
    uint32_t narrow = 0;
    // Read through a 32-bit temporary and cut to the low byte, as are the two fields below: 300 is
    // stored as 44.
    if (isValue("mPower") && Vx::jsonGetU32(narrow, object, "mPower")) mPower = static_cast<uint8_t>(narrow);
    if (isValue("mImmediateValue")) Vx::jsonGetS32(mImmediateValue, object, "mImmediateValue");
    if (isValue("mSource") && Vx::jsonGetU32(narrow, object, "mSource"))
        mSource = static_cast<uint8_t>(narrow);
    if (isValue("mSubType") && Vx::jsonGetU32(narrow, object, "mSubType"))
        mSubType = static_cast<uint8_t>(narrow);
}
