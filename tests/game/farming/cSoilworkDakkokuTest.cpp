/*
 * Checks the threshing step through its count of bundles left, which starts at the number of cut
 * hills, falls as bundles are threshed and finishes the step at 0. Progress, the finish and the
 * saved record are all taken from that one count. The step also owns the treadle thresher, which
 * fixes where she works and has a sound that ends with it. Finishing writes the results and opens
 * hulling.
 */
#include "farming/cSoilworkDakkoku.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HarvestFixture.h"

namespace yoha::test {
namespace {

// Threshing with the heroine (threshing) as player; a cracked-grain row that shows each of
// threshing's terms.
class SoilworkDakkokuTest : public HarvestFixture {
protected:
    void editTables() override {
        HarvestFixture::editTables();
        mState.addCells({"Douwaremai_Add_Dry", "0", "0.5"});
    }
    void SetUp() override {
        HarvestFixture::SetUp();
        mHeroine.mAct = 7;
    }
};

TEST_F(SoilworkDakkokuTest, TheBundlesToThreshAreTheCutHillsAtLeastOne) {
    for (const auto& [hills, cut, bundles] : std::vector<std::tuple<size_t, size_t, uint16_t>>{
             {0, 0, 1}, {30, 0, 1}, {30, 12, 12}, {500, 500, 500}}) {
        plantHills(hills, cut);
        auto& threshing = step<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU);
        EXPECT_EQ(threshing.mIneCount, bundles) << hills << " " << cut;
        EXPECT_FLOAT_EQ(threshing.getProgress(), 0.0f);
        EXPECT_FALSE(threshing.isFinished());
    }
    auto& threshing = step<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU);
    // Progress is 1 - left / cut and does not go below 0: with the 500 cut hills of the last row,
    // 1 - 125 / 500 = 0.75, and 900 left gives 0. With no cut hills there is nothing to divide by,
    // so the count alone decides: 0 left is 1, while the 1 left of the first row is 0.
    threshing.mIneCount = 125;
    EXPECT_FLOAT_EQ(threshing.getProgress(), 0.75f);
    threshing.mIneCount = 900;  // set past the cut hills by a script
    EXPECT_FLOAT_EQ(threshing.getProgress(), 0.0f);
    threshing.mIneCount = 0;
    EXPECT_FLOAT_EQ(threshing.getProgress(), 1.0f);
    EXPECT_TRUE(threshing.isFinished());
    plantHills(0);
    EXPECT_FLOAT_EQ(threshing.getProgress(), 1.0f) << "none cut, none left";
}

TEST_F(SoilworkDakkokuTest, AddBundlesStopsAtZeroAndPaysTheWholeDecrease) {
    // The returned change is what the count really moved, but experience is paid on the decrease
    // asked for, at 2 a bundle: the comb takes 5 from 2 left, returns -2 and still earns 10.
    // Adding 4 bundles would cost 8 points, but experience is held at 0. The count stops at 65535,
    // the top of its 16 bits, instead of wrapping round.
    const struct {
        const char* mName;
        uint8_t mTool;
        uint16_t mLeft;
        int32_t mAdd;
        uint16_t mAfter;
        int32_t mChange;
        float mXp;  // of the tool's category
    } cases[] = {
        {"sticks", 6, 10, -3, 7, -3, 6.0f},
        {"comb past 0", 7, 2, -5, 0, -2, 10.0f},
        {"treadle thresher", 8, 10, -3, 7, -3, 0.0f},
        {"more bundles", 6, 1, 4, 5, 4, 0.0f},  // experience never below 0
        {"past 65535", 0, 65530, 100, 65535, 5, 0.0f},
    };
    for (const auto& c : cases) {
        std::fill(std::begin(tanbo().SoilworkXp), std::end(tanbo().SoilworkXp), 0.0f);
        auto& threshing = step<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU);
        threshing.mTool = c.mTool;
        threshing.mIneCount = c.mLeft;
        EXPECT_EQ(threshing.addBundles(c.mAdd), c.mChange) << c.mName;
        EXPECT_EQ(threshing.mIneCount, c.mAfter) << c.mName;
        const float xp = c.mTool == 7 ? tanbo().SoilworkXp[7] : tanbo().SoilworkXp[6];
        EXPECT_FLOAT_EQ(xp, c.mXp) << c.mName;
    }
}

TEST_F(SoilworkDakkokuTest, TheThresherBelongsToTheStepAndFixesHerSpot) {
    auto& threshing = step<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU);
    mHeroine.mWorkPosition = 3;
    threshing.mSpot = 3;
    EXPECT_TRUE(threshing.isAtSpot(mHeroine)) << "the spot she stood at";
    threshing.createThresher();
    ASSERT_NE(threshing.getThresher(), nullptr);
    EXPECT_FALSE(threshing.isAtSpot(mHeroine)) << "the thresher stands at spot 0";
    mHeroine.mWorkPosition = 0;
    EXPECT_TRUE(threshing.isAtSpot(mHeroine));
    // The machines are followed by their sound keys, because `createThresher` replaces the old
    // machine and a pointer to it would no longer be valid.
    const int32_t first = threshing.getThresher()->getLoopKey();
    ASSERT_NE(first, 0);
    threshing.createThresher();
    const Vx::cAudioChannel* old = mSounds->engine->findChannel(first);
    EXPECT_TRUE(!old || !old->isLiveChannel()) << "the old machine is gone";
    const int32_t second = threshing.getThresher()->getLoopKey();
    threshing.destroyThresher();
    EXPECT_EQ(threshing.getThresher(), nullptr);
    threshing.createThresher();
    const int32_t third = threshing.getThresher()->getLoopKey();
    tanbo().clearSoilworks();  // the step takes its thresher along
    for (int32_t key : {second, third}) {
        const Vx::cAudioChannel* channel = mSounds->engine->findChannel(key);
        EXPECT_TRUE(!channel || !channel->isLiveChannel()) << key;
    }
}

TEST_F(SoilworkDakkokuTest, TheEvaluationRecordsTimeToolAndCrackedGrainsAndOpensHulling) {
    auto& threshing = step<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU);
    threshing.mBeginTime = 700.0f;
    threshing.mTool = 7;
    // A count of 0 finishes the step, so a single frame evaluates and removes it; `threshing` must
    // not be used after that.
    threshing.mIneCount = 0;
    result().mHasahoshi_DryRate = 0.5f;
    soil().getIneGrow().States[8].mOnset = 0.125;
    frame();
    EXPECT_FLOAT_EQ(result().mDakkoku_Time, 704.0f);
    EXPECT_EQ(result().mDakkoku_Tool, 7);
    EXPECT_DOUBLE_EQ(soil().getIneGrow().States[8].mOnset, 0.125 + 0.25) << "dryness 0.5: half the row";
    EXPECT_EQ(tanbo().getSoilwork(iSoilwork::TYPE_DAKKOKU), nullptr);
    EXPECT_NE(tanbo().getSoilwork(iSoilwork::TYPE_MOMISURI), nullptr);
}

TEST_F(SoilworkDakkokuTest, TheSaveRecordKeepsTheBundlesLeft) {
    auto& threshing = step<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU);
    threshing.mIneCount = 321;
    SOILWORK_RECORD_T record;
    threshing.writeBackup(record);
    EXPECT_EQ(record.mDakkoku_IneCount, 321);
    // A new step takes its count from the cut hills, at least 1, so 321 can only come from the
    // record.
    auto& restored = step<cSoilworkDakkoku>(iSoilwork::TYPE_DAKKOKU);
    restored.readBackup(record);
    EXPECT_EQ(restored.mIneCount, 321);
}

}  // namespace
}  // namespace yoha::test
