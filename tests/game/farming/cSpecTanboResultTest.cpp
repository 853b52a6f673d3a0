#include "farming/cSpecTanboResult.h"

#include <gtest/gtest.h>

#include <cmath>

namespace yoha::test {
namespace {

// A year's record back to its start: no tools chosen, the ripening difference unmeasured,
// every figure, growth record, penalty and pending skip gone.
TEST(SpecTanboResultTest, ResetStartsTheYearOver) {
    cSpecTanboResult result;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "constructed" : "reset");
        EXPECT_EQ(result.mSenbetsu_Tool, cSpecTanboResult::kNoTool);
        EXPECT_EQ(result.mIkubyo_Tool, cSpecTanboResult::kNoTool);
        EXPECT_EQ(result.mDakkoku_Tool, cSpecTanboResult::kNoTool);
        EXPECT_TRUE(std::isnan(result.mSeijyuku_TemperatureDiff));
        EXPECT_EQ(result.mFlag, 0u);
        EXPECT_EQ(result.mSenbetsu_WeightRate, 0.0f);
        EXPECT_EQ(result.mMomisuri_SeimaiBuai, 0);
        EXPECT_EQ(result.IkuseiInfoes[3].mInsect, 0.0);
        for (float penalty : result.SkipPenalty) EXPECT_EQ(penalty, 0.0f);
        EXPECT_EQ(result.mPendingType, 0);
        EXPECT_EQ(result.mTimeSkipMask, 0u);

        result.mSenbetsu_Tool = 2;
        result.mIkubyo_Tool = 4;
        result.mDakkoku_Tool = 6;
        result.mSeijyuku_TemperatureDiff = 1.5f;
        result.mFlag = 3;
        result.mSenbetsu_WeightRate = 0.7f;
        result.mMomisuri_SeimaiBuai = 11;
        result.IkuseiInfoes[3].mInsect = 0.4;
        result.SkipPenalty[1] = 1.0f;
        result.mPendingType = 9;
        result.mTimeSkipMask = 0x200;
        result.reset();
    }
}

}  // namespace
}  // namespace yoha::test
