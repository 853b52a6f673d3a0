/*
 * Times the derived values of one character (two maxima, five parameters, attack, luck score) with
 * forty enchants to search. CharacterData fills a real sSpec once, and the first run asks its
 * cSpecCharacter for the values. Plain holds the same enchants and weapons as flat records, hashes
 * its codes in the constructor and works the values out with its own formulas. The enchant names
 * come from shared constants, but levels and weapon numbers are written out on both sides, so a
 * change to them has to be made twice.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "file/sFile.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "items/iEquip.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {

// Thirty-four enchants the derived values do not ask for, then six they do, so every
// lookup walks most of the forty active enchants.
const char* const kAsked[] = {"HpBoost", "WpBoost", "StrengthBoost", "LuckBoost", "MagicBoostImd",
                              "Boost_HpStrengthVital"};
constexpr int kFillers = 34;

// The heroine with forty active enchants and two weapons, one in each weapon slot.
class CharacterData {
public:
    CharacterData() {
        mPool = std::make_unique<Vx::cRandomPool>(1, 7);
        mFile = std::make_unique<Vx::sFile>(1);
        mSpec = std::make_unique<sSpec>();
        cSpecDb& db = *mSpec->getDb();
        cSpecCharacter& heroine = *mSpec->getCharacter();
        std::vector<std::string> names;
        for (int i = 0; i < kFillers; ++i) names.push_back("Filler" + std::to_string(i));
        for (const char* name : kAsked) names.push_back(name);
        for (const std::string& name : names) {
            auto entry = std::make_unique<cEnchantDatabase>(name, 0);
            entry->setLevelValues({5});
            db.registDatabase(std::move(entry));
            PASSIVE_ENCHANT_T passive;
            passive.mEnchant = {Vx::hashString(name), 1, 0, 5, 0};
            heroine.mPassiveEnchants.push_back(passive);
        }
        const char* weapons[2] = {"Sword_1H", "Spear_2H"};
        for (uint8_t slot = 0; slot < 2; ++slot) {
            auto entry = std::make_unique<cWeaponDatabase>(weapons[slot], 0);
            // Attack 60 in slot 0 and 90 in slot 1, with 4 as the first parameter of both: the
            // same numbers as Plain::mWeapons.
            entry->mAttack = static_cast<uint16_t>(60 + slot * 30);
            entry->mParameters[0] = 4;
            cDbItem* weapon =
                db.insertItem(std::make_unique<cWeapon>(db.registDatabase(std::move(entry)), slot + 1u));
            heroine.equipItem(slot, weapon, false);
        }
        heroine.updatePassiveEnchants();
    }
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<Vx::sFile> mFile;
    std::unique_ptr<sSpec> mSpec;
};

CharacterData& data() {
    // Built on the first call, which the run makes before its timed loop, and kept until the
    // program ends.
    static CharacterData instance;
    return instance;
}

void BM_CharacterDerivedValues(benchmark::State& state) {
    const cSpecCharacter& heroine = *data().mSpec->getCharacter();
    for (auto _ : state) {
        uint64_t sum = heroine.calcHpMax() + heroine.calcWpMax();
        for (uint8_t i = 0; i < 5; ++i) sum += heroine.calcParameter(i);
        sum += heroine.calcAttack(0, 2);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(heroine.calcLuckScore());
    }
}
BENCHMARK(BM_CharacterDerivedValues);

// The same formulas over a plain (code, sub type, level) array, every code hashed
// beforehand, the weapons as two plain records.
struct PLAIN_T {
    uint32_t mCode;
    uint8_t mSubType;
    int32_t mLevel;
};

struct PLAIN_WEAPON_T {
    uint16_t mAttack;
    int16_t mStrength;
};

class Plain {
public:
    Plain() {
        // Fillers go first, so a search for an asked code passes 34 records before it, and one for
        // an absent code walks all 40.
        for (int i = 0; i < kFillers; ++i) mList.push_back({Vx::hashString("Filler" + std::to_string(i)), 0, 5});
        for (const char* name : kAsked) mList.push_back({Vx::hashString(name), 0, 5});
        const char* prefixes[2] = {"Hp", "Wp"};
        const char* shared[2] = {"Boost_HpStrengthVital", "Boost_WpMagicLuck"};
        for (int m = 0; m < 2; ++m) {
            const std::string p = prefixes[m];
            // max() reads these by index: 0 to 4 are percent factors, 5 is added to the stored
            // value and 6 is a percentage taken off. The parameter codes below have an order of
            // their own: 0 added flat, 1 to 4 factors, 5 taken off.
            mMax[m] = {hash(p + "Boost"), hash(p + "Boost_1"), hash(p + "Boost_2"), hash(shared[m]),
                       hash(p + "Boost_Spring"), hash(p + "BoostImd"), hash("TanboPollution_" + p)};
        }
        const char* parameters[5] = {"Strength", "Vital", "Magic", "Eat", "Luck"};
        for (int i = 0; i < 5; ++i) {
            const std::string p = parameters[i];
            mParameter[i] = {hash(p + "BoostImd"), hash(p + "Boost"), hash(p + "Boost_2"), hash(p + "Boost_3"),
                             hash(p + "Boost_Spring"), hash("TanboPollution_" + p)};
        }
        mShared[0] = hash("Boost_HpStrengthVital");
        mShared[1] = hash("Boost_WpMagicLuck");
        mInasaku = hash("InasakuPower");
        mFullHp = hash("FullHpPowerUp");
        mLuckMoney = hash("LuckMoney");
        mWeaponAttack = hash("WeaponAttack");
        mWeaponAttackImd = hash("WeaponAttackImd");
        mBokusatsu = hash("WeaponAttack_Bokusatsu");
        mShinto = hash("ShintoPower");
        mMuscle = hash("MuscleMagic");
    }

    static uint32_t hash(const std::string& text) { return Vx::hashString(text); }
    // The first match wins. An absent code gives 0, which boost() turns into a neutral factor of
    // 1.
    int32_t level(uint32_t code, uint8_t subType = 0) const {
        for (const PLAIN_T& e : mList) {
            if (e.mCode == code && e.mSubType == subType) return e.mLevel;
        }
        return 0;
    }
    static float boost(int32_t level) { return 1.0f + static_cast<float>(level) / 100.0f; }
    static uint32_t truncated(float value, uint32_t limit) {
        // Written as a negation so that NaN ends up as 0 too. The limit is tested before the cast
        // because casting a float that does not fit is undefined; UINT32_MAX rounds up to 2^32 as
        // a float, so nothing too large slips past.
        if (!(value > 0.0f)) return 0;
        return value >= static_cast<float>(limit) ? limit : static_cast<uint32_t>(value);
    }

    // With the data here, max(0, 100) finds HpBoost and Boost_HpStrengthVital at 5: 1.05 * 1.05 *
    // 100 = 110.25, cut to 110. max(1, 50) finds WpBoost alone: 52.5, cut to 52.
    uint32_t max(int m, uint32_t stored) const {
        const auto& c = mMax[m];
        const float factor = boost(level(c[0])) * boost(level(c[1])) * boost(level(c[2])) * boost(level(c[3])) *
                             boost(level(c[4]));
        const float base = static_cast<float>(stored + level(c[5]));
        return truncated((1.0f - static_cast<float>(level(c[6])) / 100.0f) * factor * base, UINT32_MAX);
    }
    // Parameter 0: 15 plus 4 from either weapon is 23, times 1.05 for StrengthBoost and 1.05 for
    // the shared enchant, 25.36, cut to 25. Parameter 2 gets 5 from MagicBoostImd before the
    // factors, so 15 + 5 = 20.
    uint16_t parameter(int i) const {
        const auto& c = mParameter[i];
        int64_t amount = 15 + level(c[0]);
        for (const PLAIN_WEAPON_T& w : mWeapons) amount += w.mStrength * (i == 0);
        float factor = boost(level(c[1])) * boost(level(c[2])) * boost(level(c[3]));
        if (i <= 1 || i == 2 || i == 4) {
            const int32_t shared = level(mShared[i <= 1 ? 0 : 1]);
            if (shared > 0) factor *= boost(shared);
        }
        factor *= boost(level(c[4]));
        // Counted in thousandths, unlike the percent levels around it.
        if (const int32_t inasaku = level(mInasaku)) factor *= 1.0f + static_cast<float>(inasaku) / 1000.0f;
        if (i == 0 && level(mFullHp) != 0 && max(0, 100) <= 100) factor *= 1.0f;
        if (i == 4 && level(mLuckMoney) > 0) factor *= 1.0f;
        return static_cast<uint16_t>(
            truncated((1.0f - static_cast<float>(level(c[5])) / 100.0f) * factor * static_cast<float>(amount), 65535));
    }
    uint16_t weaponAttack(uint8_t slot) const {
        const float base = mWeapons[slot].mAttack;
        float attack = base;
        // The slot doubles as the sub type, so an enchant can count for one weapon alone. The 0.5
        // added at the end rounds to nearest, where the other values are cut.
        if (const int32_t w = level(mWeaponAttack, slot)) attack += static_cast<float>(w) / 100.0f * attack;
        attack += static_cast<float>(level(mWeaponAttackImd, slot));
        if (level(mBokusatsu) != 0) attack += 1.0f;
        return static_cast<uint16_t>(std::clamp(attack + 0.5f, 0.0f, 65535.0f));
    }
    uint16_t attack() const {
        // Average of both weapons: (60 + 90) / 2 = 75. Neither of the two enchants asked for below
        // is in the list, so parameter 0 is added: 75 + 25 = 100.
        const uint32_t weapon = (uint32_t{weaponAttack(0)} + weaponAttack(1)) >> 1;
        const bool shinto = level(mShinto) != 0;
        const bool muscle = level(mMuscle) != 0;
        const int index = shinto && !muscle ? 2 : 0;
        return static_cast<uint16_t>(std::min<uint32_t>(65535, weapon + parameter(index)));
    }
    // 15 is the base a parameter starts from, so the score is the percentage above or below it.
    // LuckBoost makes 15.75, cut to 15, which scores 0.
    float luckScore() const {
        const float mean = 15.0f;
        return (static_cast<float>(parameter(4)) - 15.0f) / mean * 100.0f;
    }

    std::vector<PLAIN_T> mList;
    std::array<std::array<uint32_t, 7>, 2> mMax{};
    std::array<std::array<uint32_t, 6>, 5> mParameter{};
    std::array<PLAIN_WEAPON_T, 2> mWeapons = {{{60, 4}, {90, 4}}};
    uint32_t mShared[2] = {};
    uint32_t mInasaku = 0, mFullHp = 0, mLuckMoney = 0, mWeaponAttack = 0, mWeaponAttackImd = 0, mBokusatsu = 0;
    uint32_t mShinto = 0, mMuscle = 0;
};

void BM_CharacterDerivedValues_Baseline(benchmark::State& state) {
    const Plain plain;
    for (auto _ : state) {
        // The stored maxima are passed in by hand. The sum comes to 162 for the maxima, 90 for the
        // parameters and 100 for the attack, 352 in all.
        uint64_t sum = plain.max(0, 100) + plain.max(1, 50);
        for (int i = 0; i < 5; ++i) sum += plain.parameter(i);
        sum += plain.attack();
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(plain.luckScore());
    }
}
BENCHMARK(BM_CharacterDerivedValues_Baseline);

}  // namespace
