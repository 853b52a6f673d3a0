/*
 * Follows the crop from seed selection to planting with the real steps. Adding the selection step
 * fixes the number of seedlings; its evaluation commits the tub, rates the concentration, sows the
 * nursery and starts the crop, after which a frame brings the raising step. Raising ends when
 * seedlings reach the inventory or at a deadline, and its evaluation rates sowing and warmth and
 * holds the crop's progress until planting. Steps, flags, result and crop are shared through tanbo
 * and soil, so the loops reset what the next case needs.
 */
#include "farming/cSoilworkSenbetsu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SeedlingFixture.h"
#include "farming/cSoilworkIkubyo.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// Seed selection and raising seedlings with the real steps; the crop's yearly boost already
// taken, so that starting it adds nothing to its qualities.
class SoilworkSeedlingTest : public SeedlingFixture {
protected:
    void SetUp() override {
        SeedlingFixture::SetUp();
        tanbo().clearSoilworks();
        soil().getIneGrow().mBoostYear = cSpecTanboIneGrow::calcBoostYear();
    }
    // The cast is unchecked: STEP has to be the class that tanbo creates for this type number.
    template <class STEP>
    STEP* add(uint8_t type) {
        return static_cast<STEP*>(tanbo().addSoilwork(type));
    }
};

// The count is set as the step is added, so harvests and flag have to be in place first. It is 50
// doubled per harvest and capped at 500: three harvests give 400, four would give 800 and stay at
// 500. Free play starts at the cap.
TEST_F(SoilworkSeedlingTest, TheYearsSeedlingsDoubleWithEveryHarvest) {
    const struct {
        uint16_t mHarvests;
        bool mbFreePlay;
        uint16_t mSeedlings;
    } cases[] = {{0, false, 50},  {1, false, 100}, {2, false, 200}, {3, false, 400},
                 {4, false, 500}, {9, false, 500}, {0, true, 500}};
    for (const auto& c : cases) {
        setFlag("FreePlay", c.mbFreePlay);
        tanbo().mHarvestCount = c.mHarvests;
        tanbo().clearSoilworks();
        add<cSoilworkSenbetsu>(iSoilwork::TYPE_SENBETSU);
        EXPECT_EQ(tanbo().mNaeSourceCount, c.mSeedlings) << c.mHarvests << " " << c.mbFreePlay;
    }
}

TEST_F(SoilworkSeedlingTest, BeforeTheStoryAllowsItSeedSelectionEndsAtOnce) {
    const struct {
        bool mbFreePlay;
        bool mbRecovered;
        bool mbAtOnce;
    } cases[] = {{false, false, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        setFlag("FreePlay", c.mbFreePlay);
        setFlag("302_DiverivRecover", c.mbRecovered);
        tanbo().clearSoilworks();
        soil().clearRiceHills();
        // A step that is already finished gets evaluated and removed by the next frame, so its
        // state has to be read before that.
        const cSoilworkSenbetsu* step = add<cSoilworkSenbetsu>(iSoilwork::TYPE_SENBETSU);
        EXPECT_EQ(step->mState >= iSoilwork::kStateFinished, c.mbAtOnce);
        frame();
        EXPECT_EQ(tanbo().getSoilwork(iSoilwork::TYPE_SENBETSU) == nullptr, c.mbAtOnce);
        EXPECT_EQ(tanbo().getSoilwork(iSoilwork::TYPE_IKUBYO) != nullptr, c.mbAtOnce) << "raising follows";
        EXPECT_EQ(soil().Inakabus.size(), c.mbAtOnce ? cSpecTanboSoil::kSeedbedHills : 0u);
    }
}

// Senbetsu_Light is (1 - rate) cubed: 0.15 gives 0.85 x 0.85 x 0.85 = 0.614125. Senbetsu_Heavy_Min
// is 0 at a rate of 0.2 and rises to either side, to 0.25 at 0.15 and 0.5 at 0.6, while
// Senbetsu_Heavy_Max grows above 0.2 alone. Senbetsu_Shio_Light needs tool 3 and is 1 at 0.15, so
// 0.005 gives 0.005 / 0.15 = 1/30.
TEST_F(SoilworkSeedlingTest, TheEvaluationWeighsTheConcentrationAndTheJar) {
    const struct {
        float mRate;
        uint8_t mTool;
        WEIGHTS_T mWeights;
    } cases[] = {
        // 0.2: c = 0.5, neither too light nor too heavy.
        {0.2f, 2, {{"Senbetsu_Light", 0.512}, {"Senbetsu_Doro", 1}}},
        {0.15f,
         3,
         {{"Senbetsu_Light", 0.614125},
          {"Senbetsu_Heavy_Min", 0.25},
          {"Senbetsu_Shio", 1},
          {"Senbetsu_Shio_Light", 1}}},
        {0.6f,
         3,
         {{"Senbetsu_Light", 0.064},
          {"Senbetsu_Heavy_Min", 0.5},
          {"Senbetsu_Heavy_Max", 0.5},
          {"Senbetsu_Shio", 1}}},
        // Hardly anything dissolved: no jar gain; salt still weighs its light selection.
        {0.005f, 2, {{"Senbetsu_Light", 0.985074875}, {"Senbetsu_Heavy_Min", 0.975}}},
        {0.005f,
         3,
         {{"Senbetsu_Light", 0.985074875},
          {"Senbetsu_Heavy_Min", 0.975},
          {"Senbetsu_Shio_Light", 1.0 / 30.0}}},
        // Other tools: no jar gain at all.
        {0.6f, 1, {{"Senbetsu_Light", 0.064}, {"Senbetsu_Heavy_Min", 0.5}, {"Senbetsu_Heavy_Max", 0.5}}},
        {1.0f, 0, {{"Senbetsu_Heavy_Min", 1}, {"Senbetsu_Heavy_Max", 1}}},
    };
    for (const auto& c : cases) {
        tanbo().clearSoilworks();
        soil().getIneGrow().mbStart = false;
        auto* step = add<cSoilworkSenbetsu>(iSoilwork::TYPE_SENBETSU);
        step->mTool = c.mTool;
        // With no tub attached, evaluate rates the concentration found in the result, so the case
        // writes it there directly.
        result().mSenbetsu_WeightRate = c.mRate;
        clearQualities();
        step->evaluate();
        expectGains(c.mWeights, std::to_string(c.mRate) + " tool " + std::to_string(c.mTool));
    }
}

TEST_F(SoilworkSeedlingTest, TheEvaluationCommitsTheTubSowsTheNurseryAndStartsTheCrop) {
    setFlag("FreePlay");
    auto* step = add<cSoilworkSenbetsu>(iSoilwork::TYPE_SENBETSU);
    step->mTool = 3;
    // Set after adding the step, because in free play that writes 500 into the count.
    tanbo().mNaeSourceCount = 50;
    auto task = std::make_unique<tTanemomiSenbetsu>(Vx::Matrix::identity);
    step->mpTask = task.get();
    task->mDensity = 1.2f;
    task->mConcentration = 0.2f / 0.3f;
    // A stray hill outside the nursery: the exact count of 462 and the bounds below hold only if
    // sowing replaces what stood in the soil.
    soil().Inakabus.emplace_back(300.0f, 0.0f, 300.0f);
    clearQualities();
    step->evaluate();

    EXPECT_TRUE(task->isCommitted());
    EXPECT_EQ(tanbo().mNaeSourceCount, 27);
    EXPECT_EQ(result().mSenbetsu_Tool, 3);
    EXPECT_FLOAT_EQ(result().mSenbetsu_WeightRate, 0.2f / 0.3f);
    EXPECT_GT(soil().getIneGrow().Potential[0], 0.0) << "rated by the committed concentration";

    ASSERT_EQ(soil().Inakabus.size(), 462u);
    EXPECT_EQ(soil().getInakabuCount(), 462);
    size_t perBed[3] = {};
    for (const auto& hill : soil().Inakabus) {
        const Vec3 at = hill.mMatrix.getTranslation();
        EXPECT_GE(at.x, -150.0f);
        EXPECT_LE(at.x, 150.0f);
        EXPECT_GE(at.z, -40.0f);
        EXPECT_LE(at.z, 40.0f);
        // The beds lie at heights 10, 65 and 120, so the height gives the bed's index. The
        // assertion rejects anything in between before perBed is indexed.
        const int bed = static_cast<int>(std::lround((at.y - 10.0f) / 55.0f));
        ASSERT_TRUE(bed >= 0 && bed < 3 && at.y == 10.0f + 55.0f * bed) << at.y;
        ++perBed[bed];
    }
    EXPECT_EQ(perBed[0], 154u);
    EXPECT_EQ(perBed[1], 154u);
    EXPECT_EQ(perBed[2], 154u);
    const cSpecTanboIneGrow& crop = soil().getIneGrow();
    EXPECT_EQ(crop.mPhase, cSpecTanboIneGrow::PHASE_IKUBYO);
    EXPECT_TRUE(crop.mbIkubyo);
    frame();
    EXPECT_NE(tanbo().getSoilwork(iSoilwork::TYPE_IKUBYO), nullptr);
}

// Under the same fixed deviation the salt bath lowers the onset from 1.0 to 0.25. That needs the
// tub to be committed before the roll; rolled first, both rounds would end at 1.0.
TEST_F(SoilworkSeedlingTest, TheSeedlingDiseaseIsRolledWithTheCommittedSaltBath) {
    setFlag("FreePlay");
    setDeviation(2.0f);
    for (const bool withTub : {false, true}) {
        tanbo().clearSoilworks();
        result().reset();
        auto* step = add<cSoilworkSenbetsu>(iSoilwork::TYPE_SENBETSU);
        step->mTool = 3;
        auto task = std::make_unique<tTanemomiSenbetsu>(Vx::Matrix::identity);
        task->mConcentration = 1.0f;
        if (withTub) step->mpTask = task.get();
        soil().getIneGrow().States[cSpecTanboIneState::TYPE_BAKANAE].mOnset = 0.0;
        step->evaluate();
        EXPECT_DOUBLE_EQ(soil().getIneGrow().getOnset(cSpecTanboIneState::TYPE_BAKANAE), withTub ? 0.25 : 1.0)
            << withTub;
    }
}

// --- raising seedlings ---

TEST_F(SoilworkSeedlingTest, RaisingEndsWhenSeedlingsReachTheInventoryOrAtItsDeadline) {
    auto* step = add<cSoilworkIkubyo>(iSoilwork::TYPE_IKUBYO);
    step->update();
    EXPECT_FALSE(step->isFinished());
    giveSeedlings(1);
    EXPECT_TRUE(step->isFinished());
    EXPECT_FALSE(step->mbTimeOut);

    // Takes the seedlings back so that the inventory no longer ends the step and the deadline has
    // to. A deadline equal to the current hour already counts as reached.
    cSpecTanbo::removeSeedlings();
    tanbo().mNaeSourceCount = 120;
    soil().sowSeedbed();
    cSpecTanbo::setDeadline(1, static_cast<float>(date().getGameHours()));
    frame();
    EXPECT_EQ(tanbo().getSoilwork(iSoilwork::TYPE_IKUBYO), nullptr);
    EXPECT_EQ(seedlingCount(), 120) << "the nursery's seedlings, by the deadline";
    EXPECT_TRUE(soil().Inakabus.empty());
}

// Posting needs an hour from 4 up to but not including 13, a progress of at least 0.125, the story
// flag, notices not muted and a game process.
TEST_F(SoilworkSeedlingTest, ThePlantingNoticeIsPostedOnceOnAMorningTheSeedlingsAreReady) {
    const struct {
        const char* mName;
        float mHour;
        float mProgress;
        bool mbStory;
        bool mbMute;
        bool mbGame;
        bool mbPosted;
    } cases[] = {
        {"ready", 4.0f, 0.125f, true, false, true, true},
        {"noon", 12.9f, 0.2f, true, false, true, true},
        {"afternoon", 13.0f, 0.2f, true, false, true, false},
        {"night", 3.5f, 0.2f, true, false, true, false},
        {"too young", 8.0f, 0.12f, true, false, true, false},
        {"before the story", 8.0f, 0.2f, false, false, true, false},
        {"muted", 8.0f, 0.2f, true, true, true, false},
        {"no game", 8.0f, 0.2f, true, false, false, false},
    };
    for (const auto& c : cases) {
        tanbo().clearSoilworks();
        auto* step = add<cSoilworkIkubyo>(iSoilwork::TYPE_IKUBYO);
        setDate(2, 0, 1, c.mHour);
        soil().getIneGrow().mProgress = c.mProgress;
        setFlag("202_Inasaku2nd_Begin", c.mbStory);
        tanbo().mbNoticeMute = c.mbMute;
        mWorld.mbGameProcess = c.mbGame;
        mWorld.mSystemMessages.clear();
        step->update();
        // The second update has to stay silent, since the step remembers the post in
        // mbNoticeShown. The flag stays false while a condition fails, so a suppressed notice is
        // not marked as shown.
        step->update();
        EXPECT_EQ(mWorld.mSystemMessages.size(), c.mbPosted ? 1u : 0u) << c.mName;
        if (c.mbPosted) {
            EXPECT_EQ(mWorld.mSystemMessages[0], "BeginNotice_Yoha");
        }
        EXPECT_EQ(step->mbNoticeShown, c.mbPosted) << c.mName;
    }
}

// Warmth is the total above the standard: 1 gives half of Warm, 2 the whole, 3 half Warm and half
// Hot, 4 the whole of Hot. Tools 4 and 5 weigh the sowing and are recorded; the others tried here
// leave the recorded tool untouched.
TEST_F(SoilworkSeedlingTest, RaisingWeighsTheSowingAndTheNurserysWarmth) {
    const struct {
        uint8_t mTool;
        double mDifference;
        WEIGHTS_T mWeights;
        uint8_t mRecordedTool;
    } cases[] = {
        {4, 2.0, {{"Ikubyo_Atsumaki", 1}, {"Ikubyo_Temperarure_Warm", 1}}, 4},
        {5, 4.0, {{"Ikubyo_Usumaki", 1}, {"Ikubyo_Temperarure_Hot", 1}}, 5},
        {0, 3.0, {{"Ikubyo_Temperarure_Warm", 0.5}, {"Ikubyo_Temperarure_Hot", 0.5}}, 255},
        {3, 0.0, {}, 255},
        {1, 1.0, {{"Ikubyo_Temperarure_Warm", 0.5}}, 255},
    };
    for (const auto& c : cases) {
        tanbo().clearSoilworks();
        auto* step = add<cSoilworkIkubyo>(iSoilwork::TYPE_IKUBYO);
        step->mTool = c.mTool;
        result().mIkubyo_Tool = cSpecTanboResult::kNoTool;
        result().mIkubyo_StandardTemperature = 100.0;
        result().mIkubyo_TotalTemperature = 100.0 + c.mDifference;
        clearQualities();
        step->evaluate();
        expectGains(c.mWeights, "tool " + std::to_string(c.mTool));
        EXPECT_EQ(result().mIkubyo_Tool, c.mRecordedTool);
    }
}

TEST_F(SoilworkSeedlingTest, RaisingCountsHalfTheCropsLifeAsSunshineAndHoldsItsProgressUntilPlanting) {
    setDate(2, 0, 0, 6.0f);
    // Called on the earlier date because the crop's life counts from here; half of the 84 hours
    // makes 42 hours of sunshine.
    soil().getIneGrow().setPhase(cSpecTanboIneGrow::PHASE_IKUBYO);
    setDate(2, 1, 0, 18.0f);  // 3 days and 12 hours later: 84 hours
    auto* step = add<cSoilworkIkubyo>(iSoilwork::TYPE_IKUBYO);
    soil().getIneGrow().mProgress = 0.15f;
    step->evaluate();
    EXPECT_NEAR(soil().getIneGrow().mSunshineHours, 42.0f, 0.01f);
    EXPECT_FLOAT_EQ(soil().getIneGrow().mOverrideProgress, 0.15f);

    // The next frames bring planting; while the heroine has seedlings to plant the crop waits.
    tanbo().clearSoilworks();
    // Planting is requested, not added, so it appears during the frames that follow. The 200 of
    // them also give the progress time to drift if it were not held.
    tanbo().requestSoilwork(iSoilwork::TYPE_YOHA);
    giveSeedlings(10);
    runClock(0.5f);
    for (int i = 0; i < 200; ++i) frame();
    ASSERT_NE(tanbo().getSoilwork(iSoilwork::TYPE_YOHA), nullptr);
    EXPECT_FLOAT_EQ(soil().getIneGrow().mProgress, 0.15f);
}

}  // namespace
}  // namespace yoha::test
