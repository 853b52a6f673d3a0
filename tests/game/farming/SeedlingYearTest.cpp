#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "SeedlingFixture.h"
#include "input/sMouseWindows.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

// The spring and summer of a rice year, headless: the real steps from the waiting step to the
// growing season, with the seed-selection tub running in the task scheduler.
class SeedlingYearTest : public SeedlingFixture {
protected:
    void SetUp() override {
        SeedlingFixture::SetUp();
        setFlag("FreePlay");
        setDate(2, 0, 0, 6.0f);
        tanbo().reset(true);
    }
    // Frames of the game state and the scheduler together.
    void frames(Vx::sTask& scheduler, int count) {
        for (int i = 0; i < count; ++i) {
            frame();
            scheduler.updateFrame();
        }
    }
    iSoilwork* step(uint8_t type) { return tanbo().getSoilwork(type); }
};

TEST_F(SeedlingYearTest, FromTheWaitingStepToTheHarvest) {
    Vx::sTask scheduler(1);
    Vx::sMouseWindows mouse;

    // The first frame of spring opens the year: tilling and seed selection.
    frame();
    auto* selection = dynamic_cast<cSoilworkSenbetsu*>(step(iSoilwork::TYPE_SENBETSU));
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(step(iSoilwork::TYPE_TAOKOSHI), nullptr);
    EXPECT_EQ(tanbo().mNaeSourceCount, 500);

    // At the tub with the mud jar: she pours the whole jar, then stirs it in.
    selection->mTool = cSoilworkSenbetsu::kToolDoroTsubo;
    mHeroine.mAct = 2;
    tTanemomiSenbetsu* tub = tTanemomiSenbetsu::create({10.0f, 0.0f, 20.0f});
    ASSERT_NE(tub, nullptr);
    EXPECT_EQ(selection->mpTask, tub);
    mHeroine.mWorkInput = 2;
    setAnimationFrame(20.0f);
    frames(scheduler, kPourSeconds * 60 + 5);
    ASSERT_EQ(tub->getSeedCount(), 10000);
    EXPECT_LT(tub->mPourable, 1e-4f);
    EXPECT_FLOAT_EQ(tub->mDensity, 1.0f);
    mHeroine.mWorkInput = 1;
    mouse.mAngularSpeed = 10.0f;
    frames(scheduler, 1000);
    EXPECT_NEAR(tub->mDensity, kDoroMax, 1e-4f);
    // The light seeds have risen and the heavy ones lie on the bottom.
    EXPECT_EQ(tub->getSeeds().front().mDepth, 0.0f);
    EXPECT_EQ(tub->getSeeds().back().mDepth, 1.0f);

    // Done: the step is rated with what the tub holds, a fifth of the seed kept.
    selection->mState = iSoilwork::kStateFinished;
    step(iSoilwork::TYPE_TAOKOSHI)->mState = iSoilwork::kStateFinished;
    frames(scheduler, 1);
    EXPECT_EQ(step(iSoilwork::TYPE_SENBETSU), nullptr);
    EXPECT_TRUE(tub->isCommitted());
    EXPECT_EQ(tanbo().mNaeSourceCount, 100);
    EXPECT_EQ(result().mSenbetsu_Tool, 2);
    EXPECT_NEAR(result().mSenbetsu_WeightRate, 1.0f, 1e-5f);
    EXPECT_EQ(soil().Inakabus.size(), cSpecTanboSoil::kSeedbedHills);
    EXPECT_EQ(soil().getIneGrow().mPhase, cSpecTanboIneGrow::PHASE_IKUBYO);
    ASSERT_NE(step(iSoilwork::TYPE_IKUBYO), nullptr);

    // The tub's later end commits nothing more.
    tub->mDensity = 1.0f;
    tub->kill();
    EXPECT_EQ(tanbo().mNaeSourceCount, 100);

    // The seedlings are taken from the nursery: raising ends and planting begins.
    soil().clearRiceHills();
    giveSeedlings(tanbo().mNaeSourceCount);
    frame();
    EXPECT_EQ(step(iSoilwork::TYPE_IKUBYO), nullptr);
    EXPECT_GE(soil().getIneGrow().mOverrideProgress, 0.0f) << "the crop waits for its planting";
    auto* planting = dynamic_cast<cSoilworkYoha*>(step(iSoilwork::TYPE_YOHA));
    ASSERT_NE(planting, nullptr);

    // By hand: she fills her hands and plants, one hill at a time and then in rings of 8.
    mHeroine.mAct = 3;
    const auto refill = [&] {
        const uint32_t take =
            std::min<uint32_t>(tanbo().countSeedlings(), tanbo().getSeedlingLoad() - planting->mNaeHand);
        db().removeItemByDatabase(db().getDatabase(0, Vx::hashString("Nae"), true),
                                  static_cast<int32_t>(take), false);
        planting->mNaeHand += take;
    };
    refill();
    EXPECT_EQ(planting->mNaeHand, 8u);
    for (int i = 0; i < 3; ++i) {
        mHeroine.mAngle.y = 90.0f * i;
        planting->mNaeHand -= planting->plant();
    }
    learnSkillHash(cSoilworkYoha::kTechniques[cSoilworkYoha::TECH_RING8].mSkill);
    refill();
    mHeroine.setPosition({200.0f, 0.0f, 200.0f});
    planting->mNaeHand -= planting->plant();
    EXPECT_EQ(soil().Inakabus.size(), 11u);
    EXPECT_GT(planting->getProgress(), 0.0f);
    frame();
    ASSERT_EQ(step(iSoilwork::TYPE_YOHA), planting) << "seedlings are left";

    // The rest in a grid; the next frame rates the spacing and opens the growing season.
    soil().plantRemaining({cSpecTanboSoil::PLANT_GRID, 0, 0});
    EXPECT_EQ(soil().Inakabus.size(), 100u);
    EXPECT_FLOAT_EQ(planting->getProgress(), 1.0f);
    mWorld.mEventScripts.clear();
    frame();
    EXPECT_EQ(step(iSoilwork::TYPE_YOHA), nullptr);
    EXPECT_EQ(mWorld.mEventScripts,
              (std::vector<std::string>{"Script/process/Tanbo/Complete/Complete_Yoha.vxs"}));
    EXPECT_EQ(soil().getIneGrow().mOverrideProgress, -1.0f);
    EXPECT_EQ(result().mYoha_Day, 0);
    EXPECT_GT(result().mYoha_Interval, -1.0f);
    EXPECT_LT(result().mYoha_Interval, 1.0f);
    auto* growing = dynamic_cast<cSoilworkIkusei*>(step(iSoilwork::TYPE_IKUSEI));
    ASSERT_NE(growing, nullptr);

    // The crop ripens: the harvest is queued and opens.
    soil().getIneGrow().mPhase = cSpecTanboIneGrow::PHASE_SEIJYUKU;
    frame();
    EXPECT_EQ(step(iSoilwork::TYPE_IKUSEI), nullptr);
    EXPECT_NE(step(iSoilwork::TYPE_SYUKAKU), nullptr);
}

}  // namespace
}  // namespace yoha::test
