/*
 * Tests the clock of cSpecDate: how fast and when it runs, what happens as it passes sunrise,
 * midnight or a phase, and how skips, jumps and time limits move it. A test usually places the
 * clock with at(), sets flags or world fields, and lets frames() run whole updates of the owning
 * spec, since the day, phase and sunrise steps take place there. Absolute times are hours counted
 * as (year * 12 + season * 3 + day) * 24 + hour, and a limit of -1 stands for none.
 */
#include "state/cSpecDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SpecTestSupport.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "village/cSpecNpc.h"

namespace {

using yoha::test::contains;
using yoha::test::SpecFixture;

class cSpecDateTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        mDate = makeSpec().getDate();
        // A new date starts stopped, and without this the updates would leave the clock where at()
        // put it.
        mDate->mFlags &= ~cSpecDate::FLAG_STOP;
    }
    // Only the date fields change here. The flags, phase key and climates still describe the
    // earlier time until the next update.
    void at(uint16_t year, int8_t season, int8_t day, float hour) {
        mDate->mDate.set(year, season, day, hour);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) mSpec->update();
    }

    cSpecDate* mDate = nullptr;
};

TEST_F(cSpecDateTest, StartsStoppedAtSevenOnTheFirstSpringDayOfYearOne) {
    // Built directly, because the fixture's date has already had its stop flag cleared.
    cSpecDate fresh;
    EXPECT_EQ(fresh.mFlags, cSpecDate::FLAG_STOP);
    EXPECT_EQ(fresh.mDate.mYear, 1);
    EXPECT_EQ(fresh.mDate.mMonth, 0);
    EXPECT_EQ(fresh.mDate.mDay, 0);
    EXPECT_FLOAT_EQ(fresh.mDate.mTime, 7.0f);
    // The forecast was made for the creation day.
    EXPECT_EQ(fresh.mWeatherReport.mYear, 1);
    EXPECT_EQ(fresh.mWeatherReport.mMonth, 0);
    EXPECT_EQ(fresh.mWeatherReport.mDay, 0);
}

TEST_F(cSpecDateTest, ClockRateAndFrameAdvance) {
    // The day length is multiplied by 3600 to get frames: 5 * 3600 = 18000 frames for 24 hours.
    EXPECT_FLOAT_EQ(mDate->framesToHours(1.0f), 24.0f / 18000.0f);
    mDate->mDayLength = 0.0f;
    // A zero day length must give a standing clock and not a division by zero.
    EXPECT_EQ(mDate->framesToHours(1.0f), 0.0f);
    mDate->mDayLength = 5.0f;

    const double start = mDate->getGameHours();
    frames(1);
    EXPECT_EQ(mDate->mFrameAdvance, 0.0) << "the first advance has no previous time";
    EXPECT_NEAR(mDate->getGameHours() - start, 24.0 / 18000.0, 1e-5);
    frames(1);
    // mFrameAdvance is a fraction of the year, which has 12 * 24 = 288 hours, so the product is in
    // hours again.
    EXPECT_NEAR(mDate->mFrameAdvance * 288.0, 24.0 / 18000.0, 1e-5);
}

TEST_F(cSpecDateTest, WhenTheClockRuns) {
    struct Case {
        const char* mName;
        uint32_t mDateFlags;
        bool mbActionProcess;
        bool mbEventHolds;
        bool mbStage;
        bool mbTimeDisable;
        bool mbRuns;
    };
    // A jump overrides both the stop bit and a time-disabled stage. An event holds the clock only
    // together with the action process, so each half of that condition is tried.
    const Case cases[] = {
        {"running", 0, false, false, false, false, true},
        {"stopped", cSpecDate::FLAG_STOP, false, false, false, false, false},
        {"second stop bit", cSpecDate::FLAG_STOP2, false, false, false, false, false},
        {"a jump runs a stopped clock", cSpecDate::FLAG_STOP | cSpecDate::FLAG_JUMP, false, false, false,
         false, true},
        {"an event scene holds it", 0, true, true, false, false, false},
        {"an event flag without the action process", 0, false, true, false, false, true},
        {"a time-disabled stage", 0, false, false, true, true, false},
        {"a jump on a time-disabled stage", cSpecDate::FLAG_JUMP, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        mWorld.mbActionProcess = c.mbActionProcess;
        mWorld.mbEventHoldsClock = c.mbEventHolds;
        mWorld.mbStage = c.mbStage;
        mWorld.mbTimeDisable = c.mbTimeDisable;
        // The clock goes back to 9:00 for each case, so any later time after one frame means that
        // it ran.
        at(1, 0, 0, 9.0f);
        mDate->mFlags = c.mDateFlags;
        frames(1);
        EXPECT_EQ(mDate->mDate.mTime > 9.0f, c.mbRuns) << c.mName;
        // The jump bit lasts for one update, otherwise a stopped clock would go on running.
        EXPECT_FALSE(mDate->mFlags & cSpecDate::FLAG_JUMP) << c.mName;
    }
}

TEST_F(cSpecDateTest, SunriseBitForExactlyTheFrameThatPassesIt) {
    mWorld.mbGameProcess = true;
    mDate->mDayLength = 0.01f;  // two thirds of an hour a frame
    at(1, 0, 0, 4.5f);
    frames(1);  // 5.17: the first advance
    EXPECT_FALSE(mDate->mFlags & cSpecDate::FLAG_SUNRISE);
    frames(1);  // 5.83: still before 5.8334
    EXPECT_FALSE(mDate->mFlags & cSpecDate::FLAG_SUNRISE);
    frames(1);  // 6.5: passed
    EXPECT_TRUE(mDate->mFlags & cSpecDate::FLAG_SUNRISE);
    EXPECT_EQ(mWorld.mWeatherReports, 1);
    frames(1);
    EXPECT_FALSE(mDate->mFlags & cSpecDate::FLAG_SUNRISE);
    EXPECT_EQ(mWorld.mWeatherReports, 1);

    // A game that suppresses system messages still gets the morning, without the report.
    mWorld.mbSuppress = true;
    // One frame adds two thirds of an hour, giving 5.57, which is already past this day's sunrise.
    at(1, 0, 1, 4.9f);  // sunrise 5.2001
    frames(1);
    EXPECT_TRUE(mDate->mFlags & cSpecDate::FLAG_SUNRISE);
    EXPECT_EQ(mWorld.mWeatherReports, 1);
}

TEST_F(cSpecDateTest, NewDayAndYearStepsRunOnce) {
    at(1, 3, 2, 23.9f);
    mDate->mDayLength = 0.1f;  // 0.067 hours a frame
    frames(1);
    // Read after the first frame, because moving the date with at() may already have caused a
    // daily clear of its own.
    const int clears = mWorld.mDailyClears;
    int newDays = 0;
    int newYears = 0;
    // The clock stands at about 23.97 here. The first pass takes it to 24.03 and so into year 2,
    // and the other two must not raise the flags again.
    for (int i = 0; i < 3; ++i) {
        frames(1);
        newDays += (mDate->mFlags & cSpecDate::FLAG_NEW_DAY) ? 1 : 0;
        newYears += (mDate->mFlags & cSpecDate::FLAG_NEW_YEAR) ? 1 : 0;
    }
    EXPECT_EQ(mDate->mDate.mYear, 2);
    EXPECT_EQ(newDays, 1);
    EXPECT_EQ(newYears, 1);
    EXPECT_EQ(mWorld.mDailyClears, clears + 1);
    EXPECT_EQ(mDate->mLastDayIndex, mDate->getDayIndex());
    for (const cSpecNpcPeople& people : mSpec->getNpc()->mPeoples) EXPECT_LE(people.mSchedulePlaceSeed, 99);
}

TEST_F(cSpecDateTest, JumpFromALatePhaseToAnEarlierPhaseOfTheNextDayIsANewPhase) {
    at(1, 0, 0, 20.0f);  // phase 3
    frames(1);
    const int32_t day = mDate->getDayIndex();
    // Year 1, season 0, day 0 is day index 12, so the key is 12 * 4 + 3 = 51. The jump below leads
    // to 13 * 4 + 2 = 54, whereas adding day and phase would give 15 both times.
    EXPECT_EQ(mDate->mPhaseKey, day * 4 + 3);
    const CLIMATE_T current = mDate->mClimates[1];

    // Phase 2 of the next day: a plain sum of day and phase would call it unchanged.
    mDate->setHour(24.0f + 13.0f);
    frames(1);
    EXPECT_EQ(mDate->getDayIndex(), day + 1);
    EXPECT_EQ(mDate->mPhaseKey, (day + 1) * 4 + 2);
    EXPECT_TRUE(mDate->mFlags & cSpecDate::FLAG_NEW_DAY);
    EXPECT_FLOAT_EQ(mDate->mClimates[0].mTemperature, current.mTemperature) << "the climates moved on";
}

TEST_F(cSpecDateTest, SkipsEndOnTheirTargetOrAtTheLimit) {
    struct Case {
        const char* mName;
        float mStartHour;
        float mTargetHour;
        uint8_t mDays;
        float mLimitAhead;  // negative: no limit
        double mWantAdvance;
    };
    const Case cases[] = {
        {"later today", 9.0f, 19.0f, 0, -1.0f, 10.0},
        {"past midnight", 20.0f, 6.0f, 0, -1.0f, 10.0},
        {"with an extra day", 9.0f, 9.0f, 1, -1.0f, 24.0},
        {"stopped by a limit three hours ahead", 9.0f, 19.0f, 0, 3.0f, 3.0},
    };
    for (const Case& c : cases) {
        at(1, 1, 0, c.mStartHour);
        mDate->mFlags = cSpecDate::FLAG_STOP;  // a skip runs the stopped clock
        // Limits are absolute game hours, so the case's hours ahead are added to the current time.
        // A negative value removes the limit left by an earlier case.
        mDate->mLimitTime =
            c.mLimitAhead < 0.0f ? -1.0f : static_cast<float>(mDate->getGameHours()) + c.mLimitAhead;
        const double start = mDate->getGameHours();
        mDate->skipTimeTo(c.mTargetHour, 60.0f, c.mDays, Vx::iEasing::Linear,
                          std::numeric_limits<float>::quiet_NaN());
        EXPECT_TRUE(mDate->isSkipping()) << c.mName;
        // NaN asks for a default parameter, which is 30 for this duration of 60 frames.
        EXPECT_FLOAT_EQ(mDate->mSkip.mParam, 30.0f) << c.mName << ": NaN with a long duration";
        // The skip takes 60 frames. The bound of 70 lets a skip that never ends fail the next
        // check instead of hanging the test.
        for (int i = 0; i < 70 && mDate->isSkipping(); ++i) frames(1);
        EXPECT_FALSE(mDate->isSkipping()) << c.mName;
        EXPECT_NEAR(mDate->getGameHours() - start, c.mWantAdvance, 2e-3) << c.mName;
    }
    // Nothing to skip stops a running skip.
    at(1, 1, 0, 9.0f);
    mDate->skipTimeTo(12.0f, 100.0f, 0, 0, 0.0f);
    // The clock has not moved from 9:00, so the distance is 0 hours and the skip to 12:00 started
    // above is cancelled.
    mDate->skipTimeTo(9.0f, 100.0f, 0, 0, 0.0f);
    EXPECT_FALSE(mDate->isSkipping());
}

TEST_F(cSpecDateTest, ALimitInThePastPullsTheClockBack) {
    at(1, 1, 0, 12.0f);
    mDate->mLimitTime = static_cast<float>(mDate->getGameHours()) - 2.0f;
    frames(1);
    EXPECT_NEAR(mDate->mDate.mTime, 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mDate->getRemainingLimitTime(), 0.0f);
}

TEST_F(cSpecDateTest, ScenarioLimitsFollowTheFlagsInFileOrder) {
    resident("Param/Game/EventFlag.csv",
             flagTable({"101_A,bool,0,1,-", "102_B,bool,0,1,-", "FreePlay,bool,0,1,-"}));
    // Rows 4, 5 and 6 are a bare number, a date without slashes and an object without Hour. They
    // are logged and dropped, which leaves four limits out of seven rows.
    writeData(
        "Param/Game/ScenarioLimitTime.json",
        R"({"-":[{"EventFlag":"101_A","Date":"1/Summer/2","Hour":"6.5"},)"
        R"({"EventFlag":"102_B","Date":"2/Spring/0","Hour":"12"},)"
        R"({"EventFlag":"103_C","Date":"2/Autumn/1","Hour":"0"},)"
        R"({"EventFlag":"104_D","Date":"2/Nowhere/1","Hour":"0"},)"
        R"(7,{"EventFlag":"105_E","Date":"2-1","Hour":"0"},{"EventFlag":"106_F","Date":"1/Spring/0"}]})");
    // Both data files must be in place before this call, which reads them.
    mSpec->setup();
    ASSERT_EQ(mDate->mScenarioLimits.size(), 4u);
    // 1/Summer/2 is day 12 + 3 + 2 = 17, so the limit is 17 * 24 + 6.5 = 414.5 hours.
    const float a = (2 + 12 + 3) * 24.0f + 6.5f;
    const float b = 24 * 24.0f + 12.0f;
    const float c = (1 + 24 + 6) * 24.0f;
    EXPECT_FLOAT_EQ(mDate->mScenarioLimits[0].mTime, a);
    EXPECT_EQ(mDate->mScenarioLimits[0].mEventFlag, Vx::hashString("101_A"));
    EXPECT_FLOAT_EQ(mDate->mScenarioLimits[1].mTime, b);
    EXPECT_FLOAT_EQ(mDate->mScenarioLimits[2].mTime, c);
    EXPECT_FLOAT_EQ(mDate->mScenarioLimits[3].mTime, (1 + 24 - 3) * 24.0f) << "an unknown season counts -1";
    EXPECT_TRUE(contains(log(), "Row 4 is not an object"));
    EXPECT_TRUE(contains(log(), "Bad Date 2-1"));
    EXPECT_TRUE(contains(log(), "Row 6 lacks EventFlag, Date or Hour"));

    cSpecEvent* event = mSpec->getEvent();
    struct Case {
        const char* mName;
        bool mA, mB, mFreePlay;
        float mBase;
        float mWant;
    };
    // The walk takes the limit of the first entry whose flag is not set. 103_C is absent from the
    // flag table and counts as not set, so the walk ends there at the latest. With a base limit as
    // well, the smaller of the two wins: 100 beats 414.5, but 1000 does not.
    const Case cases[] = {
        {"the first step not reached", false, false, false, -1.0f, a},
        {"the next one", true, false, false, -1.0f, b},
        {"a missing flag stops the walk", true, true, false, -1.0f, c},
        {"free play has no scenario limit", false, false, true, -1.0f, -1.0f},
        {"the base limit is the earlier", false, false, false, 100.0f, 100.0f},
        {"the scenario limit is the earlier", false, false, false, 1000.0f, a},
        {"the base limit in free play", false, false, true, 1000.0f, 1000.0f},
    };
    for (const Case& k : cases) {
        event->setFlagByName("101_A", k.mA);
        event->setFlagByName("102_B", k.mB);
        event->setFlagByName("FreePlay", k.mFreePlay);
        mDate->mLimitTime = k.mBase;
        EXPECT_FLOAT_EQ(getScenarioLimitTime(*mDate), k.mWant) << k.mName;
    }
}

TEST_F(cSpecDateTest, ScriptMovesOfTheClock) {
    // Going to a season, day and hour: this year when ahead, next year when behind.
    at(3, 1, 1, 10.0f);
    // From season 1, season 2 is still ahead and the year stays 3. Season 0 is then behind, so the
    // second call goes to year 4.
    mDate->goToDate(2, 0, 6.0f);
    EXPECT_EQ(mDate->mDate.mYear, 3);
    EXPECT_EQ(mDate->mDate.mMonth, 2);
    EXPECT_TRUE(mDate->mFlags & cSpecDate::FLAG_JUMP);
    mDate->goToDate(0, 0, 6.0f);
    EXPECT_EQ(mDate->mDate.mYear, 4);
    EXPECT_EQ(mDate->mDate.mMonth, 0);

    // Tomorrow's sunrise plus two hours.
    at(1, 0, 0, 15.0f);
    mDate->goToTomorrowSunrise(2.0f);
    EXPECT_EQ(mDate->mDate.mDay, 1);
    EXPECT_NEAR(mDate->mDate.mTime, cSpecDate::kSunriseHours[1] + 2.0f, 1e-4f);

    at(1, 0, 0, 15.0f);
    // 14:00 has already passed at 15:00, and the call refuses to move the clock back or on to
    // tomorrow.
    EXPECT_FALSE(mDate->advanceToHour(14.0f));
    EXPECT_TRUE(mDate->advanceToHour(16.5f));
    EXPECT_FLOAT_EQ(mDate->mDate.mTime, 16.5f);

    mDate->setLimitTimeToday(20.0f);
    // Today is day 12, so the stored limit is 12 * 24 + 20 = 308 hours. A negative hour clears it
    // again.
    EXPECT_FLOAT_EQ(mDate->mLimitTime, mDate->getDayIndex() * 24.0f + 20.0f);
    EXPECT_TRUE(mDate->isLimitAtLeast(mDate->mLimitTime));
    EXPECT_FALSE(mDate->isLimitAtLeast(mDate->mLimitTime + 1.0f));
    mDate->setLimitTimeToday(-1.0f);
    EXPECT_FLOAT_EQ(mDate->mLimitTime, -1.0f);
    EXPECT_FLOAT_EQ(mDate->getRemainingLimitTime(), -1.0f);

    // The sun at its lowest (270) going to 90: half way between tomorrow's sunrise and
    // sunset, counted from today.
    at(1, 0, 0, 0.0f);
    // Set by hand, because at() does not recompute the sun and goToSunAngle starts from the stored
    // angle.
    mDate->mSunAngle = 270.0f;
    mDate->goToSunAngle(90.0f);
    const float want = (cSpecDate::kSunriseHours[1] + cSpecDate::kSunsetHours[1]) / 2.0f;
    EXPECT_EQ(mDate->mDate.mDay, 1);
    EXPECT_NEAR(mDate->mDate.mTime, want, 1e-3f);
}

TEST_F(cSpecDateTest, NightHintsWhenTheSideViewGoesDark) {
    mWorld.mbGameProcess = true;
    mWorld.mbSideView = true;
    mDate->mDayLength = 0.1f;
    at(1, 0, 0, 17.0f);
    frames(1);
    EXPECT_TRUE(mDate->mFlags & cSpecDate::FLAG_DAY);
    // A frame is a fifteenth of an hour, so 40 of them lead from about 17:07 to 19:44, across the
    // change to night.
    frames(40);
    EXPECT_EQ(mWorld.mSystemMessages.size(), 2u);
    frames(10);
    EXPECT_EQ(mWorld.mSystemMessages.size(), 2u) << "only at the change";
    EXPECT_TRUE(mDate->mFlags & cSpecDate::FLAG_NIGHT);
}

}  // namespace
