/*
 * Checks the step that waits between two rice years: when it ends, what it opens and when it
 * announces the year. It ends on a flag together with a date; an update of tanbo then replaces it
 * with the year's first steps, sets new deadlines and boosts the crop once. Flags, date and crop
 * outlast a loop round, so each round resets the ones it depends on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoilworkFixture.h"

namespace yoha::test {
namespace {

using Lines = std::vector<std::string>;

class SoilworkNoneTest : public SoilworkFixture {
protected:
    // mWaiting belongs to this set of steps; a test that calls clearSoilworks again must not use
    // it afterwards.
    void SetUp() override {
        SoilworkFixture::SetUp();
        tanbo().clearSoilworks();
        mWaiting = tanbo().addSoilwork(0);
    }
    // Walks the type numbers upwards, so the result is sorted and can be compared directly.
    std::vector<uint8_t> liveTypes() {
        std::vector<uint8_t> types;
        for (uint8_t type = 0; type < iSoilwork::TYPE_COUNT; ++type) {
            if (tanbo().getSoilwork(type)) types.push_back(type);
        }
        return types;
    }

    iSoilwork* mWaiting = nullptr;
};

// Flag and date must both fit. Season and day count from 0, so 3 and 2 mean winter's third day;
// 3/1 and 2/2 each miss in one part. The flag of the second year's story does not open a year by
// itself.
TEST_F(SoilworkNoneTest, TheYearTurnsOnSpringsFirstDayOrWintersThird) {
    struct CASE_T {
        const char* mFlag;
        int8_t mSeason, mDay;
        bool mbFinished;
    };
    const CASE_T cases[] = {
        {"FreePlay", 0, 0, true},
        {"103_Inasaku_Begin", 0, 0, true},
        {"103_Inasaku_Begin", 3, 2, true},
        {"103_Inasaku_Begin", 0, 1, false},
        {"103_Inasaku_Begin", 3, 1, false},
        {"103_Inasaku_Begin", 2, 2, false},
        {"202_Inasaku2nd_Begin", 0, 0, false},
        {nullptr, 3, 2, false},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(std::string(c.mFlag ? c.mFlag : "no flag") + " " + std::to_string(c.mSeason) + "/" +
                     std::to_string(c.mDay));
        for (const char* flag : {"FreePlay", "103_Inasaku_Begin", "202_Inasaku2nd_Begin"})
            setFlag(flag, false);
        if (c.mFlag) setFlag(c.mFlag);
        setDate(3, c.mSeason, c.mDay, 6.0f);
        EXPECT_EQ(mWaiting->isFinished(), c.mbFinished);
        EXPECT_EQ(mWaiting->mbTimeOut, 0);
    }
}

TEST_F(SoilworkNoneTest, OpeningTheYear) {
    // By flags: tilling only with free play or the second year's story; seed selection always.
    struct CASE_T {
        std::vector<const char*> mFlags;
        std::vector<uint8_t> mNext;
    };
    const CASE_T cases[] = {
        {{"FreePlay"}, {1, 2}},
        {{"103_Inasaku_Begin", "202_Inasaku2nd_Begin"}, {1, 2}},
        {{"103_Inasaku_Begin"}, {2}},
    };
    setDate(3, 3, 2, 6.0f);
    tanbo().StatusIne->Potential[0] = 1000.0;
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mFlags.back());
        for (const char* flag : {"FreePlay", "103_Inasaku_Begin", "202_Inasaku2nd_Begin"})
            setFlag(flag, false);
        for (const char* flag : c.mFlags) setFlag(flag);
        tanbo().clearSoilworks();
        tanbo().addSoilwork(0);
        // The boost is taken once per year; without this reset the second round would find year 4
        // already stored and add nothing, leaving the quality at 0.
        soil().getIneGrow().mBoostYear = 0;
        soil().getIneGrow().Potential[0] = 0.0;
        tanbo().update();
        EXPECT_EQ(liveTypes(), c.mNext);
        // Next year's deadlines (winter's third day opens the next rice year).
        EXPECT_EQ(cSpecTanbo::getDeadline(0), static_cast<float>(hoursOf(4, 0, 1)));
        EXPECT_EQ(cSpecTanbo::getDeadline(2), static_cast<float>(hoursOf(4, 3, 2)));
        // One boost: base 1000 + 100 x (1 +- 0.1), in the rounded year.
        EXPECT_EQ(soil().getIneGrow().mBoostYear, 4);
        EXPECT_GE(soil().getIneGrow().Potential[0], 1090.0);
        EXPECT_LE(soil().getIneGrow().Potential[0], 1110.0);
    }
}

TEST_F(SoilworkNoneTest, TheOpeningNoticeOnceTheGameClockHasRun) {
    struct CASE_T {
        const char* mLabel;
        float mClock;
        bool mbMute;
        bool mbGame;
        bool mbNotice;
    };
    const CASE_T cases[] = {
        {"clock ran", 1.5f, false, true, true},
        {"clock at 1", 1.0f, false, true, false},
        {"muted", 1.5f, true, true, false},
        {"no game process", 1.5f, false, false, false},
    };
    setFlag("FreePlay");
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        mWorld.mSystemMessages.clear();
        mWorld.mGameClockTime = c.mClock;
        mWorld.mbGameProcess = c.mbGame;
        tanbo().mbNoticeMute = c.mbMute;
        // Created outside tanbo, so the test owns it, and evaluate is called directly without
        // asking isFinished. The clock has to be past 1: at exactly 1.0 no notice is posted.
        std::unique_ptr<iSoilwork> waiting(iSoilwork::create(0, &soil()));
        waiting->evaluate();
        EXPECT_EQ(mWorld.mSystemMessages, c.mbNotice ? Lines{"BeginNotice_Inasaku"} : Lines{});
    }
}

}  // namespace
}  // namespace yoha::test
