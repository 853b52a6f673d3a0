/*
 * Times two combat paths, finding what an attack hits and working out the damage of a hit, each
 * against a baseline that does similar work on plain values. HitField sets up real characters and
 * resolves their attacks, and PlainHitField repeats its layout in flat arrays. DamageWorld asks an
 * attacker for damage 10000 times per iteration, while the baseline goes through plainDamage,
 * which calls plainCriticalRate and plainLevel. Both product benchmarks create the task system
 * before their world, so it is also destroyed after it.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "character/cChrAbility.h"
#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/cCollisionSphere.h"
#include "combat/cAttack.h"
#include "combat/iAttacker.h"
#include "flow/GameParameters.h"
#include "items/cEnchantDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandom.h"
#include "system/sTask.h"

namespace {

constexpr int kCharacters = 200;
constexpr int kAttackers = 10;
constexpr int kVolumes = 3;
constexpr float kField = 6000.0f;
constexpr float kVolumeRadius = 20.0f;
constexpr float kAttackRadius = 15.0f;

struct BenchFighter : tCharacter {};

// Lays the characters out on a grid of 15 columns, 400 apart both ways: index 17 is column 2, row
// 1, at (800, 0, 400).
Vx::Vec3 placeOf(int i) {
    constexpr int kColumns = 15;
    const float step = kField / kColumns;
    return {static_cast<float>(i % kColumns) * step, 0.0f, static_cast<float>(i / kColumns) * step};
}

// 200 characters spread over the field in the three teams, three hurt spheres each, and ten
// of them attacking with three spheres placed just out of reach of everybody (no hit lands).
class HitField {
public:
    HitField() {
        mCharacters = std::make_unique<sCharacter>();
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<BenchFighter>();
            c->mId = static_cast<uint32_t>(i + 1);
            // Well above the age of 2 up to which the plain version skips a target.
            c->mAge = 100.0f;
            const Vx::Vec3 at = placeOf(i);
            c->setPosition(at);
            c->mCenter = at;
            c->mModelRadius = 60.0f;
            for (int v = 0; v < kVolumes; ++v)
                c->mHitList.push_back(std::make_unique<cChrCollisionSphere>(
                    Vx::cAttachment(at + Vx::Vec3(0.0f, 40.0f * static_cast<float>(v), 0.0f)),
                    kVolumeRadius));
            // The team gets a raw pointer. It stays good after the move below, since moving a
            // unique_ptr leaves the object where it is.
            mCharacters->getTeam(static_cast<size_t>(i % 3)).add(c.get());
            mOwned.push_back(std::move(c));
        }
        for (int a = 0; a < kAttackers; ++a) {
            // Steps of 17 give ten different characters, 0, 17, 34 up to 153, whose teams 0, 2, 1
            // take turns.
            tCharacter& c = *mOwned[static_cast<size_t>(a * 17 % kCharacters)];
            c.mAttack->start(&mBlock, 0, 0.0f);
            // Between this character and the next column: near enough for the reach test of
            // some, too far for any volume.
            for (int v = 0; v < kVolumes; ++v)
                c.mAttack->addCollisionSphere(
                    Vx::cAttachment(c.getPosition() + Vx::Vec3(200.0f, 40.0f * static_cast<float>(v), 0.0f)),
                    kAttackRadius);
            c.mAttack->update(0.0f);
            mAttacking.push_back(&c);
        }
    }
    ~HitField() {
        for (size_t t = 0; t < sCharacter::kTeamCount; ++t) {
            for (tCharacter* c : mCharacters->getTeam(t).getMembers()) mCharacters->getTeam(t).erase(c);
        }
    }
    void frame() {
        for (tCharacter* c : mAttacking) c->resolveAttackHits();
    }

private:
    // Members are destroyed in reverse order, so the characters in mOwned go before mBlock, which
    // their attacks were started with, and before mCharacters.
    std::unique_ptr<sCharacter> mCharacters;
    cAttackData mBlock;
    std::vector<std::unique_ptr<tCharacter>> mOwned;
    std::vector<tCharacter*> mAttacking;
};

// The same broad and narrow tests over plain structs: bounding sphere, the hit-rule words
// (precomputed), the reach reject and the sphere tests.
struct PLAIN_TARGET_T {
    // Zero in the words and in mAbility means that no exclusion mask in frame() matches.
    uint32_t mWords[5] = {};
    uint32_t mAbility = 0;
    float mAge = 100.0f;
    uint8_t mTeam = 0;
    Vx::Vec3 mCenter;
    float mRadius = 60.0f;
    Vx::cCollisionSphere mVolumes[kVolumes];
};

struct PLAIN_ATTACK_T {
    uint8_t mTeam = 0;
    Vx::cCollisionSphere mVolumes[kVolumes];
};

class PlainHitField {
public:
    PlainHitField() : mTargets(kCharacters) {
        for (int i = 0; i < kCharacters; ++i) {
            PLAIN_TARGET_T& t = mTargets[static_cast<size_t>(i)];
            t.mCenter = placeOf(i);
            t.mTeam = static_cast<uint8_t>(i % 3);
            for (int v = 0; v < kVolumes; ++v) {
                t.mVolumes[v].mAttachment =
                    Vx::cAttachment(t.mCenter + Vx::Vec3(0.0f, 40.0f * static_cast<float>(v), 0.0f));
                t.mVolumes[v].mRadius = kVolumeRadius;
                // Both flags are set by hand, as these spheres are filled in directly and not
                // through an attack or a character.
                t.mVolumes[v].mbEnabled = t.mVolumes[v].mbActive = true;
            }
        }
        for (int a = 0; a < kAttackers; ++a) {
            // The same picks, teams and offsets as in HitField; change the two layouts together or
            // the ratio of the timings loses its meaning.
            const int i = a * 17 % kCharacters;
            PLAIN_ATTACK_T attack;
            attack.mTeam = static_cast<uint8_t>(i % 3);
            for (int v = 0; v < kVolumes; ++v) {
                attack.mVolumes[v].mAttachment =
                    Vx::cAttachment(placeOf(i) + Vx::Vec3(200.0f, 40.0f * static_cast<float>(v), 0.0f));
                attack.mVolumes[v].mRadius = kAttackRadius;
                attack.mVolumes[v].mbEnabled = attack.mVolumes[v].mbActive = true;
            }
            mAttacks.push_back(attack);
        }
    }
    int frame() {
        int hits = 0;
        for (const PLAIN_ATTACK_T& attack : mAttacks) {
            // The box starts inside out, so the first sphere position replaces both corners.
            Vx::Vec3 lo(1e30f, 1e30f, 1e30f);
            Vx::Vec3 hi(-1e30f, -1e30f, -1e30f);
            for (const auto& v : attack.mVolumes) {
                const Vx::Vec3 p = v.getPosition();
                lo = Vx::Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = Vx::Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
            const Vx::Vec3 centre = (lo + hi) * 0.5f;
            const Vx::Vec3 half = (hi - lo) * 0.5f;
            // Turns the box into a sphere round its centre. The square root of 3 times the largest
            // half side is never less than the box's half diagonal. Here the spheres stand at
            // heights 0, 40 and 80, so the half sides are 0, 40, 0 and the radius is 69.3 + 15 =
            // 84.3.
            const float radius = 1.7320508f * std::max({half.x, half.y, half.z}) + kAttackRadius;
            for (const PLAIN_TARGET_T& t : mTargets) {
                // With the values set above only the team comparison rejects a target; the other
                // tests are evaluated for their cost.
                if (t.mTeam == attack.mTeam || (t.mWords[0] & 0x4u) || t.mAge <= 2.0f ||
                    (t.mWords[3] & 0x405u) || (t.mAbility & 0xA0u))
                    continue;
                // In this layout the nearest centres are 200 to the side and 40 below, about 204
                // away, against a reach of 84.3 + 60 = 144.3.
                if (Vx::Vec3::length(t.mCenter - centre) > radius + t.mRadius) continue;
                for (const auto& volume : t.mVolumes) {
                    // A cheaper reject of one target sphere against the whole attack before the
                    // pairwise tests.
                    if (Vx::Vec3::length(volume.getPosition() - centre) > kVolumeRadius + radius) continue;
                    for (const auto& own : attack.mVolumes) {
                        Vx::iCollision::HIT_T hit;
                        if (own.test(volume, &hit)) {
                            ++hits;
                            // One touching attack sphere settles this target sphere, so it counts
                            // once at most, though a target may count once for each of its
                            // spheres.
                            break;
                        }
                    }
                }
            }
        }
        return hits;
    }

private:
    std::vector<PLAIN_TARGET_T> mTargets;
    std::vector<PLAIN_ATTACK_T> mAttacks;
};

void BM_ResolveAttackHits(benchmark::State& state) {
    Vx::sTask tasks(1);
    HitField field;
    for (auto _ : state) field.frame();
}
BENCHMARK(BM_ResolveAttackHits)->Unit(benchmark::kMicrosecond);

void BM_ResolveAttackHits_Baseline(benchmark::State& state) {
    PlainHitField field;
    for (auto _ : state) benchmark::DoNotOptimize(field.frame());
}
BENCHMARK(BM_ResolveAttackHits_Baseline)->Unit(benchmark::kMicrosecond);

constexpr int kCalls = 10000;
constexpr const char* kEnchants[8] = {"ChainCombo",  "AerialRave", "NightFit",      "RiskJunkie",
                                      "HungryPower", "PowerDown",  "CriticalBoost", "Penetrate"};

// The heroine with eight active enchantments hitting an enemy.
class DamageWorld {
public:
    DamageWorld() {
        mSpec = std::make_unique<sSpec>();
        mCharacters = std::make_unique<sCharacter>();
        for (const char* name : kEnchants) {
            // The active list below keeps a raw pointer to each enchantment. They are held by
            // unique_ptr so that growth of the vector does not move the objects.
            mEnchants.push_back(std::make_unique<cEnchantDatabase>(name, 0));
            mSpec->getCharacter()->mActiveEnchants.push_back({mEnchants.back().get(), 10, 0});
        }
        mHeroine.mPlayerNo = 0;
        mHeroine.mStatus->mAttack = 200;
        mEnemy.mStatus->mDefense = 40;
        // Two different teams, so the two are opponents.
        mCharacters->getTeam(0).add(&mHeroine);
        mCharacters->getTeam(2).add(&mEnemy);
    }
    // The heroine and the enemy are declared after mCharacters and so die before it; the teams
    // must drop their pointers first.
    ~DamageWorld() {
        mCharacters->getTeam(0).erase(&mHeroine);
        mCharacters->getTeam(2).erase(&mEnemy);
    }
    float run() {
        cAttackerCharacter attacker(mHeroine, *mHeroine.mAttack);
        float sum = 0.0f;
        for (int i = 0; i < kCalls; ++i) {
            // A fresh record for each call, so no result carries over into the next one.
            DAMAGE_T damage;
            damage.mAttacker = &attacker;
            attacker.calcDamage(mBlock, damage, mEnemy, *mEnemy.getMainLife());
            sum += damage.mDamage;
        }
        return sum;
    }

private:
    struct Heroine : tCharacter {
        // Player number 0, set in the constructor, makes this true.
        bool isPlayer() const override { return mPlayerNo < 8; }
    };
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<sCharacter> mCharacters;
    std::vector<std::unique_ptr<cEnchantDatabase>> mEnchants;
    Heroine mHeroine;
    BenchFighter mEnemy;
    cAttackData mBlock;
};

// The same products over plain values: the enchant list scanned by precomputed hashes.
struct PLAIN_ENCHANT_T {
    uint32_t mCode;
    int32_t mValue;
};

// A linear search in which the first entry with the code wins and later duplicates are ignored. A
// missing code gives 0, which leaves a sum or a factor of the form 1 + level / 100 unchanged.
int32_t plainLevel(const std::vector<PLAIN_ENCHANT_T>& enchants, uint32_t code) {
    for (const PLAIN_ENCHANT_T& e : enchants) {
        if (e.mCode == code) return e.mValue;
    }
    return 0;
}

// The critical roll's inputs as plain values: the luck parameter's codes, the heroine's stored
// luck and what her equipment adds, the luck curve of the game parameters, the roll's codes and
// the critical multiplier's parts.
struct PLAIN_CRITICAL_T {
    // Immediate value, three boosts, the shared boost, this season's boost, the rice harvest
    // boost, the amber boost and the pollution.
    uint32_t mLuckCodes[9] = {};
    int64_t mStoredLuck = 15;
    int16_t mEquipLuck[cSpecCharacter::kEquipSlotCount] = {};
    int16_t mFoodLuck = 0;
    uint16_t mHarvests = 0;
    float mAmberShare = 0.0f;
    GAME_PARAM_CRITICAL_T mCurve;
    uint32_t mProbCode = 0;
    uint32_t mComboCode = 0;
    uint32_t mBoostCode = 0;
    float mCombo = 0.0f;
    int32_t mComboMax = 0;
    float mCritical = 0.0f;
    float mCriticalRate = 0.0f;
};

// The heroine's luck, the chance it gives with her critical enchantments and the combo, one draw
// against it and, on a critical hit, the rate it multiplies by.
float plainCriticalRate(const std::vector<PLAIN_ENCHANT_T>& enchants, const PLAIN_CRITICAL_T& p,
                        Vx::cRandom& random) {
    const auto level = [&](uint32_t code) { return plainLevel(enchants, code); };
    // The flat parts are added first and the percentages multiply the sum. With the defaults and
    // none of the luck codes in the list, this is 15 and stays 15 to the end.
    int64_t amount = p.mStoredLuck + level(p.mLuckCodes[0]) + p.mFoodLuck;
    for (const int16_t v : p.mEquipLuck) amount += v;
    // The three boosts multiply each other instead of adding up: levels of 10, 10 and 10 give
    // 1.331, not 1.3.
    float factor = (1.0f + static_cast<float>(level(p.mLuckCodes[1])) / 100.0f) *
                   (1.0f + static_cast<float>(level(p.mLuckCodes[2])) / 100.0f) *
                   (1.0f + static_cast<float>(level(p.mLuckCodes[3])) / 100.0f);
    if (const int32_t shared = level(p.mLuckCodes[4]); shared > 0)
        factor *= 1.0f + static_cast<float>(shared) / 100.0f;
    factor *= 1.0f + static_cast<float>(level(p.mLuckCodes[5])) / 100.0f;
    // This one is in thousandths per harvest: a level of 10 after 5 harvests gives a factor of
    // 1.05.
    if (const int32_t rice = level(p.mLuckCodes[6]))
        factor *= 1.0f + static_cast<float>(rice) / 1000.0f * static_cast<float>(p.mHarvests);
    // A share of one half is neutral. At a level of 10, a share of 0 gives 0.9 and a share of 1
    // gives 1.1.
    if (const int32_t amber = level(p.mLuckCodes[7]); amber > 0)
        factor *= 1.0f + static_cast<float>(amber) * 0.01f * (2.0f * p.mAmberShare - 1.0f);
    // Works against the boosts: a level of 30 leaves 0.7 of the luck, and 100 or more leaves none.
    const float pollution = 1.0f - static_cast<float>(level(p.mLuckCodes[8])) / 100.0f;
    const float raw = pollution * factor * static_cast<float>(amount);
    // Limits the value before the cast, since converting a float outside the 16-bit range is
    // undefined. Writing the test as not greater than 0 sends a NaN to 0 as well.
    const uint16_t luck = !(raw > 0.0f) ? 0 : raw >= 65535.0f ? 65535 : static_cast<uint16_t>(raw);

    const GAME_PARAM_CRITICAL_T& curve = p.mCurve;
    // The 16 bits are read back as signed, so a luck of 40000 becomes -25536 and takes the lower
    // half of the curve.
    const float l = static_cast<float>(static_cast<int16_t>(luck));
    float w = 0.0f;
    float c = curve.mPercent_Max;
    // The curve is two straight lines that meet at mPercent_Center for a luck of 0. Above it, w is
    // the part of the way to mLuck_Max; with a limit of 100, a luck of 15 goes 0.15 of the way to
    // mPercent_Max. A limit of 0 is caught before the division.
    if (l >= 0.0f) {
        w = curve.mLuck_Max == 0.0f ? 0.0f : std::clamp(l / curve.mLuck_Max, 0.0f, 1.0f);
    } else {
        // Below zero the way is measured from the other end. With mLuck_Min at -100, a luck of -25
        // gives 1 - 75 / 100 = 0.25, a quarter of the way from the centre to mPercent_Min.
        w = curve.mLuck_Min == 0.0f ? 1.0f
                                    : 1.0f - std::clamp((l - curve.mLuck_Min) / -curve.mLuck_Min, 0.0f, 1.0f);
        c = w == 0.0f ? curve.mPercent_Max : curve.mPercent_Min;
    }
    float f = (c - curve.mPercent_Center) * w + curve.mPercent_Center;
    f += static_cast<float>(level(p.mProbCode));
    // The combo bonus grows from nothing at 2 hits to its full level at mComboMax: with a maximum
    // of 12, a combo of 7 gives 5 / 10 = 0.5. A maximum of exactly 2 would divide by zero, hence
    // the separate case.
    const float share =
        p.mComboMax == 2 ? 0.0f
                         : std::clamp((p.mCombo - 2.0f) / static_cast<float>(p.mComboMax - 2), 0.0f, 1.0f);
    f += static_cast<float>(level(p.mComboCode)) * share;
    // The chance is cut to a whole number before the comparison, so 12.9 counts as 12 and wins on
    // draws of 0 to 11. The draw is made even when the chance is 0, so each hit costs one.
    if (static_cast<int32_t>(p.mCritical + f) <= random.range(0, 99)) return 1.0f;
    // The boost level is added to the rate in hundredths: a level of 10 adds 0.1.
    return static_cast<float>(level(p.mBoostCode)) * 0.01f + p.mCriticalRate;
}

float plainDamage(const std::vector<PLAIN_ENCHANT_T>& enchants, const uint32_t* codes, size_t count, float at,
                  float ay, float u, uint32_t seed, const PLAIN_CRITICAL_T& critical, Vx::cRandom& random) {
    const auto value = [&](uint32_t code) {
        for (const PLAIN_ENCHANT_T& e : enchants) {
            if (e.mCode == code) return static_cast<float>(e.mValue) * 0.01f;
        }
        return 0.0f;
    };
    float rate = 1.0f * u;
    rate *= plainCriticalRate(enchants, critical, random);
    // Each code found multiplies the rate. The eight real codes at level 10 give 1.1 to the power
    // of 8, about 2.14, and a missing code multiplies by 1.
    for (size_t i = 0; i < count; ++i) rate *= 1.0f + value(codes[i]);
    double damage = (static_cast<double>(at) - ay) * rate;
    // Spreads the damage by -20 % to +19.9 % in steps of 0.1 %, taken from the seed. A seed of 0
    // turns 192.9 into 154.3. Damage under 2 is not spread.
    if (damage >= 2.0) damage += damage * (static_cast<double>(seed % 400) / 1000.0 - 0.2);
    // A hit does at least 1, even when the defence exceeds the attack and the product is negative.
    return static_cast<float>(std::max(damage, 1.0));
}

void BM_CalcDamage(benchmark::State& state) {
    Vx::sTask tasks(1);
    DamageWorld world;
    for (auto _ : state) benchmark::DoNotOptimize(world.run());
}
BENCHMARK(BM_CalcDamage)->Unit(benchmark::kMicrosecond);

void BM_CalcDamage_Baseline(benchmark::State& state) {
    std::vector<PLAIN_ENCHANT_T> enchants;
    uint32_t codes[24];
    for (size_t i = 0; i < 8; ++i) enchants.push_back({Vx::hashString(kEnchants[i]), 10});
    // The formula asks about 24 codes per hit; the plain form scans for as many.
    for (size_t i = 0; i < 24; ++i) codes[i] = enchants[i % 8].mCode + static_cast<uint32_t>(i / 8);
    // The critical roll with the product's values: the heroine's default luck, the game's luck
    // curve and damage parameters as loaded (none in this process), a block without a critical
    // bonus and a combo of 0.
    PLAIN_CRITICAL_T critical;
    const char* const luckNames[9] = {"LuckBoostImd", "LuckBoost",         "LuckBoost_2",
                                      "LuckBoost_3",  "Boost_WpMagicLuck", "LuckBoost_Spring",
                                      "InasakuPower", "LuckMoney",         "TanboPollution_Luck"};
    for (size_t i = 0; i < 9; ++i) critical.mLuckCodes[i] = Vx::hashString(luckNames[i]);
    const GAME_PARAM_T& params = getGameParam();
    critical.mCurve = params.mCritical;
    critical.mProbCode = Vx::hashString("CriticalProb");
    critical.mComboCode = Vx::hashString("CriticalProb_Combo");
    critical.mBoostCode = Vx::hashString("CriticalBoost");
    critical.mComboMax = params.mDamage.mCriticalProb_Combo_MaxCount;
    critical.mCriticalRate = params.mDamage.mCriticalAttack;
    Vx::cRandom random(Vx::cRandom::TYPE_XOROSHIRO128);
    // A fixed seed, so every run draws the same sequence.
    random.setSeed(1);
    for (auto _ : state) {
        float sum = 0.0f;
        // The multiplication wraps at 32 bits and scatters the seeds: call 1 gets 2654435761,
        // which is 161 modulo 400, so its spread is 0.161 - 0.2 = -0.039.
        for (int i = 0; i < kCalls; ++i)
            sum += plainDamage(enchants, codes, 24, 100.0f, 10.0f, 1.0f, static_cast<uint32_t>(i) * 2654435761u,
                               critical, random);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CalcDamage_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
