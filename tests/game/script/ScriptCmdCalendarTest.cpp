// Command group 25 on a real game calendar: sun times, season ranges, temperature levels, clock
// jumps, skips, limits, the paddy's nutrient share and prayers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ScriptCmdStateSupport.h"
#include "farming/cSpecTanbo.h"
#include "state/cSpecPlayData.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

class CalendarCommandTest : public StateScriptTest {
protected:
    void SetUp() override {
        StateScriptTest::SetUp();
        makeState({"FreePlay,bool,0,1,-"});
    }
    double hoursNow() { return date().getGameHours(); }
};

TEST_F(CalendarCommandTest, SunTimesOfEveryDayIndex) {
    // The index counts the twelve days of a year, three to a month: index 7 is month 2, day 1.
    for (int8_t index = 0; index < 12; ++index) {
        SCOPED_TRACE(index);
        setDate(3, index / 3, index % 3, 12.0f);
        tScriptCmd& s = run(R"(
    25.32
    4.1 r10, r6
    25.33
    4.1 r11, r6
    25.34
    4.1 r12, r6
    25.35
    4.1 r13, r6
    0.0
)");
        // The day after index 11 is index 0 of the next year, so the lookup has to wrap.
        const int next = (index + 1) % 12;
        EXPECT_EQ(freg(s, 10), cSpecDate::kSunriseHours[index]);
        EXPECT_EQ(freg(s, 11), cSpecDate::kSunsetHours[index]);
        EXPECT_EQ(freg(s, 12), cSpecDate::kSunriseHours[next]);
        EXPECT_EQ(freg(s, 13), cSpecDate::kSunsetHours[next]);
    }
}

TEST_F(CalendarCommandTest, DaylightTestsAndSeasonRanges) {
    // 5.5 o'clock: dark on day index 0 (sunrise 5.8334), light on index 1 (5.2001).
    setDate(0, 0, 0, 5.5f);
    // The operand is an offset in hours from now. With 0.0 the test looks at 5.5 o'clock on index
    // 0, and with 24.0 at the same hour on index 1, where the sun is already up.
    tScriptCmd& s = run(" 25.3 #0.0\n 4.1 r10, r3\n 25.3 #24.0\n 4.1 r11, r3\n 0.0\n");
    EXPECT_EQ(reg(s, 10), 0u);
    EXPECT_EQ(reg(s, 11), 1u);
    EXPECT_EQ(date().mDate.mTime, 5.5f) << "the date itself stays";

    // The range (3, 2) to (0, 1) wraps over the year end: indices 11, 0 and 1.
    const struct {
        int8_t mIndex;
        uint64_t mFlag;
    } cases[] = {{0, 1}, {1, 1}, {2, 0}, {5, 0}, {10, 0}, {11, 1}};
    for (const auto& c : cases) {
        setDate(2, c.mIndex / 3, c.mIndex % 3, 9.0f);
        // The second range, (0, 1) to (1, 0), covers indices 1 to 3 without wrapping. Both ends
        // count as inside, for this range and for the wrapping one.
        tScriptCmd& t = run(" 25.7 $3, $2, $0, $1\n 4.1 r10, r3\n 25.7 $0, $1, $1, $0\n 4.1 r11, r3\n 0.0\n");
        EXPECT_EQ(reg(t, 10), c.mFlag) << int(c.mIndex);
        EXPECT_EQ(reg(t, 11), c.mIndex >= 1 && c.mIndex <= 3 ? 1u : 0u) << int(c.mIndex);
    }
}

TEST_F(CalendarCommandTest, TemperatureLevelsAtTheThresholds) {
    setDate(0, 3, 0, 12.0f);
    const struct {
        float mTemperature;
        uint64_t mLevel;
    } cases[] = {{-10.0f, 0}, {-3.2f, 0}, {-1.6f, 1}, {-0.1f, 2}, {1.5f, 3}, {2.0f, 4}, {3.0f, 4}, {9.0f, 4}};
    // The date is set once, before the loop, so the temperature is the only thing that differs
    // between rows. The levels climb from 0 to 4 and stay at 4 from 2.0 degrees up to 9.0.
    for (const auto& c : cases) {
        date().mTemperature = c.mTemperature;
        tScriptCmd& s = run(" 25.18\n 4.1 r10, r6\n 25.17\n 4.1 r11, r6\n 0.0\n");
        EXPECT_EQ(reg(s, 10), c.mLevel) << c.mTemperature;
        EXPECT_EQ(freg(s, 11), c.mTemperature);
    }
}

TEST_F(CalendarCommandTest, ClockJumps) {
    // 24: only to a later hour.
    setDate(0, 1, 1, 10.0f);
    // The present hour does not count as later, so the command reports 0 in r3 and raises no jump
    // flag.
    tScriptCmd& s = run(" 25.24 #10.0\n 4.1 r10, r3\n 0.0\n");
    EXPECT_EQ(reg(s, 10), 0u);
    EXPECT_EQ(date().mFlags & cSpecDate::FLAG_JUMP, 0u);
    run(" 25.24 #13.5\n 4.1 r10, r3\n 0.0\n");
    EXPECT_EQ(reg(*mScripts.back(), 10), 1u);
    EXPECT_EQ(date().mDate.mTime, 13.5f);
    EXPECT_NE(date().mFlags & cSpecDate::FLAG_JUMP, 0u);

    // 26 carries into the next day; 27 lands A hours after tomorrow's sunrise; 23 normalises.
    setDate(0, 1, 2, 20.0f);
    // 20 + 5 is 25 o'clock. Day 2 is the last of its month, so the carry moves on to month 2, day
    // 0, at 1 o'clock.
    run(" 25.26 #5.0\n 0.0\n");
    EXPECT_EQ(date().mDate.mMonth, 2);
    EXPECT_EQ(date().mDate.mDay, 0);
    EXPECT_FLOAT_EQ(date().mDate.mTime, 1.0f);
    setDate(0, 0, 0, 15.0f);
    run(" 25.27 #1.0\n 0.0\n");
    EXPECT_EQ(date().getDayIndex(), 1);
    EXPECT_FLOAT_EQ(date().mDate.mTime, cSpecDate::kSunriseHours[1] + 1.0f);
    setDate(0, 0, 1, 3.0f);
    // The operand replaces the hour of 3 and is not added to it. Hour -2 then becomes 22 o'clock
    // on the day before.
    run(" 25.23 #-2.0\n 0.0\n");
    EXPECT_EQ(date().getDayIndex(), 0);
    EXPECT_FLOAT_EQ(date().mDate.mTime, 22.0f);

    // 31: an hour already past this year goes to next year.
    setDate(4, 1, 2, 10.0f);
    const double before = hoursNow();
    // Nine o'clock on this very day has passed by one hour. A year has 12 * 24 = 288 hours, so the
    // jump is 287.
    run(" 25.31 #1, #2, #9.0\n 0.0\n");
    EXPECT_DOUBLE_EQ(hoursNow() - before, 287.0);
    EXPECT_NE(date().mFlags & cSpecDate::FLAG_JUMP, 0u);
    setDate(4, 1, 2, 10.0f);
    run(" 25.31 #1, #2, #10.0\n 0.0\n");
    EXPECT_EQ(hoursNow(), before) << "already there";
    EXPECT_EQ(date().mFlags & cSpecDate::FLAG_JUMP, 0u);
}

TEST_F(CalendarCommandTest, AdvanceToSunAngleOverTheFiveKeyTimes) {
    // Day index 4 at midnight, the sun at angle 0: the key times are today's sunrise and sunset,
    // tomorrow's (+24) and the sunrise after (+48).
    const float k[5] = {cSpecDate::kSunriseHours[4], cSpecDate::kSunsetHours[4], cSpecDate::kSunriseHours[5] + 24.0f,
                        cSpecDate::kSunsetHours[5] + 24.0f, cSpecDate::kSunriseHours[6] + 48.0f};
    // Every 180 degrees stands for one span between neighbouring key times, with linear
    // interpolation inside it. 630 is three and a half spans, halfway between k[3] and k[4]. 900
    // would be five spans, but there are only four, so the result stays at k[4].
    const struct {
        const char* mAngle;
        float mTarget;
    } cases[] = {{"0.0", k[0]},
                 {"90.0", k[0] + (k[1] - k[0]) * 0.5f},
                 {"180.0", k[1]},
                 {"360.0", k[2]},
                 {"540.0", k[3]},
                 {"630.0", k[3] + (k[4] - k[3]) * 0.5f},
                 {"720.0", k[4]},
                 {"900.0", k[4]}};  // past the last span: the sunrise after tomorrow
    for (const auto& c : cases) {
        setDate(0, 1, 1, 0.0f);
        // The angle has to be put back for each row, since the targets are worked out for a sun
        // that starts at 0.
        date().mSunAngle = 0.0f;
        run(std::string(" 25.25 #") + c.mAngle + "\n 0.0\n");
        // Day index 4 begins at game hour 96. Taking that off leaves hours since today's midnight,
        // the scale on which the key times are given.
        EXPECT_NEAR(hoursNow() - 4 * 24.0, c.mTarget, 1e-4) << c.mAngle;
    }
}

TEST_F(CalendarCommandTest, SkipsWithTheirCurve) {
    setDate(0, 0, 0, 8.0f);
    // The operands are extra days, target hour and frames. From 8 o'clock to the next 6 o'clock is
    // 22 hours, and one more day makes 46.
    run(" 25.28 #1, #6.0, #30.0\n 25.30\n 4.1 r10, r3\n 25.22\n 4.1 r11, r6\n 0.0\n");
    tScriptCmd& s = *mScripts.back();
    EXPECT_EQ(reg(s, 10), 1u);
    EXPECT_EQ(date().mSkip.mKind, 3);
    EXPECT_EQ(date().mSkip.mParam, -1.0f) << "NaN below 60 frames";
    EXPECT_EQ(date().mSkip.mEnd, 46.0f) << "to 6 o'clock after one more day";
    EXPECT_EQ(freg(s, 11), 6.0);
    EXPECT_NE(date().mFlags & cSpecDate::FLAG_JUMP, 0u);

    setDate(0, 0, 0, 8.0f);
    // This form also names the curve's kind and parameter, which are stored as given. With no
    // extra day, 8 to 9 o'clock is 1 hour.
    run(" 25.29 #0, #9.0, #90.0, #1, #0.25\n 0.0\n");
    EXPECT_EQ(date().mSkip.mKind, 1);
    EXPECT_EQ(date().mSkip.mParam, 0.25f);
    EXPECT_EQ(date().mSkip.mEnd, 1.0f);
}

TEST_F(CalendarCommandTest, LimitsNutrientSharesAndPrayers) {
    setDate(0, 0, 1, 6.0f);  // game hour 30
    // The first query runs before any limit is set, so even hour 500 passes and the remaining time
    // reads -1. A negative limit such as -5 is stored as plain -1, the value for no limit.
    tScriptCmd& s = run(R"(
    25.39 #500.0
    4.1 r10, r3
    25.40
    4.1 r11, r6
    25.41 #-5.0
    0.0
)");
    EXPECT_EQ(reg(s, 10), 1u) << "no limit";
    EXPECT_EQ(freg(s, 11), -1.0);
    EXPECT_EQ(date().mLimitTime, -1.0f);

    // The limit is given relative to now but stored as a game hour: 30 + 40 is 70. The query takes
    // a game hour and includes the limit itself, so 70.0 passes and 70.5 does not.
    run(" 25.41 #40.0\n 25.39 #70.0\n 4.1 r10, r3\n 25.39 #70.5\n 4.1 r11, r3\n 25.40\n 4.1 r12, r6\n 0.0\n");
    tScriptCmd& t = *mScripts.back();
    EXPECT_EQ(date().mLimitTime, 70.0f) << "counted from now";
    EXPECT_EQ(reg(t, 10), 1u);
    EXPECT_EQ(reg(t, 11), 0u);
    EXPECT_EQ(freg(t, 12), 40.0);

    mSpec->getTanbo()->mNeedNutorient = 250.0f;
    // Registers 13 and 14 start at 99, so a 0 found there must have been put there by the script
    // and cannot be a leftover.
    tScriptCmd& u = run(R"(
    25.42 #0
    4.1 r10, r6
    25.42 #1
    4.1 r11, r6
    25.42 #3
    4.1 r12, r6
    25.42 #4
    4.1 r13, r6
    25.42 #-1
    4.1 r14, r6
    0.0
)",
                        {{13, 99}, {14, 99}});
    EXPECT_EQ(reg(u, 10), 0u);
    EXPECT_EQ(reg(u, 11), 80u);
    EXPECT_EQ(reg(u, 12), 120u);
    EXPECT_EQ(reg(u, 13), 0u) << "outside the table";
    EXPECT_EQ(reg(u, 14), 0u);

    mWorld.mStatistics.clear();
    // Each kind sets its own bit, so kinds 2 and 0 give 0x4 | 0x1 = 0x5. The repeated 2 adds no
    // bit, which is why the reported statistic stays at 2 the third time. All three prayers fall
    // on one day, so the day total is 1.
    run(" 25.43 #2\n 25.43 #0\n 25.43 #2\n 0.0\n");
    EXPECT_EQ(mSpec->getPlayData()->mPray, 0x5);
    EXPECT_EQ(date().mPray, 2);
    EXPECT_EQ(date().mPrayTotalDay, 1);
    EXPECT_EQ(mWorld.mStatistics, (std::vector<std::string>{"Stat_Pray=1", "Stat_Pray=2", "Stat_Pray=2"}));
}

TEST_F(CalendarCommandTest, DateReadersWeatherWindAndFlagBits) {
    setDate(7, 2, 1, 14.25f);
    // Command 25.0 answers 1 while the clock does not advance in the frame. The second script runs
    // with 0.25 and gets 0.
    date().mFrameAdvance = 0.0;
    tScriptCmd& s = run(R"(
    25.0
    4.1 r10, r3
    25.4
    4.1 r11, r6
    25.5
    4.1 r12, r6
    25.6
    4.1 r13, r6
    25.8
    4.1 r14, r6
    25.9
    4.1 r15, r6
    25.21
    4.1 r16, r6
    25.13
    25.12 #0x102
    25.20 #0
    25.19 #2.5
    25.15 #3.0
    25.16
    4.1 r17, r6
    0.0
)");
    EXPECT_EQ(reg(s, 10), 1u);
    EXPECT_EQ(reg(s, 11), 7u);
    EXPECT_EQ(reg(s, 12), 2u);
    EXPECT_EQ(reg(s, 13), 1u);
    // Seven years of twelve days, plus two months of three days and one day, make 7 * 12 + 7
    // elapsed days. The hour count is that times 24 plus the time of day.
    EXPECT_EQ(reg(s, 14), 7u * 12 + 7);
    EXPECT_DOUBLE_EQ(freg(s, 15), (7 * 12 + 7) * 24.0 + 14.25);
    EXPECT_EQ(freg(s, 16), 14.25);
    EXPECT_NE(date().mFlags & cSpecDate::FLAG_KEEP_WEATHER_ONCE, 0u);
    // 0x102 is cut to its low byte, leaving weather 2.
    EXPECT_EQ(date().mForceWeather, 2);
    EXPECT_EQ(date().mFlags & cSpecDate::FLAG_STOP, 0u);
    EXPECT_EQ(date().mDayLength, 2.5f);
    EXPECT_NEAR(freg(s, 17), 3.0, 1e-5);

    date().mFrameAdvance = 0.25;
    // Reverses what the first script set: 25.14 drops the keep-weather flag that 25.13 raised, and
    // 25.20 with 5 sets the stop flag, so the operand need not be exactly 1.
    tScriptCmd& t = run(" 25.0\n 4.1 r10, r3\n 25.14\n 25.20 #5\n 25.11 #2\n 25.10\n 4.1 r11, r6\n 0.0\n");
    EXPECT_EQ(reg(t, 10), 0u);
    EXPECT_EQ(date().mFlags & cSpecDate::FLAG_KEEP_WEATHER_ONCE, 0u);
    EXPECT_NE(date().mFlags & cSpecDate::FLAG_STOP, 0u);
    EXPECT_EQ(reg(t, 11), date().getWeather());
}

// The clock jump in a frame of the task scheduler, logged through the float group.
TEST_F(CalendarCommandTest, AJumpToAPastHourRunsInAFrameAndLogsTheDifference) {
    Vx::sTask tasks(1);
    setDate(4, 1, 2, 10.0f);
    // Register 10 keeps the game hour from before the jump, because r6 is overwritten by the
    // second 25.9. The subtraction then leaves the length of the jump in r11 for logging.
    const auto result = tools::assembleVxs(R"(.script 1 4 16
    25.9
    5.1 r10, r6
    5.0 r10
    25.31 #1, #2, #9.0
    25.9
    5.0 r6
    5.4 r11, r6, r10
    5.0 r11
    0.0
)");
    ASSERT_TRUE(result.ok()) << result.errorText();
    auto* script = new tScriptCmd(result.mImage, "jump.vxs", nullptr);
    tasks.add(script, 0, true);
    // Marked before the frames run, so the search covers only what they log.
    mark();
    tasks.updateFrame();
    tasks.updateFrame();
    EXPECT_TRUE(contains(logSinceMark(), "sScript[jump.vxs] : 287.00")) << logSinceMark();
    // The start is day 4 * 12 + 5 at 10 o'clock. The 287 hours on top end at 9 o'clock on the same
    // day one year later.
    EXPECT_DOUBLE_EQ(date().getGameHours(), (4 * 12 + 5) * 24.0 + 10.0 + 287.0);
}

}  // namespace
}  // namespace yoha::test
