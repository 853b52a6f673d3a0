/*
 * Walks one paddy through the five steps from harvest to hulling and checks each handover. A step
 * ends either because its state is set to finished or because its work has run out, and the next
 * frame() puts the following step in its place. What one step leaves is the input of the next: 100
 * hills become 4 bundles, then 100 units to thresh, then grain. The blocks therefore depend on
 * their order.
 */
#include <gtest/gtest.h>

#include "HarvestFixture.h"

namespace yoha::test {
namespace {

using HarvestYearTest = HarvestFixture;

// A ripe paddy from the harvest to the next year's waiting step, driven as the paddy's scripts
// drive it: sickle swings, hanging, drying ended by script, threshing by sticks and hulling by
// the pestle, then the completion's grain.
TEST_F(HarvestYearTest, ARipePaddyGoesFromTheHarvestToTheNextYear) {
    plantHills(100);
    soil().getIneGrow().setPhase(cSpecTanboIneGrow::PHASE_SEIJYUKU);
    tanbo().getWater()->mVolume = 0.0f;
    setDate(3, 2, 0, 9.0f);
    auto* harvest = static_cast<cSoilworkSyukaku*>(tanbo().addSoilwork(iSoilwork::TYPE_SYUKAKU));
    frame();
    EXPECT_EQ(tanbo().getCurrentSoilwork(), iSoilwork::TYPE_SYUKAKU);

    mHeroine.mAct = 5;
    for (int16_t hill = 0; hill < 100; ++hill) {
        // All hits lie at the same field point, so the hill index alone decides which hill falls.
        addHit(0.0f, 0.0f, hill);
        harvest->cut();
    }
    EXPECT_EQ(soil().getStandingHillCount(), 0);
    EXPECT_EQ(soil().Inatabas.size(), 4u);
    harvest->mState = iSoilwork::kStateFinished;
    frame();
    ASSERT_EQ(tanbo().getCurrentSoilwork(), iSoilwork::TYPE_HASAGAKE);

    mHeroine.mAct = 6;
    mHeroine.setFlag(7, tYoruneFarm::USER_FLAG_HASAGAKE_CARRY);
    soil().hangBundles();
    EXPECT_EQ(hung(), 4u);
    frame();
    ASSERT_EQ(tanbo().getCurrentSoilwork(), iSoilwork::TYPE_HASAHOSHI);
    EXPECT_EQ(mWorld.mEventScripts.back(), cSoilworkHasagake::kCompleteScript);

    // Dryness is written straight into the crop; the frame that starts threshing also empties the
    // racks.
    soil().getIneGrow().mDryRate = 0.9f;
    tanbo().getSoilwork(iSoilwork::TYPE_HASAHOSHI)->mState = iSoilwork::kStateFinished;
    frame();
    ASSERT_EQ(tanbo().getCurrentSoilwork(), iSoilwork::TYPE_DAKKOKU);
    EXPECT_EQ(hung(), 0u);

    mHeroine.mAct = 7;
    auto* threshing = static_cast<cSoilworkDakkoku*>(tanbo().getSoilwork(iSoilwork::TYPE_DAKKOKU));
    EXPECT_EQ(threshing->mIneCount, 100);
    threshing->mTool = cSoilworkDakkoku::kToolKokibashi;
    while (threshing->mIneCount > 0) threshing->addBundles(-1);
    frame();
    ASSERT_EQ(tanbo().getCurrentSoilwork(), iSoilwork::TYPE_MOMISURI);
    EXPECT_EQ(result().mDakkoku_Tool, cSoilworkDakkoku::kToolKokibashi);
    EXPECT_FLOAT_EQ(xp(6), 200.0f);

    mHeroine.mAct = 8;
    auto* hulling = static_cast<cSoilworkMomisuri*>(tanbo().getSoilwork(iSoilwork::TYPE_MOMISURI));
    hulling->mTool = cSoilworkMomisuri::kToolKineUsu;
    int strokes = 0;
    // The pestle's stroke list is 2, nine times 4, then 8, so 2 + 36 + 8 = 46 strokes reach the
    // top grade. The limit of 200 ends the loop if the polish stops rising.
    while (hulling->mPolish < cSoilworkMomisuri::kMaxPolish && strokes < 200) {
        tanbo().addSeimaiBuai(*hulling);
        ++strokes;
    }
    EXPECT_EQ(strokes, 46);
    frame();
    EXPECT_EQ(tanbo().getSoilworkCount(), 1u);
    EXPECT_NE(tanbo().getSoilwork(iSoilwork::TYPE_NONE), nullptr);
    EXPECT_EQ(tanbo().getCurrentSoilwork(), iSoilwork::TYPE_NONE);
    EXPECT_EQ(result().mMomisuri_SeimaiBuai, 11);
    EXPECT_TRUE(unlocked("KineusuHakumai"));

    // The completion stores the grain of the grade reached and commits the year.
    const uint32_t grains = tanbo().calcHarvestRice();
    // The amount is read before applyHarvest, which puts the crop back to PHASE_NONE. With an
    // amount of zero the comparison below would pass with nothing stored.
    ASSERT_GT(grains, 0u);
    result().storeGrain();
    tanbo().applyHarvest();
    EXPECT_EQ(held("Grain_Hakumai"), static_cast<int32_t>(grains));
    EXPECT_EQ(held("Grain_Genmai") + held("Grain_Buzukimai"), 0);
    EXPECT_GT(held("Process_Nuka"), 0);
    EXPECT_EQ(soil().getIneGrow().getPhase(), cSpecTanboIneGrow::PHASE_NONE) << "the crop starts over";
}

}  // namespace
}  // namespace yoha::test
