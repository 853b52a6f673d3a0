// One frame of the flower-wave stage with 200 live enemies: the stage's updateA in the wave
// state (day clock, score easing, multiplier decay, the spawn check of each kind against the
// platoon's members) and a move order for every enemy. The baseline does the same band test,
// draws, target arithmetic, member counts and score arithmetic over 200 plain records.
#include <benchmark/benchmark.h>

#ifdef YOHA_HAVE_TOOLS
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "character/cChrPlatoon.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "stage/WaveRecordWriter.h"
#include "stage/cBgDatabase.h"
#include "stage/tBgMiyakoHanasaka.h"
#include "system/cRandomPool.h"

namespace {

constexpr int kEnemies = 200;
constexpr float kMoveFrames = 60.0f;
constexpr float kMoveRadius = 50.0f;

// Both arenas take their match values from here, so decay rates and move targets agree between the
// benchmark and its baseline.
yoha::tools::WaveMatchDesc benchMatch() {
    yoha::tools::WaveMatchDesc desc;
    desc.mMatchSeconds = 65535;
    desc.mNightSeconds = 10;
    desc.mBonusRates = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    desc.mDecayPerFrame = 0.001f;
    desc.mDecayBegin = 0.0f;
    desc.mDecayFull = 1.0e9f;
    desc.mBloomLoss = 0.25f;
    desc.mKinds = {{{100, 0.5f}, {200, 0.25f}, {300, 1.0f}}};
    // All four tiers get identical values, with band b's target at (100b, -50b), so band 3 lies at
    // (300, -150). The tier in use therefore does not change the arithmetic.
    for (int t = 0; t < 4; ++t) {
        for (int b = 0; b < 4; ++b)
            desc.mTiers[t].mTargets[b] = {static_cast<int16_t>(100 * b), static_cast<int16_t>(-50 * b)};
        desc.mTiers[t].mFlowerHalfWidth = 100.0f;
        desc.mTiers[t].mFlowerHeight = 300.0f;
    }
    return desc;
}

uint8_t kindOf(int i) {
    return static_cast<uint8_t>(i % 3);
}
// Ground heights cycle through 10, 210, 410 and 610. Kinds repeat every 3 enemies and heights
// every 4, so all 12 pairs occur.
float groundOf(int i) {
    return static_cast<float>(i % 4) * 200.0f + 10.0f;
}

// The stage in state 2 with its platoon of 200 fake enemies, each kind at its limit, so the
// spawn check counts the members and makes none.
class WaveArena {
public:
    WaveArena() : mPool(1, 99) {
        mCharacters = std::make_unique<sCharacter>();
        mDatabase.mTaskClass = cBgDatabase::TASK_MIYAKO_HANASAKA;
        mStage = std::make_unique<tBgMiyakoHanasaka>(mDatabase);
        const std::vector<uint8_t> param = yoha::tools::writeWaveMatch(benchMatch());
        mStage->setParamRecord(param.data(), param.size());
        yoha::tools::WaveRecordDesc wave;
        for (int k = 0; k < 3; ++k) {
            // Counts how many of the enemies kindOf assigns to kind k, rounding up for the early
            // kinds: 67, 67 and 66 for 200. These must match kindOf, or a kind would sit above or
            // below its limit.
            const uint32_t count = static_cast<uint32_t>((kEnemies - k + 2) / 3);
            wave.mDay[k] = {count, 0.0f};
            wave.mNight[k] = {count, 0.0f};
        }
        const std::vector<uint8_t> record = yoha::tools::writeWaveRecord(wave);
        for (uint8_t tier = 0; tier < 4; ++tier) mStage->setWaveRecord(0, tier, record.data(), record.size());
        mStage->mWaveNumber = 3;
        mStage->beginWave();
        mStage->mState = 2;
        cChrPlatoon* platoon = mCharacters->findPlatoon(mStage->getPlatoonId());
        for (int i = 0; i < kEnemies; ++i) {
            auto c = std::make_unique<tCharacter>();
            // The id has to be set before setSpawnKind, which files the kind under it.
            c->mId = static_cast<uint32_t>(1000 + i);
            mStage->setSpawnKind(c->mId, kindOf(i));
            c->mGroundHeight = groundOf(i);
            c->setPosition(Vx::Vec3(static_cast<float>(i) * 5.0f, groundOf(i), 0.0f));
            // The team receives a plain pointer; ownership stays with mOwned.
            mCharacters->getTeam(1).add(c.get());
            if (platoon) platoon->addMember(*c, cChrPlatoon::MEMBER_PLATOON);
            mOwned.push_back(std::move(c));
        }
    }
    // Without this, mOwned, being declared last, would destroy the characters while mCharacters
    // still had teams pointing at them. The stage goes first, while the characters and teams still
    // exist.
    ~WaveArena() {
        mStage.reset();
        for (size_t t = 0; t < sCharacter::kTeamCount; ++t) {
            for (tCharacter* c : mCharacters->getTeam(t).getMembers()) mCharacters->getTeam(t).erase(c);
        }
    }
    void frame() {
        // Refilled each frame so that the wave does not run out of time, however many iterations
        // the library chooses.
        mStage->mRemaining = 3000000.0f;
        // A rising score keeps giving the displayed score a new value to ease towards.
        mStage->setMatchScore(mStage->getMatchScore() + 1000);
        mStage->updateA();
        for (const auto& enemy : mOwned) mStage->moveEnemy(*enemy, kMoveFrames, kMoveRadius);
        benchmark::DoNotOptimize(mStage->getDisplayedScore());
    }
    size_t count() const { return mCharacters->getTeam(1).size(); }

private:
    // Declared first, so the random pool exists before the characters and the stage are made and
    // is destroyed after them.
    Vx::cRandomPool mPool;
    std::unique_ptr<sCharacter> mCharacters;
    cBgDatabase mDatabase;
    std::unique_ptr<tBgMiyakoHanasaka> mStage;
    std::vector<std::unique_ptr<tCharacter>> mOwned;
};

struct PLAIN_ENEMY_T {
    uint8_t mKind;
    float mGround;
    float mX, mZ, mYaw;
    float mEnd[3];
};

// The same work over plain records.
class PlainArena {
public:
    PlainArena() : mPool(1, 99), mMatch(benchMatch()) {
        for (int i = 0; i < kEnemies; ++i)
            mEnemies.push_back({kindOf(i), groundOf(i), static_cast<float>(i) * 5.0f, 0.0f, -90.0f, {}});
    }
    // Score easing, multiplier decay and the band test call the stage's own static functions, so
    // the baseline differs in how data is reached, not in those formulas. Score, multiplier and
    // elapsed time carry over from frame to frame.
    void frame() {
        mScore += 1000;
        mDisplayed = tBgMiyakoHanasaka::easeScore(mDisplayed, mScore);
        mMultiplier = tBgMiyakoHanasaka::decayMultiplier(mMultiplier, mSince, mMatch.mDecayPerFrame,
                                                         mMatch.mDecayBegin, mMatch.mDecayFull);
        mSince += 1.0f;
        uint32_t counts[3] = {};
        // Makes one full pass over the enemies per kind, 600 comparisons in all, to mirror a
        // separate check for each kind. A single pass would be cheaper than the work it stands
        // against.
        for (int kind = 0; kind < 3; ++kind) {
            for (const PLAIN_ENEMY_T& e : mEnemies) counts[kind] += e.mKind == kind;
        }
        // Nothing else reads the counts, so this keeps the compiler from dropping the loops.
        benchmark::DoNotOptimize(counts);
        const auto& tier = mMatch.mTiers[3];
        for (PLAIN_ENEMY_T& e : mEnemies) {
            const uint8_t band = tBgMiyakoHanasaka::floorBand(e.mGround);
            const float radius = band == 0 ? kMoveRadius * 1.5f : kMoveRadius;
            // One draw serves as both the direction from the target and the final angle in
            // degrees. In band 2 the target is (200, -100) and the radius 50, so a draw of pi/2
            // ends at (250, -100) with angle 90. Band 0 uses a radius of 75.
            const float g = Vx::randomFloat(-std::numbers::pi_v<float>, std::numbers::pi_v<float>);
            e.mEnd[0] = static_cast<float>(tier.mTargets[band][0]) + std::sin(g) * radius;
            e.mEnd[1] = static_cast<float>(tier.mTargets[band][1]) + std::cos(g) * radius;
            e.mEnd[2] = g * (180.0f / std::numbers::pi_v<float>);
        }
        benchmark::DoNotOptimize(mEnemies.data());
        benchmark::DoNotOptimize(mDisplayed);
    }

private:
    Vx::cRandomPool mPool;
    yoha::tools::WaveMatchDesc mMatch;
    std::vector<PLAIN_ENEMY_T> mEnemies;
    uint32_t mScore = 0;
    uint32_t mDisplayed = 0;
    float mMultiplier = 8.0f;
    float mSince = 0.0f;
};

void BM_HanasakaWaveFrame(benchmark::State& state) {
    WaveArena arena;
    for (auto _ : state) arena.frame();
    // Reports the team's size after the run; 200 shows that the load stayed as it was set up.
    state.counters["enemies"] = static_cast<double>(arena.count());
}
BENCHMARK(BM_HanasakaWaveFrame);

void BM_HanasakaWaveFrame_Baseline(benchmark::State& state) {
    PlainArena arena;
    for (auto _ : state) arena.frame();
}
BENCHMARK(BM_HanasakaWaveFrame_Baseline);

}  // namespace
#endif
