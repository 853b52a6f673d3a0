/*
 * Tests cutting ripe rice and what follows from it: the hills felled by a swing, the bundles laid,
 * the progress and the quality gains rated at the end. Most cutting tests add hit points to the
 * heroine, call cut() on the live step and read back its own count, the field's count, the
 * experience and the bundles. These values live on between swings, so tests with several rows
 * reset what they compare. Finishing the step through a frame takes it off the field's list.
 */
#include "farming/cSoilworkSyukaku.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "HarvestFixture.h"

namespace yoha::test {
namespace {

// A live harvest step; the heroine (harvesting, normal state) at the field's centre.
class SoilworkSyukakuTest : public HarvestFixture {
protected:
    void SetUp() override {
        HarvestFixture::SetUp();
        mStep = &step<cSoilworkSyukaku>(iSoilwork::TYPE_SYUKAKU);
        mHeroine.mAct = 5;
    }

    cSoilworkSyukaku* mStep = nullptr;
};

// A swing cuts as many hills as the smaller of the power (at least 1) and the unused hit points.
// With power 3, four hit points and two of them used, two hills fall and all four points end up
// used.
TEST_F(SoilworkSyukakuTest, ASwingCutsAHillForEachUnusedHitPointUpToItsPower) {
    const struct {
        const char* mName;
        int32_t mPower;  // "Syukaku_Power1"; 0: not learned
        size_t mHits;
        size_t mUsed;  // of them already used by an earlier swing
        uint32_t mCut;
    } cases[] = {
        {"power 3, two hit points", 3, 2, 0, 2},
        {"power 3, five hit points", 3, 5, 0, 3},
        {"power 1 counts 1", 1, 3, 0, 1},
        {"no skill counts 1", 0, 3, 0, 1},
        {"used hit points count no more", 3, 4, 2, 2},
        {"no hit points", 3, 0, 0, 0},
    };
    for (const auto& c : cases) {
        db().mSkills.clear();
        tanbo().SoilworkXp[cSoilworkSyukaku::kXpCategory] = 0.0f;
        mHeroine.mSickleHits.clear();
        mStep->mCut = 0;
        if (c.mPower > 0) learnIntSkill("Syukaku_Power1", {c.mPower});
        plantHills(100);
        for (size_t i = 0; i < c.mHits; ++i) addHit(0.0f, 10.0f * static_cast<float>(i));
        for (size_t i = 0; i < c.mUsed; ++i) mHeroine.mSickleHits[i].mbUsed = true;
        mStep->cut();
        EXPECT_EQ(mStep->mCut, c.mCut) << c.mName;
        EXPECT_EQ(soil().mInakabuCutCount, c.mCut) << c.mName;
        EXPECT_EQ(soil().getStandingHillCount(), 100 - c.mCut) << c.mName;
        EXPECT_FLOAT_EQ(xp(cSoilworkSyukaku::kXpCategory), 2.0f * static_cast<float>(c.mCut)) << c.mName;
        size_t used = 0;
        for (const auto& hit : mHeroine.mSickleHits) used += hit.mbUsed ? 1 : 0;
        // One hit point is spent per hill cut and no more: with power 3 and five points, two stay
        // unused.
        EXPECT_EQ(used, c.mUsed + c.mCut) << c.mName;
    }
}

TEST_F(SoilworkSyukakuTest, AHitCutsItsOwnHillOrTheNearestStanding) {
    plantHills(0);
    for (float x : {-200.0f, 0.0f, 200.0f}) soil().Inakabus.emplace_back(x, 0.0f, 0.0f);
    soil().refreshInakabuCount();
    learnIntSkill("Syukaku_Power1", {3});
    addHit(190.0f, 0.0f);      // nearest to the third
    addHit(0.0f, 0.0f, 0);     // names the first
    // The first hit point takes index 2 and the second index 0, so only index 1 at x 0 still
    // stands for the third, and it falls although it is 300 away.
    addHit(-300.0f, 0.0f, 0);  // names the first, which is cut by then: the nearest standing
    mStep->cut();
    EXPECT_TRUE(soil().Inakabus[0].mbCut);
    EXPECT_TRUE(soil().Inakabus[1].mbCut);
    EXPECT_TRUE(soil().Inakabus[2].mbCut);
    // Nothing stands: the hit point is used up and cuts nothing.
    addHit(0.0f, 0.0f);
    mStep->cut();
    EXPECT_EQ(mStep->mCut, 3u);
    EXPECT_TRUE(mHeroine.mSickleHits.back().mbUsed);
    EXPECT_FLOAT_EQ(xp(cSoilworkSyukaku::kXpCategory), 6.0f);
}

TEST_F(SoilworkSyukakuTest, OnlyTheFarmingHeroineInAPaddyCuts) {
    plantHills(10);
    addHit(0.0f, 0.0f);
    mHeroine.mPaddy = nullptr;  // her work position is no number
    mStep->cut();
    mHeroine.mPaddy = paddy();
    mHeroine.mPlayerMode = 2;
    mStep->cut();
    EXPECT_EQ(mStep->mCut, 0u);
    // The refused swings must leave the hit point unused, because the same one cuts a hill as soon
    // as the mode is 3.
    EXPECT_FALSE(mHeroine.mSickleHits[0].mbUsed);
    mHeroine.mPlayerMode = 3;
    mStep->cut();
    EXPECT_EQ(mStep->mCut, 1u);
}

// Bundles follow the field's cut count, not the step's: 24 hills start out cut, so the first swing
// makes 25 and lays one. By the end the step has counted 4 and the field 75.
TEST_F(SoilworkSyukakuTest, EveryTwentyFifthCutHillLaysABundleUpToTwenty) {
    plantHills(600, 24);
    mHeroine.setPosition({700.0f, 0.0f, -30.0f});  // the bundle stays in the field
    mHeroine.mPaddy = paddy();
    addHit(0.0f, 0.0f);
    mStep->cut();
    ASSERT_EQ(soil().Inatabas.size(), 1u) << "the 25th hill";
    const cSpecTanboInataba& bundle = soil().Inatabas[0];
    EXPECT_FLOAT_EQ(bundle.mPosition.mEnd.x, 500.0f);
    EXPECT_FLOAT_EQ(bundle.mPosition.mEnd.z, -30.0f);
    EXPECT_TRUE(bundle.mbActive) << "falling in";

    addHit(0.0f, 0.0f);
    mStep->cut();
    EXPECT_EQ(soil().Inatabas.size(), 1u) << "the 26th";
    // Marks 23 hills cut without a swing, which raises the field's count from 26 to 49 and lays no
    // bundle.
    for (size_t i = 26; i < 49; ++i) soil().Inakabus[i].mbCut = true;
    soil().refreshInakabuCount();
    addHit(0.0f, 0.0f);
    mStep->cut();
    EXPECT_EQ(soil().Inatabas.size(), 2u) << "the 50th";

    // Twenty bundles fill the field: the 75th hill is cut and counted, but lays none.
    soil().Inatabas.resize(cSpecTanboSoil::kMaxBundles);
    for (size_t i = 50; i < 74; ++i) soil().Inakabus[i].mbCut = true;
    soil().refreshInakabuCount();
    addHit(0.0f, 0.0f);
    mStep->cut();
    EXPECT_EQ(soil().Inatabas.size(), cSpecTanboSoil::kMaxBundles);
    EXPECT_EQ(soil().mInakabuCutCount, 75);
    EXPECT_EQ(mStep->mCut, 4u) << "the 25th, 26th, 50th and 75th";

    // Laid directly: not without the heroine, not at a point that is no number.
    soil().Inatabas.clear();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each call breaks one condition alone: here the point is bad and her state is good, below the
    // point is good and her mode is 0.
    mStep->addBundle({nan, 0.0f, 0.0f});
    mHeroine.mPlayerMode = 0;
    mStep->addBundle({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(soil().Inatabas.empty());
}

// The number is the hills divided by 25, rounded down, but at least 1 while there are hills: 49
// gives 1 and 50 gives 2. The seven bundles put in beforehand are replaced, not added to.
TEST_F(SoilworkSyukakuTest, ResetBundlesLaysOnePerTwentyFiveHills) {
    for (const auto& [hills, bundles] :
         std::vector<std::pair<size_t, size_t>>{{24, 1}, {49, 1}, {50, 2}, {0, 0}}) {
        plantHills(hills);
        soil().Inatabas.resize(7);
        soil().resetBundles();
        EXPECT_EQ(soil().Inatabas.size(), bundles) << hills;
        for (const cSpecTanboInataba& bundle : soil().Inatabas) EXPECT_TRUE(bundle.mbActive) << hills;
    }
    plantHills(40, 3);
    soil().harvestAll();
    EXPECT_EQ(soil().mInakabuCutCount, 40);
    EXPECT_EQ(soil().getStandingHillCount(), 0);
    EXPECT_FLOAT_EQ(mStep->getProgress(), 1.0f);
    plantHills(0);
    EXPECT_FLOAT_EQ(mStep->getProgress(), 0.0f) << "no hills";
}

// The rows pin the shape of each weight. Progress falls from 1 at 1.0 through 0.5 at 1.1 and 0 at
// 1.2 to -1 at 1.4. High dryness is 0.5 at 0.75 and 1 at 1.0, while low dryness is already 1 at
// 0.75. Water is full from about a third, so a volume of 0.1 gives 0.3.
TEST_F(SoilworkSyukakuTest, TheEvaluationWeighsDrynessWeatherRipenessAndWater) {
    cSpecTanboIneGrow& crop = soil().getIneGrow();
    const struct {
        const char* mName;
        float mDry;
        uint8_t mWeather;
        float mProgress;
        float mVolume;
        WEIGHTS_T mWeights;
    } cases[] = {
        {"ripe, wet, fine",
         0.0f,
         0,
         1.0f,
         0.5f,
         {{"Syukaku_Sun", 1.0}, {"Syukaku_Progress", 1.0}, {"Syukaku_Water", 1.0}}},
        {"progress 1.2", 0.0f, 1, 1.2f, 0.5f, {{"Syukaku_Water", 1.0}}},
        {"progress 1.4",
         1.0f,
         2,
         1.4f,
         0.5f,
         {{"Syukaku_Dry_High", 1.0},
          {"Syukaku_Dry_Low", 1.0},
          {"Syukaku_Rain", 1.0},
          {"Syukaku_Progress", -1.0},
          {"Syukaku_Water", 1.0}}},
        {"half dry, snow, a little water",
         0.75f,
         3,
         1.1f,
         0.1f,
         {{"Syukaku_Dry_High", 0.5},
          {"Syukaku_Dry_Low", 1.0},
          {"Syukaku_Rain", 1.0},
          {"Syukaku_Progress", 0.5},
          {"Syukaku_Water", 0.1 / 0.3333}}},
    };
    for (const auto& c : cases) {
        clearQualities();
        crop.mDryRate = c.mDry;
        crop.mProgress = c.mProgress;
        date().mClimates[1].mWeather = c.mWeather;
        tanbo().getWater()->mVolume = c.mVolume;
        ASSERT_EQ(date().getWeather(), c.mWeather);
        mStep->evaluate();
        expectGains(c.mWeights, c.mName);
        EXPECT_FLOAT_EQ(crop.mDryRate, c.mDry) << c.mName << ": water in the field, no drying";
    }
    EXPECT_TRUE(mWorld.mMsgLog.empty());
}

TEST_F(SoilworkSyukakuTest, ADrainedFieldDriesTheRiceAndTheStepOpensHanging) {
    cSpecTanboIneGrow& crop = soil().getIneGrow();
    crop.mDryRate = 0.9f;
    tanbo().getWater()->mVolume = 0.0f;
    setDate(3, 2, 1, 9.0f);
    mStep->mState = iSoilwork::kStateFinished;
    frame();
    EXPECT_FLOAT_EQ(crop.mDryRate, 1.0f) << "0.9 + 0.25, at most 1";
    ASSERT_EQ(mWorld.mMsgLog.size(), 1u);
    EXPECT_EQ(mWorld.mMsgLog[0].mText, "Syukaku_Result_Dry");
    EXPECT_EQ(mWorld.mMsgLog[0].mColour, cSoilworkSyukaku::kDryColour);
    // Seasons and days count from 0 with three days to a season, so season 2 and day 1 give 2 x 3
    // + 1 = 7.
    EXPECT_EQ(result().mSyukaku_Day, 7) << "autumn's second day";
    EXPECT_EQ(tanbo().getSoilwork(iSoilwork::TYPE_SYUKAKU), nullptr);
    EXPECT_NE(tanbo().getSoilwork(iSoilwork::TYPE_HASAGAKE), nullptr);

    // The frame took the old step off the list, so mStep is not used from here on. Starting at 0.5
    // keeps the drying under the cap of 1, so its full amount shows.
    auto& again = step<cSoilworkSyukaku>(iSoilwork::TYPE_SYUKAKU);
    crop.mDryRate = 0.5f;
    again.evaluate();
    EXPECT_FLOAT_EQ(crop.mDryRate, 0.5f + kSyukakuDry);
}

}  // namespace
}  // namespace yoha::test
