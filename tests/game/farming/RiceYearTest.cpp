#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FarmingFixture.h"

namespace yoha::test {
namespace {

// The game state's frame loop carries the paddy through rice years: test steps queue one
// another as the real steps do, and the three season deadlines close those left undone.
class RiceYearTest : public FarmingFixture {
protected:
    struct TIMEOUT_T {
        uint8_t mType;
        double mHours;
    };

    void SetUp() override {
        FarmingFixture::SetUp();
        // The waiting step opens a year at the turn of the year and queues tilling and seed
        // selection; tilling is done by the evening, seed selection times out at the first
        // deadline and queues raising seedlings, which times out at the second and queues
        // planting (too late: it times out at once); growing is closed by the year's end.
        TestSoilwork::RECIPE_T waiting;
        waiting.mFinished = [this](TestSoilwork&) {
            const GAMEDATE_T& d = date().mDate;
            return (d.mMonth == 0 && d.mDay == 0) || (d.mMonth == 3 && d.mDay == 2);
        };
        waiting.mEvaluate = [this](TestSoilwork&) { tanbo().setDeadlines(); };
        waiting.mNext = {1, 2};
        recipe(0, waiting);
        recipe(1, {0, [this](TestSoilwork&) { return date().mDate.mTime >= 18.0f; }, nullptr, {}});
        recipe(2, {0, nullptr, nullptr, {3}});
        recipe(3, {1, nullptr, nullptr, {4}});
        recipe(4, {1, nullptr, nullptr, {5}});
        recipe(5, {2, nullptr, nullptr, {6}});
    }

    // Frames until the game hour reaches the target, noting every timeout with its hour and
    // every change of the current step.
    void runTo(double hours) {
        while (date().getGameHours() < hours) {
            const size_t seen = mJournal.size();
            frame();
            for (size_t i = seen; i < mJournal.size(); ++i) {
                const std::string& line = mJournal[i];
                if (line.rfind("finished-timeout ", 0) == 0)
                    mTimeouts.push_back(
                        {static_cast<uint8_t>(std::stoi(line.substr(17))), date().getGameHours()});
            }
            if (tanbo().getCurrentSoilwork() != mCurrents.back())
                mCurrents.push_back(tanbo().getCurrentSoilwork());
            ASSERT_LT(++mFrames, 20000);
        }
    }

    std::vector<TIMEOUT_T> mTimeouts;
    std::vector<uint8_t> mCurrents{0};
    int mFrames = 0;
};

TEST_F(RiceYearTest, StepsQueueOneAnotherAndTimeOutAtTheThreeDeadlines) {
    constexpr float kStep = 0.25f;  // game hours per frame
    setFlag("103_Inasaku_Begin");
    setDate(1, 0, 0, 6.0f);
    tanbo().reset(true);
    runClock(kStep);

    // The first rice year: until just before its end.
    runTo(hoursOf(1, 1, 0));
    ASSERT_EQ(mTimeouts.size(), 1u);
    EXPECT_EQ(mTimeouts[0].mType, 2);
    EXPECT_GE(mTimeouts[0].mHours, hoursOf(1, 0, 1));
    EXPECT_LT(mTimeouts[0].mHours, hoursOf(1, 0, 1) + kStep);
    EXPECT_EQ(journalOf("evaluate"), (std::vector<std::string>{"evaluate 0", "evaluate 1", "evaluate 2"}));

    runTo(hoursOf(1, 3, 2) - 1.0);
    ASSERT_EQ(mTimeouts.size(), 3u);
    EXPECT_EQ(mTimeouts[1].mType, 3);
    EXPECT_GE(mTimeouts[1].mHours, hoursOf(1, 1, 1));
    EXPECT_LT(mTimeouts[1].mHours, hoursOf(1, 1, 1) + kStep);
    EXPECT_EQ(mTimeouts[2].mType, 4);
    EXPECT_LT(mTimeouts[2].mHours, hoursOf(1, 1, 1) + 2 * kStep);
    // The seedbed's seedlings reached the inventory; planting and growing followed.
    EXPECT_EQ(seedlingCount(), tanbo().mNaeSourceCount);
    EXPECT_NE(tanbo().getSoilwork(5), nullptr);
    EXPECT_EQ(tanbo().mHarvestCount, 0);
    EXPECT_FALSE(mWorld.mSystemMessages.empty()) << "deadline warnings";

    // The year's end: growing times out, the harvest is taken, a new year waits and at once
    // opens the next rice year, whose deadlines are next year's.
    runTo(hoursOf(2, 0, 1) + 1.0);
    ASSERT_EQ(mTimeouts.size(), 5u);
    EXPECT_EQ(mTimeouts[3].mType, 5);
    EXPECT_GE(mTimeouts[3].mHours, hoursOf(1, 3, 2));
    EXPECT_LT(mTimeouts[3].mHours, hoursOf(1, 3, 2) + kStep);
    EXPECT_EQ(mTimeouts[4].mType, 2);
    EXPECT_GE(mTimeouts[4].mHours, hoursOf(2, 0, 1));
    EXPECT_LT(mTimeouts[4].mHours, hoursOf(2, 0, 1) + kStep);
    EXPECT_EQ(journalCount("evaluate 5"), 0u) << "the harvest side is closed unevaluated";
    EXPECT_EQ(tanbo().mHarvestCount, 1);
    EXPECT_TRUE(event().getFlagByName("201_InasakuComplete"));
    EXPECT_EQ(seedlingStacks(), 0);
    EXPECT_FLOAT_EQ(cSpecTanbo::getDeadline(2), hoursOf(2, 3, 2));
    EXPECT_EQ(mCurrents, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 0, 1, 2, 3}));
    EXPECT_EQ(journalCount("evaluate 0"), 2u);
}

}  // namespace
}  // namespace yoha::test
