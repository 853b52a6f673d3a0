// The flower-wave stage: its records, scoring, multiplier, bloom and wave bonus, the enemy
// spawns through the character manager (fake "Aburamushi" kind), night, the arena's tests and
// a scripted match run through the frame loop.
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "character/cChrAbility.h"
#include "character/cChrPlatoon.h"
#include "framework/system/AchieveTestSupport.h"
#include "game/character/CharacterWorld.h"
#include "stage/WaveRecordWriter.h"
#include "stage/cBgObjectBox.h"
#include "stage/tBgMiyakoHanasaka.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sAchieve.h"

namespace yoha::test {
namespace {

using Stage = tBgMiyakoHanasaka;

constexpr float kFps = 60.0f;

// The match record that most tests start from. Expected values below are worked out from these
// numbers: 60 seconds are 3600 frames, the night is the last 600 of them, and the decay times are
// in frames.
tools::WaveMatchDesc matchDesc() {
    tools::WaveMatchDesc desc;
    desc.mMatchSeconds = 60;
    desc.mNightSeconds = 10;
    desc.mBonusRates = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    desc.mDecayPerFrame = 0.01f;
    desc.mDecayBegin = 60.0f;
    desc.mDecayFull = 120.0f;
    desc.mBloomLoss = 0.25f;
    // Each kind has its score and the amount that a kill adds to the multiplier.
    desc.mKinds = {{{100, 0.5f}, {200, 0.25f}, {300, 1.0f}}};
    for (int t = 0; t < 4; ++t) {
        auto& tier = desc.mTiers[t];
        for (int b = 0; b < 4; ++b) {
            // The x value differs for every pair of tier and band, so a lookup in the wrong tier
            // or band cannot pass by chance. Tier 3, band 2 gives 100 * 2 + 10 * 3 = 230 and -100.
            tier.mTargets[b] = {static_cast<int16_t>(100 * b + 10 * t), static_cast<int16_t>(-50 * b)};
        }
        tier.mFlowerHalfWidth = 100.0f;
        tier.mFlowerHeight = 300.0f;
    }
    return desc;
}

// Every kind from second 0, one second apart, at most 2 alive by day and 4 by night.
tools::WaveRecordDesc waveDesc(uint32_t value = 7) {
    // The value has no effect on the spawns; tests set it apart to tell which of several records
    // is the current one.
    tools::WaveRecordDesc desc;
    desc.mValue = value;
    for (int k = 0; k < 3; ++k) {
        // The first number is how many of the kind may be alive at once, the second the seconds
        // between two spawns.
        desc.mDay[k] = {2, 1.0f};
        desc.mNight[k] = {4, 1.0f};
    }
    return desc;
}

bool hasNight(const tCharacter& character) {
    // A character may have no ability object at all, which counts as not having the night ability.
    if (!character.mAbility) return false;
    const uint32_t key = Vx::hashString("Night");
    return std::any_of(character.mAbility->mNamed.begin(), character.mAbility->mNamed.end(),
                       [key](const auto& contents) { return contents->mKey == key; });
}

class HanasakaWaveTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        // The character list and the enemy it names must be written before setupDatabase reads
        // them, or the fake kind would be unknown when a spawn asks for it.
        writeData("Character/Enemy/Aburamushi.json",
                  R"({"Resource":[{"ArchivePath":"Character/Aburamushi/Common.arc"}]})");
        writeData("Resource/ResList_Character.json", R"({"-":["Character/Enemy/Aburamushi.json"]})");
        mCharacters->setupDatabase();
        // The fixed seed makes the random spawn places and aims the same in every run.
        mPool = std::make_unique<Vx::cRandomPool>(1, 12345);
        sSpec::setWorld(nullptr);
        mSpec = std::make_unique<sSpec>();
        writeData(Vx::sAchieve::kStatPath, achieveStatTable({"Stat_HanasakaWave,0,0,50,-"}));
        writeData(Vx::sAchieve::kDataPath, achieveDataTable({}));
        // Both tables are read synchronously first, because loadTables works on tables that are
        // already loaded.
        ASSERT_GE(mFile->read(Vx::cPath(Vx::sAchieve::kStatPath), sync()), 0);
        ASSERT_GE(mFile->read(Vx::cPath(Vx::sAchieve::kDataPath), sync()), 0);
        mAchieve = std::make_unique<Vx::sAchieve>();
        mAchieve->loadTables();
        mDatabase.mTaskClass = cBgDatabase::TASK_MIYAKO_HANASAKA;
        mStage = std::make_unique<Stage>(mDatabase);
    }
    void TearDown() override {
        // The kill comes while the character manager still exists, because it takes the stage's
        // callbacks off the living enemies and empties its platoon. The pointer is null after a
        // test that gave the stage to the task system.
        if (mStage) mStage->kill();
        mStage.reset();
        mAchieve.reset();
        mSpec.reset();
        mPool.reset();
        CharacterWorld::TearDown();
    }

    // All four records of mode 0 get the same wave, so the wave number changes the tier but not
    // the spawns. A failed assertion here leaves only this helper and not the test that called it.
    void setRecords(const tools::WaveMatchDesc& match = matchDesc(),
                    const tools::WaveRecordDesc& wave = waveDesc()) {
        const std::vector<uint8_t> param = tools::writeWaveMatch(match);
        ASSERT_TRUE(mStage->setParamRecord(param.data(), param.size()));
        const std::vector<uint8_t> record = tools::writeWaveRecord(wave);
        for (uint8_t tier = 0; tier < 4; ++tier)
            ASSERT_TRUE(mStage->setWaveRecord(0, tier, record.data(), record.size()));
    }
    // An enemy of the kind at the position, as a spawn would make it.
    tCharacter* fakeEnemy(uint8_t kind, const Vx::Vec3& at = Vx::Vec3()) {
        cChrCreateParamEnemy param(1, "Aburamushi");
        param.mPos = at;
        tCharacter* enemy = create(param);
        // The kind is kept by the stage under the character's id and not in the character. Without
        // this entry the enemy would count as kind 0.
        if (enemy) mStage->setSpawnKind(enemy->getId(), kind);
        return enemy;
    }
    cSpecPlayData& play() const { return *mSpec->getPlayData(); }
    // Looked up by id at each call, so that no test holds a pointer to a platoon that has been
    // destroyed meanwhile.
    cChrPlatoon* platoon() const { return mCharacters->findPlatoon(mStage->getPlatoonId()); }
    // Counts over the whole enemy team and not just the platoon, so enemies made by fakeEnemy are
    // included. An enemy without a kind set counts as kind 0.
    uint32_t countKind(uint8_t kind) const {
        uint32_t n = 0;
        for (const tCharacter* c : mCharacters->getTeam(1).getMembers())
            n += mStage->getSpawnKind(*c) == kind;
        return n;
    }

    // The stage is declared last and is therefore destroyed first, before the database it refers
    // to and the random pool.
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<Vx::sAchieve> mAchieve;
    cBgDatabase mDatabase;
    std::unique_ptr<Stage> mStage;
};

// --- records -------------------------------------------------------------------------------

// A float that is not a finite number would end as an undefined integer in the scores: such a
// record is refused with a line, and the stage keeps none.
TEST_F(HanasakaWaveTest, RecordsWithANonFiniteValueAreRefused) {
    std::vector<uint8_t> param = tools::writeWaveMatch(matchDesc());
    std::vector<uint8_t> wave = tools::writeWaveRecord(waveDesc(42));
    // Both bit patterns have all exponent bits set, which no finite float has. They cover the two
    // ways a value can fail: not a number, and infinity.
    const uint32_t nan = 0xFFFFFFFFu;
    const uint32_t infinity = 0x7F800000u;
    // The rates are floats that start after the first 4 bytes, so offset 4 + 2 * 4 = 12 is the
    // third rate.
    std::memcpy(&param[4 + 2 * 4], &nan, 4);  // a bonus rate
    std::memcpy(&wave[20], &infinity, 4);     // a day spawn value
    mark();
    EXPECT_FALSE(mStage->setParamRecord(param.data(), param.size()));
    EXPECT_FALSE(mStage->setWaveRecord(0, 0, wave.data(), wave.size()));
    EXPECT_EQ(
        countInLog("tBgMiyakoHanasaka::setParamRecord: Record holds a value that is not a finite number"),
        1u);
    EXPECT_EQ(
        countInLog("tBgMiyakoHanasaka::setWaveRecord: Record holds a value that is not a finite number"), 1u);
    EXPECT_EQ(mStage->getParamRecord(), nullptr);
    EXPECT_EQ(mStage->getWaveRecord(), nullptr);
}

TEST_F(HanasakaWaveTest, RecordsAreTakenOnlyFromDataOfTheirFullSize) {
    const std::vector<uint8_t> param = tools::writeWaveMatch(matchDesc());
    const std::vector<uint8_t> wave = tools::writeWaveRecord(waveDesc(42));
    ASSERT_EQ(param.size(), Stage::kParamRecordSize);
    ASSERT_EQ(wave.size(), Stage::kWaveRecordSize);

    // The logger keeps the first three error lines of a run: one of each kind.
    mark();
    EXPECT_FALSE(mStage->setParamRecord(param.data(), param.size() - 1));
    EXPECT_FALSE(mStage->setWaveRecord(0, 0, wave.data(), wave.size() - 1));
    // Mode 0 has records 0 to 3, so the first index past the end is 4. The data itself is of full
    // size here, which leaves the index as the only reason to refuse it.
    EXPECT_FALSE(mStage->setWaveRecord(0, 4, wave.data(), wave.size()));
    EXPECT_EQ(countInLog("tBgMiyakoHanasaka::setParamRecord: Record too short (159 < 160)"), 1u);
    EXPECT_EQ(countInLog("tBgMiyakoHanasaka::setWaveRecord: Record too short (63 < 64)"), 1u);
    EXPECT_EQ(countInLog("tBgMiyakoHanasaka::setWaveRecord: No record 4 of mode 0"), 1u);
    // These are checked by their result alone, since the logger has already used up its three
    // error lines. Mode 1 ends at record 19, and mode 2 has no records.
    EXPECT_FALSE(mStage->setParamRecord(nullptr, 0));
    EXPECT_FALSE(mStage->setWaveRecord(1, 20, wave.data(), wave.size()));
    EXPECT_FALSE(mStage->setWaveRecord(2, 0, wave.data(), wave.size()));
    EXPECT_EQ(mStage->getParamRecord(), nullptr);
    EXPECT_EQ(mStage->getWaveRecord(), nullptr);

    // The fields read back here lie at the start, in the middle and at the end of the record, so a
    // shifted layout would show up as a wrong value.
    ASSERT_TRUE(mStage->setParamRecord(param.data(), param.size()));
    const Stage::PARAM_T& p = *mStage->getParamRecord();
    EXPECT_EQ(p.mMatchSeconds, 60);
    EXPECT_EQ(p.mNightSeconds, 10);
    EXPECT_FLOAT_EQ(p.mBonusRates[4], 0.5f);
    EXPECT_FLOAT_EQ(p.mDecayFull, 120.0f);
    EXPECT_FLOAT_EQ(p.mBloomLoss, 0.25f);
    EXPECT_EQ(p.mKinds[2].mScore, 300u);
    EXPECT_FLOAT_EQ(p.mKinds[1].mGain, 0.25f);
    EXPECT_EQ(p.mTiers[3].mTargets[2][0], 230);
    EXPECT_EQ(p.mTiers[3].mTargets[2][1], -100);
    EXPECT_FLOAT_EQ(p.mTiers[3].mFlowerHeight, 300.0f);
    // A shorter record later leaves the one set.
    EXPECT_FALSE(mStage->setParamRecord(param.data(), 100));
    EXPECT_EQ(mStage->getParamRecord()->mMatchSeconds, 60);
}

TEST_F(HanasakaWaveTest, CurrentWaveRecordFollowsModeAndWave) {
    for (uint8_t tier = 0; tier < 4; ++tier) {
        // The values 100 to 103 mark the records of mode 0 and 200 to 219 those of mode 1, so the
        // value alone says which record was chosen.
        const std::vector<uint8_t> bytes = tools::writeWaveRecord(waveDesc(100 + tier));
        ASSERT_TRUE(mStage->setWaveRecord(0, tier, bytes.data(), bytes.size()));
    }
    for (uint8_t index = 0; index < 20; ++index) {
        const std::vector<uint8_t> bytes = tools::writeWaveRecord(waveDesc(200 + index));
        ASSERT_TRUE(mStage->setWaveRecord(1, index, bytes.data(), bytes.size()));
    }
    struct CASE_T {
        uint8_t mMode;
        uint8_t mWave;
        uint32_t mValue;  // 0: none
        uint8_t mTier;
    };
    // In mode 0 the wave number is the index and stops at 3, so wave 9 uses 103. In mode 1 several
    // waves share a record: 0 and 3 use 200, 4 uses 201, 14 uses 203, and 99 and 255 stay at the
    // last, 219. Outside mode 0 the tier is 3, even in mode 2, which has no record.
    const CASE_T cases[] = {{0, 0, 100, 0},  {0, 2, 102, 2},   {0, 3, 103, 3}, {0, 9, 103, 3},
                            {1, 0, 200, 3},  {1, 3, 200, 3},   {1, 4, 201, 3}, {1, 14, 203, 3},
                            {1, 99, 219, 3}, {1, 255, 219, 3}, {2, 0, 0, 3}};
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(std::to_string(c.mMode) + "/" + std::to_string(c.mWave));
        mStage->mMode = c.mMode;
        mStage->mWaveNumber = c.mWave;
        EXPECT_EQ(mStage->getWaveValue(), c.mValue);
        EXPECT_EQ(mStage->getWaveRecord() != nullptr, c.mValue != 0);
        EXPECT_EQ(mStage->getTier(), c.mTier);
    }
}

// --- scores, multiplier, bloom ----------------------------------------------------------------

TEST_F(HanasakaWaveTest, KillsScoreTimesTheMultiplierAndTheDisplayCloses) {
    setRecords();
    struct CASE_T {
        uint8_t mKind;
        float mMultiplier;
        uint32_t mStartScore;
        uint32_t mPoints;
        uint32_t mScore;
    };
    // A kill pays its kind's score times the multiplier held before the kill: 200 * 1.99 = 398. In
    // the last row 300 * 16 = 4800 would take the score to 100003800, so it stops at the cap.
    const CASE_T cases[] = {
        {0, 1.0f, 0, 100, 100},
        {0, 2.5f, 0, 250, 250},
        {1, 1.99f, 1000, 398, 1398},
        {2, 16.0f, 99999000, 4800, 99999999},  // capped
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mPoints);
        // The two begin calls must come before the setters, because they reset the match and the
        // wave and would wipe the values of the case.
        mStage->beginMatch();
        mStage->beginWave();
        mStage->setMatchScore(c.mStartScore);
        mStage->setMultiplier(c.mMultiplier);
        mStage->setSinceKill(500.0f);
        // The kills of the run are not cleared by beginMatch, so they carry over between cases and
        // only the difference can be checked.
        const uint32_t before = mStage->getRunKills(c.mKind);
        tCharacter* enemy = fakeEnemy(c.mKind);
        ASSERT_NE(enemy, nullptr);
        mStage->onEnemyDestroyed(*enemy);
        EXPECT_EQ(mStage->getMatchScore(), c.mScore);
        // setMatchScore does not touch the total, so this shows the points of the one kill even
        // where the match score started at 1000 or near its cap.
        EXPECT_EQ(mStage->getTotalScore(), std::min<uint32_t>(c.mPoints, Stage::kScoreCap));
        EXPECT_EQ(mStage->getWaveKills(c.mKind), 1);
        EXPECT_EQ(mStage->getRunKills(c.mKind), before + 1);
        // A kill adds its gain without holding the result to 16: the last case ends at 17. The
        // upper limit is applied in decayMultiplier.
        EXPECT_FLOAT_EQ(mStage->getMultiplier(), c.mMultiplier + matchDesc().mKinds[c.mKind].mGain);
        EXPECT_EQ(mStage->getSinceKill(), 0.0f);
    }

    // The display closes 5 % of the gap a frame, truncated, at least 1; above it snaps down.
    EXPECT_EQ(Stage::easeScore(0, 250), 12u);
    EXPECT_EQ(Stage::easeScore(12, 250), 23u);
    EXPECT_EQ(Stage::easeScore(240, 250), 241u);
    EXPECT_EQ(Stage::easeScore(249, 250), 250u);
    EXPECT_EQ(Stage::easeScore(250, 250), 250u);
    EXPECT_EQ(Stage::easeScore(900, 250), 250u);
    mStage->beginMatch();
    mStage->setMatchScore(250);
    mStage->updateA();
    EXPECT_EQ(mStage->getDisplayedScore(), 12u);
    mStage->updateA();
    EXPECT_EQ(mStage->getDisplayedScore(), 23u);
    // Added in 32 bits, these two would wrap to 99999974, which is below the cap and would pass as
    // a valid score. The sum must be held before it can wrap.
    EXPECT_EQ(Stage::addCapped(99999990u, 0xFFFFFFF0u), Stage::kScoreCap) << "no wrap before the cap";
}

TEST_F(HanasakaWaveTest, MultiplierStaysWithinRangeAndDecaysOnlyAfterTheBegin) {
    // (multiplier, frames since the kill, decay per frame, begin, full) -> result
    struct CASE_T {
        float mMultiplier, mSince, mPerFrame, mBegin, mFull, mResult;
    };
    // Between begin and full the loss grows with the time. At 90 frames t is (90 - 60) / (120 -
    // 60) = 0.5, so half of 0.5 is lost and 4 becomes 3.75. With begin equal to full that division
    // would be by zero, so the loss goes straight from nothing at 59 to the whole at 60.
    const CASE_T cases[] = {
        {4.0f, 59.0f, 0.5f, 60.0f, 120.0f, 4.0f},   // before the begin
        {4.0f, 90.0f, 0.5f, 60.0f, 120.0f, 3.75f},  // half way: t = 0.5 eases to 0.5
        {4.0f, 200.0f, 0.5f, 60.0f, 120.0f, 3.5f},  // full
        {1.2f, 200.0f, 0.5f, 60.0f, 120.0f, 1.0f},  // never below 1
        {20.0f, 0.0f, 0.5f, 60.0f, 120.0f, 16.0f},  // never above 16
        {4.0f, 60.0f, 0.5f, 60.0f, 60.0f, 3.5f},    // equal times: full at once
        {4.0f, 59.0f, 0.5f, 60.0f, 60.0f, 4.0f},
    };
    for (const CASE_T& c : cases) {
        EXPECT_FLOAT_EQ(Stage::decayMultiplier(c.mMultiplier, c.mSince, c.mPerFrame, c.mBegin, c.mFull),
                        c.mResult)
            << c.mMultiplier << " after " << c.mSince;
    }

    // No record: the multiplier neither decays nor eases.
    mStage->setMultiplier(5.0f);
    mStage->setSinceKill(1000.0f);
    mStage->updateA();
    EXPECT_EQ(mStage->getMultiplier(), 5.0f);
    EXPECT_EQ(mStage->getDisplayedMultiplier(), 1.0f);
    EXPECT_EQ(mStage->getSinceKill(), 1000.0f);

    setRecords();
    mStage->setSinceKill(0.0f);
    for (int frame = 0; frame < 60; ++frame) mStage->updateA();
    EXPECT_EQ(mStage->getMultiplier(), 5.0f) << "60 frames without a kill reach the begin only";
    // The shown multiplier starts at 1 and closes 5 % of the gap each frame. After 60 frames about
    // 0.18 of the gap of 4 is left, so it stands near 4.82.
    EXPECT_NEAR(mStage->getDisplayedMultiplier(), 5.0f - 4.0f * std::pow(0.95f, 60.0f), 1e-3f);
    // At the full rate of 0.01 a frame the 4 points above 1 take about 400 frames, so 2000 are
    // plenty and also show that the multiplier rests at 1.
    for (int frame = 0; frame < 2000; ++frame) mStage->updateA();
    EXPECT_EQ(mStage->getMultiplier(), 1.0f);
}

TEST_F(HanasakaWaveTest, BloomLossCutsTheMultiplierAndStartsTheFullDecay) {
    mStage->setMultiplier(4.0f);
    mStage->addBloom(-30.0f);
    EXPECT_FLOAT_EQ(mStage->getBloom(), 70.0f);
    EXPECT_EQ(mStage->getMultiplier(), 4.0f) << "no record: the bloom alone moves";
    setRecords();
    // The record's loss of 0.25 takes a quarter of the multiplier, so 4 becomes 3. The time since
    // the last kill jumps to 10000, past the full decay time of 120, so the next frame takes the
    // whole 0.01.
    mStage->addBloom(-30.0f);
    EXPECT_FLOAT_EQ(mStage->getBloom(), 40.0f);
    EXPECT_FLOAT_EQ(mStage->getMultiplier(), 3.0f);
    EXPECT_EQ(mStage->getSinceKill(), 10000.0f);
    mStage->updateA();
    EXPECT_FLOAT_EQ(mStage->getMultiplier(), 2.99f) << "the full decay at once";
    // A quarter off 1.1 would leave 0.825, so the multiplier is held at 1, and the bloom is held
    // at 0 where 40 - 100 would be negative.
    mStage->setMultiplier(1.1f);
    mStage->addBloom(-100.0f);
    EXPECT_EQ(mStage->getBloom(), 0.0f);
    EXPECT_EQ(mStage->getMultiplier(), 1.0f);
    mStage->setMultiplier(6.0f);
    mStage->addBloom(250.0f);
    EXPECT_EQ(mStage->getBloom(), 100.0f);
    EXPECT_EQ(mStage->getMultiplier(), 6.0f) << "a gain leaves the multiplier";
}

TEST_F(HanasakaWaveTest, WaveBonusPaysTheRateOfTheBloomBand) {
    setRecords();
    struct CASE_T {
        float mBloom;
        float mRate;
    };
    // Kills 2 x 100 + 1 x 300: 500 x 3 = 1500 before the rate.
    const CASE_T cases[] = {{100.0f, 0.5f * 2.0f}, {99.0f, 0.5f}, {80.0f, 0.5f}, {79.0f, 0.4f},
                            {50.0f, 0.3f},         {20.0f, 0.2f}, {19.9f, 0.1f}, {0.0f, 0.1f}};
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mBloom);
        mStage->beginMatch();
        mStage->beginWave();
        // The bloom starts at 100 after beginMatch, so the difference brings it to the value of
        // the case. A loss also cuts the multiplier, which is why it is set again afterwards.
        mStage->addBloom(c.mBloom - 100.0f);
        mStage->setMultiplier(1.0f);
        for (const uint8_t kind : {0, 0, 2}) mStage->onEnemyDestroyed(*fakeEnemy(kind));
        const uint32_t before = mStage->getMatchScore();
        // The three kills have raised the multiplier by their gains, so it is set to a round 3
        // just before the wave ends.
        mStage->setMultiplier(3.0f);
        mStage->finishWave();
        // The float rate is widened to double before the product is cut to a whole number. Working
        // it out in another way could round to one point less.
        const auto bonus = static_cast<uint32_t>(1500.0 * static_cast<double>(c.mRate));
        EXPECT_EQ(mStage->getWaveBonus(), bonus);
        EXPECT_EQ(mStage->getMatchScore(), before + bonus);
        EXPECT_EQ(mStage->getTotalScore(), before + bonus);
        EXPECT_EQ(mStage->getMultiplier(), 1.0f);
        EXPECT_EQ(mStage->getDisplayedMultiplier(), 1.0f);
    }
}

TEST_F(HanasakaWaveTest, ReachedWaveStopsAt99AndRaisesTheStatistic) {
    setRecords();
    const Vx::iAchieveStat* stat = findStat(*mAchieve, "Stat_HanasakaWave");
    ASSERT_NE(stat, nullptr);
    struct CASE_T {
        uint8_t mWave;
        uint8_t mReached;
        int32_t mStat;  // held to the statistic's maximum of 50
    };
    // The reached wave is the number plus one and stops at 99. The cases share one play record, so
    // their order matters: wave 2 after wave 4 must leave the 5 in place.
    const CASE_T cases[] = {{4, 5, 5}, {2, 5, 5}, {40, 41, 41}, {98, 99, 50}, {99, 99, 50}, {250, 99, 50}};
    for (const CASE_T& c : cases) {
        mStage->mWaveNumber = c.mWave;
        mStage->finishWave();
        EXPECT_EQ(play().mHanasaka.mHanasaka_ReachWave, c.mReached) << int(c.mWave);
        EXPECT_EQ(stat->getInt(), c.mStat) << int(c.mWave);
    }
    mStage->setMatchScore(1234);
    mStage->recordHighScore();
    // A lower score offered after 1234 must not replace it.
    mStage->setMatchScore(99);
    mStage->recordHighScore();
    EXPECT_EQ(play().mHanasaka.mHanasaka_HighScore, 1234u);
}

// --- spawning ------------------------------------------------------------------------------

TEST_F(HanasakaWaveTest, KindsWaitForTheirStartSecondAndInterval) {
    tools::WaveRecordDesc wave = waveDesc();
    // Kind 0 starts at once and waits 30 frames between spawns, kind 1 starts at second 2 with no
    // wait, and kind 2 would start at second 100, which this match of 60 seconds does not reach.
    wave.mStartSeconds = {0.0f, 2.0f, 100.0f};
    wave.mDay[0] = {10, 0.5f};
    wave.mDay[1] = {10, 0.0f};
    setRecords(matchDesc(), wave);
    mStage->beginWave();
    // beginWave makes the platoon before any enemy exists, so it must be allowed to stand empty
    // until the first spawn.
    ASSERT_NE(platoon(), nullptr);
    EXPECT_NE(platoon()->mFlags & cChrPlatoon::FLAG_KEEP_EMPTY, 0u);
    EXPECT_NE(platoon()->mFlags & cChrPlatoon::FLAG_AI_ACTIVE, 0u);
    EXPECT_FLOAT_EQ(mStage->mRemaining, 3600.0f);
    // The tests put the stage into state 2 themselves, since beginWave alone does not make updateA
    // spawn.
    mStage->mState = 2;

    mStage->updateA();  // elapsed 0: kind 0 at once (timers start ready)
    EXPECT_EQ(countKind(0), 1u);
    EXPECT_EQ(countKind(1), 0u);
    EXPECT_EQ(mStage->getSpawnTimer(0), 0.0f);
    // A kind that has not yet spawned keeps a timer far above the intervals used here, so it
    // spawns on the very frame its start second is reached.
    EXPECT_EQ(mStage->getSpawnTimer(1), 10001.0f);
    // The timer grows after each frame's check: 30 frames of growth pass 31 frames on.
    for (int frame = 1; frame <= 30; ++frame) mStage->updateA();
    EXPECT_EQ(countKind(0), 1u) << "the interval of 30 frames has not passed";
    mStage->updateA();
    EXPECT_EQ(countKind(0), 2u);
    // The updates so far cover frames 0 to 31, and this loop goes on to 119. The next one is frame
    // 120, the first at second 2.
    for (int frame = 32; frame < 120; ++frame) mStage->updateA();
    EXPECT_EQ(countKind(1), 0u) << "kind 1 starts at second 2";
    mStage->updateA();
    EXPECT_EQ(countKind(1), 1u);
    mStage->updateA();
    EXPECT_EQ(countKind(1), 2u) << "interval 0: every frame";
    EXPECT_EQ(countKind(2), 0u);
    // Frames 0 to 121 make 122 updates, each taking one frame off the remaining time.
    EXPECT_FLOAT_EQ(mStage->mRemaining, 3600.0f - 122.0f);
}

TEST_F(HanasakaWaveTest, PlatoonLimitsEachKindAndNoPlatoonLimitsNothing) {
    tools::WaveRecordDesc wave = waveDesc();
    // With an interval of 0 each kind tries to spawn on every frame, so the limit of 2 is the only
    // thing that stops it.
    for (auto& spawn : wave.mDay) spawn = {2, 0.0f};
    setRecords(matchDesc(), wave);
    mStage->beginWave();
    mStage->mState = 2;
    for (int frame = 0; frame < 5; ++frame) mStage->updateA();
    for (uint8_t kind = 0; kind < 3; ++kind) EXPECT_EQ(countKind(kind), 2u) << int(kind);
    EXPECT_EQ(platoon()->getMemberCount(), 6u);
    for (const uint32_t id : platoon()->getMembers()) {
        const tCharacter* member = mCharacters->findCharacter(id);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->mPlatoonId, platoon()->mId);
    }

    // The platoon gone: no limit, and the new enemies join none.
    mCharacters->destroyPlatoon(mStage->getPlatoonId());
    // Without a platoon to count in, each of the three frames adds one of each kind: 2 + 3 = 5.
    for (int frame = 0; frame < 3; ++frame) mStage->updateA();
    for (uint8_t kind = 0; kind < 3; ++kind) EXPECT_EQ(countKind(kind), 5u) << int(kind);
}

// The kinds outlast their table's growth and a wave's start keeps only those of live
// characters.
TEST_F(HanasakaWaveTest, SpawnKindsAreKeptPerCharacterUntilTheyGo) {
    setRecords();
    std::vector<tCharacter*> enemies;
    for (int i = 0; i < 40; ++i) enemies.push_back(fakeEnemy(static_cast<uint8_t>(i % 3)));
    ASSERT_EQ(std::count(enemies.begin(), enemies.end(), nullptr), 0);
    // Setting a kind again replaces it, so enemy 4 goes from 1 to 0. Kind 7 does not exist and is
    // ignored, so enemy 5 keeps its 2.
    mStage->setSpawnKind(enemies[4]->getId(), 0);
    mStage->setSpawnKind(enemies[5]->getId(), 7);
    cChrCreateParamEnemy plain(1, "Aburamushi");
    const tCharacter* unmarked = create(plain);
    ASSERT_NE(unmarked, nullptr);
    // This character was not created by the manager, so the stage knows it only by its id. Its
    // entry can be read until beginWave drops the kinds of characters that are not alive.
    tCharacter gone;
    gone.mId = 0xFFFFFF00u;
    mStage->setSpawnKind(gone.mId, 1);
    EXPECT_EQ(mStage->getSpawnKind(gone), 1);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as set" : "after a wave's start");
        for (int i = 0; i < 40; ++i) {
            const int expected = i == 4 ? 0 : i == 5 ? 2 : i % 3;
            EXPECT_EQ(mStage->getSpawnKind(*enemies[static_cast<size_t>(i)]), expected) << i;
        }
        EXPECT_EQ(mStage->getSpawnKind(*unmarked), 0);
        mStage->beginWave();
    }
    EXPECT_EQ(mStage->getSpawnKind(gone), 0);
}

TEST_F(HanasakaWaveTest, SpawnPlacesComeFromTheDraws) {
    tools::WaveRecordDesc wave = waveDesc();
    // A limit of 1000 is out of reach, so 60 frames give 60 enemies of each kind and 180 in all.
    for (auto& spawn : wave.mDay) spawn = {1000, 0.0f};
    setRecords(matchDesc(), wave);
    mStage->beginWave();
    mStage->mState = 2;
    for (int frame = 0; frame < 60; ++frame) mStage->updateA();
    // Kinds 0 and 2 either drop from height 1200 or enter at floor level from x = -1100 or 1100,
    // while kind 1 only drops. About 84 drops and 18 entries on each side are to be expected; the
    // bounds at the end are far looser.
    int drops = 0, left = 0, right = 0;
    for (const tCharacter* enemy : mCharacters->getTeam(1).getMembers()) {
        const Vx::Vec3& at = enemy->getPosition();
        const float yaw = enemy->mAngle.y;
        EXPECT_EQ(at.z, 0.0f);
        if (mStage->getSpawnKind(*enemy) == 1) {
            EXPECT_EQ(at.y, 1200.0f);
            EXPECT_GE(std::fabs(at.x), 250.0f);
            EXPECT_LE(std::fabs(at.x), 700.0f);
            EXPECT_EQ(yaw, at.x < 0.0f ? 90.0f : -90.0f) << "kind 1 faces the other way";
        } else if (at.y == 1200.0f) {
            ++drops;
            EXPECT_GE(std::fabs(at.x), 150.0f);
            EXPECT_LE(std::fabs(at.x), 700.0f);
            EXPECT_EQ(yaw, at.x < 0.0f ? -90.0f : 90.0f);
        } else {
            EXPECT_EQ(at.y, 0.0f);
            EXPECT_EQ(std::fabs(at.x), 1100.0f);
            (at.x < 0.0f ? left : right)++;
            EXPECT_EQ(yaw, at.x < 0.0f ? -90.0f : 90.0f);
        }
        EXPECT_EQ(enemy->mColor & 0x0F, 1);
        // This single callback is the one through which an enemy's death reaches the stage and
        // scores.
        EXPECT_EQ(enemy->mUpdateCallbacks.size(), 1u);
    }
    EXPECT_EQ(mCharacters->getTeam(1).size(), 180u);
    // 120 draws of kinds 0 and 2: 70 % drops, 15 % each side.
    EXPECT_GT(drops, 60);
    EXPECT_GT(left, 5);
    EXPECT_GT(right, 5);
}

TEST_F(HanasakaWaveTest, NightGivesEveryEnemyTheNightAbilityAndItsEndTakesItAway) {
    setRecords();
    mStage->beginWave();
    mStage->mState = 2;
    mStage->updateA();
    const std::vector<tCharacter*> day = mCharacters->getTeam(1).getMembers();
    ASSERT_EQ(day.size(), 3u);
    // Made past the spawning, to show that the night goes by team and not by the stage's platoon.
    tCharacter* outsider = fakeEnemy(0);
    EXPECT_FALSE(mStage->isNight());
    mStage->mRemaining = 600.5f;  // the frame takes it into the last 10 seconds
    mStage->updateA();
    EXPECT_TRUE(mStage->isNight());
    for (const tCharacter* enemy : mCharacters->getTeam(1).getMembers()) EXPECT_TRUE(hasNight(*enemy));
    EXPECT_TRUE(hasNight(*outsider)) << "every character of the enemy team";

    // Spawned at night: night at once.
    for (int frame = 0; frame < 60; ++frame) mStage->updateA();
    const std::vector<tCharacter*> night = mCharacters->getTeam(1).getMembers();
    // The day's three enemies and the outsider make 4, so a larger team proves that at least one
    // enemy was spawned during the night.
    ASSERT_GT(night.size(), day.size() + 1);
    for (const tCharacter* enemy : night) EXPECT_TRUE(hasNight(*enemy));

    // Putting the clock back above the last 10 seconds ends the night, which must also take the
    // ability from enemies that were spawned with it.
    mStage->mRemaining = 3000.0f;
    mStage->updateA();
    EXPECT_FALSE(mStage->isNight());
    for (const tCharacter* enemy : mCharacters->getTeam(1).getMembers()) EXPECT_FALSE(hasNight(*enemy));
}

TEST_F(HanasakaWaveTest, NoCurrentWaveRecordSpawnsNothingAndCountsDown) {
    const std::vector<uint8_t> param = tools::writeWaveMatch(matchDesc());
    ASSERT_TRUE(mStage->setParamRecord(param.data(), param.size()));
    mStage->beginWave();
    mStage->mState = 2;
    for (int frame = 0; frame < 10; ++frame) mStage->updateA();
    EXPECT_EQ(mCharacters->getTeam(1).size(), 0u);
    EXPECT_FLOAT_EQ(mStage->mRemaining, 3590.0f);
    // Less than one frame is left, so the step would go to -0.5. The remaining time must stop at 0
    // and stay there, also in a mode without records.
    mStage->mRemaining = 0.5f;
    mStage->updateA();
    EXPECT_EQ(mStage->mRemaining, 0.0f);
    mStage->mMode = 5;
    mStage->updateA();
    EXPECT_EQ(mStage->mRemaining, 0.0f);
}

TEST_F(HanasakaWaveTest, DestroyedEnemiesScoreThroughTheirCallbackAndKillRemovesIt) {
    setRecords();
    mStage->beginWave();
    mStage->mState = 2;
    mStage->updateA();
    std::vector<tCharacter*> members;
    // The pointers are collected while the platoon still has its members, because the stage's kill
    // empties it and they could not be found through it afterwards.
    for (const uint32_t id : platoon()->getMembers()) members.push_back(mCharacters->findCharacter(id));
    ASSERT_EQ(members.size(), 3u);
    // Index 2 is of kind 2 because the kinds spawn in ascending order within one frame.
    members[2]->runUpdateCallbacks(0);  // kind 2's death has finished
    EXPECT_EQ(mStage->getMatchScore(), 300u);
    EXPECT_EQ(mStage->getWaveKills(2), 1);

    const uint32_t id = mStage->getPlatoonId();
    mStage->kill();
    for (tCharacter* member : members) {
        EXPECT_TRUE(member->mUpdateCallbacks.empty());
        // The callbacks are run once more after the kill: one left behind would call into the
        // stage and add to the score.
        member->runUpdateCallbacks(0);
    }
    EXPECT_EQ(mStage->getMatchScore(), 300u) << "no callback reaches the stage after its kill";
    cChrPlatoon* left = mCharacters->findPlatoon(id);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getMemberCount(), 0u);
    // The platoon outlives the stage, but with this flag cleared nothing asks for it to be kept
    // empty any longer.
    EXPECT_EQ(left->mFlags & cChrPlatoon::FLAG_KEEP_EMPTY, 0u);
}

TEST_F(HanasakaWaveTest, BeginMatchResetsTheMatchAndEndsTheWavesEnemies) {
    setRecords();
    mStage->beginWave();
    mStage->mState = 2;
    mStage->updateA();
    mStage->onEnemyDestroyed(*fakeEnemy(0));
    mStage->addBloom(-40.0f);
    mStage->beginMatch();
    EXPECT_EQ(mStage->getBloom(), 100.0f);
    EXPECT_EQ(mStage->getMatchScore(), 0u);
    EXPECT_EQ(mStage->getMultiplier(), 1.0f);
    EXPECT_EQ(mStage->getSinceKill(), 0.0f);
    EXPECT_EQ(mStage->getRunKills(0), 1u) << "the run's counts stay";
    // The enemies of the old wave are only told to end and are still members at this point. The
    // comparison also accepts states after dying.
    for (const uint32_t id : platoon()->getMembers()) {
        const tCharacter* member = mCharacters->findCharacter(id);
        ASSERT_NE(member, nullptr);
        EXPECT_GE(member->getState(), Vx::Task::STATE_DYING);
    }
    mStage->resetRunCounters();
    EXPECT_EQ(mStage->getRunKills(0), 0u);
}

// --- arena ---------------------------------------------------------------------------------

TEST_F(HanasakaWaveTest, MoveEnemyAimsAboutItsFloorBandsTarget) {
    setRecords();
    struct CASE_T {
        uint8_t mWave;
        float mGround;
        uint8_t mBand;
        float mRadius;  // the radius used
    };
    // The floors change at 200, so 199 is band 0 and 200 is band 1, and a height below zero counts
    // as band 0. Only tier 3 on the lowest band aims wider, at 50 * 1.5 = 75; the same tier on
    // band 1 keeps 50.
    const CASE_T cases[] = {{0, 0.0f, 0, 50.0f},   {0, 199.0f, 0, 50.0f}, {1, 200.0f, 1, 50.0f},
                            {2, 450.0f, 2, 50.0f}, {3, 600.0f, 3, 50.0f}, {3, 100.0f, 0, 75.0f},
                            {9, -30.0f, 0, 75.0f}, {3, 399.0f, 1, 50.0f}};
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(std::to_string(c.mWave) + " at " + std::to_string(c.mGround));
        EXPECT_EQ(Stage::floorBand(c.mGround), c.mBand);
        mStage->mWaveNumber = c.mWave;
        tCharacter* enemy = fakeEnemy(0, Vx::Vec3(-500.0f, c.mGround, 40.0f));
        enemy->mGroundHeight = c.mGround;
        mStage->moveEnemy(*enemy, 90.0f, 50.0f);
        const auto target = matchDesc().mTiers[mStage->getTier()].mTargets[c.mBand];
        // The goal lies on a circle about the target, so only its distance is fixed and not its
        // place. That distance must equal the radius used.
        const float dx = enemy->getEasePosX().mEnd - target[0];
        const float dz = enemy->getEasePosZ().mEnd - target[1];
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), c.mRadius, 1e-3f);
        EXPECT_TRUE(enemy->getEasePosX().isActive());
        EXPECT_EQ(enemy->getEasePosX().mKind, Vx::iEasing::Parabolic);
        EXPECT_EQ(enemy->getEasePosX().mStart, -500.0f);
        EXPECT_EQ(enemy->getEasePosZ().mStart, 40.0f);
        // Facing toward the draw g, where (sin g, cos g) points from the target to the goal.
        const float g = std::atan2(dx, dz) * 180.0f / std::numbers::pi_v<float>;
        EXPECT_NEAR(enemy->getEaseAngle().mEnd.y, g, 1e-2f);
        // The start angle may be moved by whole turns so that the enemy turns by no more than half
        // a turn.
        EXPECT_LE(std::fabs(enemy->getEaseAngle().mStart.y - g), 180.0f + 1e-3f) << "the shorter way round";
    }
}

// An enemy ordered again from the yaw of its last order reuses that yaw's sine and cosine;
// from any other yaw (even one bit away, as -0 from +0) they are worked out again. Each order
// must start its turn where the uncached lerp puts it, bit for bit: the draw is made again from
// a pool seeded alike.
TEST_F(HanasakaWaveTest, MoveEnemyTurnsFromTheYawItStandsAtWhenOrderedAgain) {
    setRecords();
    mStage->mWaveNumber = 1;
    tCharacter* enemy = fakeEnemy(0);
    ASSERT_NE(enemy, nullptr);
    constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
    // -90 is where a character starts; the entry starts at +0.
    const float yaws[] = {-90.0f, -90.0f, 45.0f, 45.0f, 0.0f, -0.0f, 170.0f, -170.0f, 725.0f, 0.0f};
    uint32_t seed = 100;
    for (const float yaw : yaws) {
        SCOPED_TRACE(yaw);
        enemy->mAngle.y = yaw;
        // The old pool is destroyed before the next is built. A plain assignment would build the
        // new one first, and two pools would exist for a moment.
        mPool.reset();
        mPool = std::make_unique<Vx::cRandomPool>(1, seed);
        // This draws with the seed that moveEnemy is about to get, so g is the angle it will use.
        // That works only while the angle is the first thing moveEnemy draws and has this same
        // range.
        const float g = Vx::randomFloat(-std::numbers::pi_v<float>, std::numbers::pi_v<float>);
        mPool.reset();
        mPool = std::make_unique<Vx::cRandomPool>(1, seed++);
        mStage->moveEnemy(*enemy, 60.0f, 50.0f);
        const float expected = Vx::lerpAngle(yaw / kRadToDeg, g) * kRadToDeg;
        // The bits are compared because a float comparison takes -0 and +0 as equal and would hide
        // a wrongly reused entry.
        EXPECT_EQ(std::bit_cast<uint32_t>(enemy->getEaseAngle().mStart.y), std::bit_cast<uint32_t>(expected));
        EXPECT_EQ(enemy->getEaseAngle().mEnd.y, g * kRadToDeg);
    }
}

TEST_F(HanasakaWaveTest, ShotsHeadingForTheFlowerBox) {
    // The box spans (-100, 0, -100) to (100, 300, 100).
    setRecords();
    struct CASE_T {
        const char* mName;
        Vx::Vec3 mFrom, mTo;
        float mRadius;
        bool mHeading;
    };
    // The move has to reach the box within its own length plus the radius: from -150 to -120 falls
    // short of the face at -100, but a radius of 25 brings it to -95. A move lying in the face
    // plane does not count, half a unit further in does, and a shot without a move has no heading
    // even inside the box.
    const CASE_T cases[] = {
        {"straight across", {-500, 100, 0}, {500, 100, 0}, 0.0f, true},
        {"reaches the face this frame", {-150, 100, 0}, {-120, 100, 0}, 0.0f, false},
        {"reaches it with its radius", {-150, 100, 0}, {-120, 100, 0}, 25.0f, true},
        {"from inside", {0, 100, 0}, {10, 100, 0}, 0.0f, true},
        {"away from it", {-150, 100, 0}, {-200, 100, 0}, 500.0f, false},
        {"along the face, outside", {-100.5f, 100, -500}, {-100.5f, 100, 500}, 0.0f, false},
        {"along the face plane", {-100, 100, -500}, {-100, 100, 500}, 0.0f, false},
        {"just inside the face", {-99.5f, 100, -500}, {-99.5f, 100, 500}, 0.0f, true},
        {"over the top", {-500, 301, 0}, {500, 301, 0}, 0.0f, false},
        {"falling onto it", {0, 400, 0}, {0, 350, 0}, 60.0f, true},
        {"no move", {0, 100, 0}, {0, 100, 0}, 100.0f, false},
    };
    for (const CASE_T& c : cases) {
        EXPECT_EQ(mStage->isHeadingForFlower(c.mFrom, c.mTo, c.mRadius), c.mHeading) << c.mName;
    }
}

TEST_F(HanasakaWaveTest, ArenaObjectsShowByTier) {
    // An ending of _L and a digit shows an object in that tier only, and a u after it means that
    // tier and those above. A name without such an ending always shows. In Arch_Lx_L1 the first _L
    // has no digit, and the later _L1 decides.
    const char* const names[] = {"Wall_L2", "Wall_L2u", "Rock_L0", "Floor_L3u", "Plain", "Arch_Lx_L1"};
    for (const char* name : names) {
        auto object = std::make_unique<cBgObjectBox>();
        object->setName(name);
        mStage->addObject(std::move(object));
    }
    struct CASE_T {
        uint8_t mWave;
        bool mShown[6];
    };
    const CASE_T cases[] = {{0, {false, false, true, false, true, false}},
                            {1, {false, false, false, false, true, true}},
                            {2, {true, true, false, false, true, false}},
                            {3, {false, true, false, true, true, false}}};
    for (const CASE_T& c : cases) {
        mStage->mWaveNumber = c.mWave;
        // The same objects are arranged again for each tier, so this also checks that one forced
        // off earlier comes back: Wall_L2u is off in tier 1 and on in tier 2.
        mStage->arrangeArena();
        for (size_t i = 0; i < std::size(names); ++i) {
            EXPECT_EQ(!mStage->getObjects()[i]->isForcedOff(), c.mShown[i])
                << names[i] << " tier " << int(c.mWave);
        }
    }
}

// --- a match through the frame loop ----------------------------------------------------------

TEST_F(HanasakaWaveTest, ScriptedMatchOfTwoWaves) {
    tools::WaveMatchDesc match = matchDesc();
    match.mMatchSeconds = 5;
    match.mNightSeconds = 1;
    tools::WaveRecordDesc wave = waveDesc();
    wave.mDay = {{{10, 0.5f}, {1, 1.0f}, {1, 1.0f}}};
    wave.mNight = wave.mDay;
    setRecords(match, wave);
    // The task list takes the stage from here on, so the fixture gives up its pointer and TearDown
    // will not delete it a second time.
    Stage* stage = mStage.release();
    ASSERT_TRUE(mTasks->add(stage, tBg::kTaskList));

    stage->beginMatch();
    uint32_t expected = 0;
    uint32_t reached = 0;
    for (uint8_t number = 0; number < 2; ++number) {
        // The number has to be set before the wave begins, since it selects the tier and the
        // record.
        stage->mWaveNumber = number;
        stage->beginWave();
        stage->mState = 2;
        uint32_t waveKills = 0;
        float multiplier = 1.0f;
        uint32_t waveScore = 0;
        // 300 frames are the whole match of 5 seconds, so the clock stands at 0 afterwards. Kills
        // fall on frames 49, 99 and so on to 299, six in all.
        for (int frame = 0; frame < 300; ++frame) {
            mTasks->updateFrame();
            // Every 50 frames a kind-0 enemy of the platoon dies.
            if (frame % 50 != 49) continue;
            // The ids are copied, because killing a member below may change the platoon's own list
            // while the loop runs over it.
            const std::vector<uint32_t> ids = mCharacters->findPlatoon(stage->getPlatoonId())->getMembers();
            for (const uint32_t id : ids) {
                tCharacter* member = mCharacters->findCharacter(id);
                if (!member || stage->getSpawnKind(*member) != 0 ||
                    member->getState() != Vx::Task::STATE_LIVE)
                    continue;
                // The stage's decay has run since the last kill: read the multiplier it holds.
                multiplier = stage->getMultiplier();
                const auto points = static_cast<uint32_t>(100.0 * static_cast<double>(multiplier));
                waveScore += points;
                ++waveKills;
                // The callback scores the kill, then kill() ends the character. The gain of 0.5
                // checked afterwards shows that the kill was counted once and not twice.
                member->runUpdateCallbacks(0);
                member->kill();
                EXPECT_FLOAT_EQ(stage->getMultiplier(), multiplier + 0.5f);
                break;
            }
        }
        EXPECT_EQ(stage->mRemaining, 0.0f);
        EXPECT_TRUE(stage->isNight());
        EXPECT_EQ(waveKills, 6u);
        stage->addBloom(number == 0 ? -5.0f : -50.0f);
        stage->mState = 3;
        stage->finishWave();
        const float rate = number == 0 ? 0.5f : 0.3f;  // bloom 95 %, then 45 %
        // Kills come 50 frames apart, before the decay begins at 60, so six of them take the
        // multiplier to 1 + 6 * 0.5 = 4. The bloom loss cuts it to 3, which makes each kill worth
        // 100 * 3 = 300. The bonus is 900 in the first wave and 540 in the second.
        const auto bonus = static_cast<uint32_t>(waveKills * 300.0 * static_cast<double>(rate));
        EXPECT_EQ(stage->getWaveBonus(), bonus);
        // The total starts again with each wave, while the match score runs on over both.
        EXPECT_EQ(stage->getTotalScore(), waveScore + bonus);
        expected += waveScore + bonus;
        EXPECT_EQ(stage->getMatchScore(), expected);
        EXPECT_EQ(stage->getWaveKills(0), waveKills);
        reached = number + 1u;
    }
    stage->recordHighScore();
    EXPECT_EQ(play().mHanasaka.mHanasaka_HighScore, expected);
    EXPECT_EQ(play().mHanasaka.mHanasaka_ReachWave, reached);
    EXPECT_EQ(findStat(*mAchieve, "Stat_HanasakaWave")->getInt(), 2);
    // The bloom is not refilled between waves: 100 - 5 - 50 leaves 45.
    EXPECT_FLOAT_EQ(stage->getBloom(), 45.0f);
    // The clock has run out, but the stage goes on updating, and the least step of 1 lets the
    // display reach the score exactly.
    for (int frame = 0; frame < 300; ++frame) mTasks->updateFrame();
    EXPECT_EQ(stage->getDisplayedScore(), expected) << "the display has caught up";
    stage->kill();
}

}  // namespace
}  // namespace yoha::test
