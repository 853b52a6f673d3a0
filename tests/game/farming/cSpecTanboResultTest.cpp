#include "farming/cSpecTanboResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "FarmingFixture.h"
#include "framework/system/AchieveTestSupport.h"
#include "system/sAchieve.h"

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

namespace yoha::test {
namespace {

// The farming world with the year's grains and bran in the food table, the achievement of a
// large harvest, and a yield at which every standing hill gives one grain.
class SpecTanboResultYearTest : public FarmingFixture {
protected:
    void editTables() override {
        tools::cCsvTableWriter food(itemHeader({"Life"}));
        for (const char* code : {"Grain_Genmai", "Grain_Buzukimai", "Grain_Hakumai", "Process_Nuka"})
            food.addRow({{"Code", code}, {"Life", "0"}});
        mItemTables.emplace(1, std::move(food));
    }
    void beforeSetUp() override {
        resident(Vx::sAchieve::kDataPath, achieveDataTable({"ManyHarvest,-,-,-"}));
        mAchieve = std::make_unique<Vx::sAchieve>();
        mAchieve->loadTables();
    }
    void SetUp() override {
        FarmingFixture::SetUp();
        tanbo().getSoil()->getIneGrow().Potential[cSpecTanboIne::QUALITY_YIELD] = 100000.0;
        setDate(2, 0, 1, 12.0f);
    }
    void TearDown() override {
        FarmingFixture::TearDown();
        mAchieve.reset();
    }

    cSpecTanboResult& result() { return *tanbo().getResult(); }
    // Units held of a code, over every stack.
    int32_t held(const std::string& code) {
        int32_t count = 0;
        for (const cDbItem* item : db().getItems())
            count += item->getDatabase()->mCodeText == code ? item->getCount() : 0;
        return count;
    }
    bool manyHarvest() const { return findData(*mAchieve, "ManyHarvest")->isUnlocked(); }

    std::unique_ptr<Vx::sAchieve> mAchieve;
};

// The grain by the polish grade, as many as the harvest gives, and a tenth of it as bran
// within 3..30; "ManyHarvest" from 500 grains on.
TEST_F(SpecTanboResultYearTest, GrainAndBranIntoTheInventory) {
    struct CASE_T {
        uint8_t mGrade;
        uint16_t mHills;
        const char* mGrain;
        int32_t mBran;
        bool mbMany;
    };
    const CASE_T cases[] = {
        {0, 200, nullptr, 0, false},
        {1, 25, "Grain_Genmai", 3, false},
        {5, 150, "Grain_Buzukimai", 15, false},
        {10, 400, "Grain_Buzukimai", 30, false},
        {11, 499, "Grain_Hakumai", 30, false},
        {2, 0, "Grain_Buzukimai", 3, false},  // no hills: the minimum of 10
        {12, 20, "Grain_Hakumai", 3, false},  // a grade past the table counts as white rice
        {255, 20, "Grain_Hakumai", 3, false},
        {11, 500, "Grain_Hakumai", 30, true},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(std::to_string(c.mGrade) + " with " + std::to_string(c.mHills) + " hills");
        db().clearItems();
        plantHills(c.mHills);
        result().mMomisuri_SeimaiBuai = c.mGrade;
        result().storeGrain();
        const int32_t grains = static_cast<int32_t>(tanbo().calcHarvestRice());
        for (const char* code : {"Grain_Genmai", "Grain_Buzukimai", "Grain_Hakumai"})
            EXPECT_EQ(held(code), c.mGrain && std::string(code) == c.mGrain ? grains : 0) << code;
        EXPECT_EQ(held("Process_Nuka"), c.mBran);
        EXPECT_EQ(manyHarvest(), c.mbMany);
    }
}

// The year's end at deadline 2 puts the grain (at least brown rice) and the bran in before
// the harvest is committed.
TEST_F(SpecTanboResultYearTest, TheYearEndDeadlineStoresTheGrain) {
    tanbo().clearSoilworks();
    for (uint8_t i = 0; i < cSpecTanbo::kDeadlineCount; ++i) cSpecTanbo::setDeadline(i, 10.0f);
    TestSoilwork::RECIPE_T hulling;
    hulling.mDeadlineIndex = 2;
    recipe(iSoilwork::TYPE_MOMISURI, hulling);
    ASSERT_NE(tanbo().addSoilwork(iSoilwork::TYPE_MOMISURI), nullptr);
    plantHills(40);
    tanbo().update();
    EXPECT_EQ(tanbo().mHarvestCount, 1);
    EXPECT_EQ(held("Grain_Genmai"), 40);
    EXPECT_EQ(held("Process_Nuka"), 4);
    EXPECT_EQ(tanbo().getSoil()->getInakabuCount(), 0) << "then the new year";
}

// The growth record of the moment, by the paddy's previous and current step and the crop's
// phase.
TEST_F(SpecTanboResultYearTest, GrowthRecordOfTheMoment) {
    struct CASE_T {
        uint8_t mPrev, mCurrent, mPhase;
        int mRecord;  // -1: none
    };
    const CASE_T cases[] = {
        {5, 5, 2, 0},  {5, 5, 3, 1},  {5, 6, 4, 1},  {6, 6, 5, 2},  {5, 5, 6, 3},  {10, 6, 6, 3},
        {5, 5, 1, -1}, {5, 5, 7, -1}, {5, 5, 0, -1}, {4, 5, 3, -1}, {5, 7, 3, -1}, {0, 0, 3, -1},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(std::to_string(c.mPrev) + "/" + std::to_string(c.mCurrent) + " phase " +
                     std::to_string(c.mPhase));
        tanbo().mPrevSoilwork = c.mPrev;
        tanbo().mCurrentSoilwork = c.mCurrent;
        tanbo().getSoil()->getIneGrow().mPhase = c.mPhase;
        cSpecTanboResult::GROWTH_T* record = result().getGrowthRecord();
        EXPECT_EQ(record, c.mRecord < 0 ? nullptr : &result().IkuseiInfoes[c.mRecord]);
    }
}

// The time skip: the type's bit always; the clock moves on only for a pending step whose end
// lies at least 1e-5 hours ahead, to the whole hour plus the time left (past midnight as
// the next day's hour), harvest and later work no further than winter's second day at 23:30.
TEST_F(SpecTanboResultYearTest, TimeSkipOfAPendingStep) {
    struct CASE_T {
        const char* mLabel;
        int8_t mSeason, mDay;
        float mHour;
        uint8_t mPending;
        double mAhead;
        double mSkipHours;  // 0: no skip
        float mTargetHour;
    };
    const CASE_T cases[] = {
        {"nothing pending", 1, 0, 9.0f, 0, 5.0, 0.0, 0.0f},
        {"due now (under 1e-5 ahead) stays pending", 1, 0, 9.0f, 4, 0.0, 0.0, 0.0f},
        {"behind stays pending", 1, 0, 9.0f, 4, -3.0, 0.0, 0.0f},
        {"a few hours on", 1, 0, 9.5f, 4, 3.0, 2.5, 12.0f},
        {"past midnight", 1, 0, 22.25f, 5, 4.0, 3.75, 2.0f},
        {"harvest capped at winter's second day", 3, 1, 20.0f, 7, 10.0, 3.5, 23.5f},
        {"threshing capped", 3, 1, 20.0f, 9, 10.0, 3.5, 23.5f},
        {"growing is not capped", 3, 1, 20.0f, 5, 10.0, 10.0, 6.0f},
        {"harvest already past the cap", 3, 2, 1.0f, 6, 10.0, 0.0, 0.0f},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        setDate(2, c.mSeason, c.mDay, c.mHour);
        date().mSkip.mMode = Vx::iEasing::NoActive;
        date().mFlags &= ~cSpecDate::FLAG_JUMP;
        result().mTimeSkipMask = 0;
        result().mPendingType = c.mPending;
        result().mPendingEndTime = static_cast<float>(date().getGameHours() + c.mAhead);
        const float pendingEnd = result().mPendingEndTime;
        result().skipTime(c.mPending ? c.mPending : 3);
        EXPECT_EQ(result().mTimeSkipMask, 1u << (c.mPending ? c.mPending : 3));
        const bool skips = c.mSkipHours > 0.0;
        EXPECT_EQ(date().isSkipping(), skips);
        EXPECT_EQ((date().mFlags & cSpecDate::FLAG_JUMP) != 0, skips);
        if (skips) {
            EXPECT_EQ(result().mPendingType, 0);
            EXPECT_EQ(result().mPendingEndTime, 0.0f);
            EXPECT_NEAR(date().mSkip.mEnd, c.mSkipHours, 1e-3);
            EXPECT_NEAR(date().getSkipTargetHour(), c.mTargetHour, 1e-3);
            EXPECT_EQ(date().mSkip.mDuration, 60.0f);
        } else {
            EXPECT_EQ(result().mPendingType, c.mPending);
            EXPECT_EQ(result().mPendingEndTime, pendingEnd);
        }
    }
    // The mask keeps every type allowed so far.
    result().mTimeSkipMask = 0;
    result().mPendingType = 0;
    result().skipTime(2);
    result().skipTime(9);
    EXPECT_EQ(result().mTimeSkipMask, (1u << 2) | (1u << 9));
}

}  // namespace
}  // namespace yoha::test
