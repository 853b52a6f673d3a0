/*
 * Checks the calendar arithmetic of GAMEDATE_T with tables of cases: a start date goes in through
 * make(), an operation runs, and expectDate() compares the four fields. A season has 3 days and a
 * year 4 seasons, so a year is 12 days or 288 hours, and the expected dates follow from these
 * sizes. The year is held between 0 and 9999 while season, day and hour still wrap. The last tests
 * cover the temperature curve and the hours elapsed up to the calendar's now.
 */
#include "state/GAMEDATE_T.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "state/cSpecDate.h"
#include "state/sSpec.h"

namespace {

// mSeason is compared with the date's mMonth. Inputs may lie outside the valid ranges; set() has
// to normalise them.
struct Date {
    uint16_t mYear;
    int8_t mSeason;
    int8_t mDay;
    float mHour;
};

// EXPECT rather than ASSERT, so one wrong field doesn't hide the others.
void expectDate(const GAMEDATE_T& date, const Date& want, const char* name) {
    EXPECT_EQ(date.mYear, want.mYear) << name;
    EXPECT_EQ(date.mMonth, want.mSeason) << name;
    EXPECT_EQ(date.mDay, want.mDay) << name;
    EXPECT_NEAR(date.mTime, want.mHour, 1e-3f) << name;
}

GAMEDATE_T make(const Date& d) {
    GAMEDATE_T date;
    date.set(d.mYear, d.mSeason, d.mDay, d.mHour);
    return date;
}

TEST(GAMEDATE_T, SetNormalisesAndSaturatesTheYear) {
    struct Case {
        const char* mName;
        Date mIn;
        Date mWant;
    };
    // Season -5 of year 5 is two years back plus 3, hence year 3, season 3. The two huge hours
    // still end on a wrapped day: season 1, day 1 is day 4 of the year, and season 2, day 2 is day
    // 8, which is -4 modulo 12.
    const Case cases[] = {
        {"one hour before year 1", {1, 0, 0, -1.0f}, {0, 3, 2, 23.0f}},
        {"one hour before year 0 stays in year 0", {0, 0, 0, -1.0f}, {0, 3, 2, 23.0f}},
        {"hour 24 is the next day", {1, 0, 2, 24.0f}, {1, 1, 0, 0.0f}},
        {"day 3 is the next season", {1, 3, 3, 6.0f}, {2, 0, 0, 6.0f}},
        {"negative season", {5, -5, 0, 0.0f}, {3, 3, 0, 0.0f}},
        {"year above 9999 is clamped", {12000, 0, 0, 0.0f}, {9999, 0, 0, 0.0f}},
        {"past the last year repeats it", {9999, 3, 2, 25.0f}, {9999, 0, 0, 1.0f}},
        {"many days of hours at once", {1, 0, 0, 24.0f * 13.0f + 2.0f}, {2, 0, 1, 2.0f}},
        // Too large for days to be counted off in floats: the date saturates, never hangs.
        {"an hour of 1e30", {1, 0, 0, 1e30f}, {9999, 1, 1, 0.0f}},
        {"an hour of -1e30", {1, 0, 0, -1e30f}, {0, 2, 2, 0.0f}},
    };
    for (const Case& c : cases) expectDate(make(c.mIn), c.mWant, c.mName);
}

TEST(GAMEDATE_T, Arithmetic) {
    struct Case {
        const char* mName;
        Date mStart;
        // Captureless lambdas convert to this plain function pointer, so a row can't carry
        // captured state.
        void (*mOp)(GAMEDATE_T&);
        Date mWant;
    };
    // Year 200, season 1, day 1 is day 2404; 1000 days earlier is 1404, the first day of year 117.
    // From day 1, 100 days back gives -99, which is day 9 of a 12-day year, so season 3, day 0,
    // with the year held at 0.
    const Case cases[] = {
        {"a day after the last day of 9999",
         {9999, 3, 2, 7.0f},
         [](GAMEDATE_T& d) { d.addDays(1); },
         {9999, 0, 0, 7.0f}},
        {"yesterday of the first day",
         {3, 0, 0, 7.0f},
         [](GAMEDATE_T& d) { d.addDays(-1); },
         {2, 3, 2, 7.0f}},
        {"a thousand days back",
         {200, 1, 1, 7.0f},
         [](GAMEDATE_T& d) { d.addDays(-1000); },
         {117, 0, 0, 7.0f}},
        {"days past year 0 saturate",
         {0, 0, 1, 7.0f},
         [](GAMEDATE_T& d) { d.addDays(-100); },
         {0, 3, 0, 7.0f}},
        {"hours into the next year",
         {1, 3, 2, 23.0f},
         [](GAMEDATE_T& d) { d.addHours(2.0f); },
         {2, 0, 0, 1.0f}},
        {"hours back into the last year",
         {2, 0, 0, 1.0f},
         [](GAMEDATE_T& d) { d.addHours(-2.0f); },
         {1, 3, 2, 23.0f}},
        {"a year back", {4, 2, 1, 12.0f}, [](GAMEDATE_T& d) { d.addYears(-1.0f); }, {3, 2, 1, 12.0f}},
        {"300 hours", {0, 0, 0, 0.0f}, [](GAMEDATE_T& d) { d.fromHours(300.0f); }, {1, 0, 0, 12.0f}},
        {"game time of a late winter hour",
         {0, 0, 0, 0.0f},
         [](GAMEDATE_T& d) { d.fromHours(287.5f); },
         {0, 3, 2, 23.5f}},
        {"a time far past the last year",
         {1, 0, 0, 7.0f},
         [](GAMEDATE_T& d) { d.fromHours(1e30f); },
         {9999, 0, 0, 0.0f}},
        {"a time far before year 0",
         {1, 0, 0, 7.0f},
         [](GAMEDATE_T& d) { d.fromHours(-1e30f); },
         {0, 0, 0, 0.0f}},
        {"a NaN leaves the date",
         {1, 0, 0, 7.0f},
         [](GAMEDATE_T& d) { d.addHours(std::numeric_limits<float>::quiet_NaN()); },
         {1, 0, 0, 7.0f}},
        {"an infinite time is ignored",
         {1, 0, 0, 7.0f},
         [](GAMEDATE_T& d) { d.addHours(std::numeric_limits<float>::infinity()); },
         {1, 0, 0, 7.0f}},
    };
    for (const Case& c : cases) {
        GAMEDATE_T date = make(c.mStart);
        c.mOp(date);
        expectDate(date, c.mWant, c.mName);
    }
}

TEST(GAMEDATE_T, DayIndexAndGameHours) {
    // This is day 43, so 43 * 24 + 6.5 = 1038.5 game hours.
    const GAMEDATE_T date = make({3, 2, 1, 6.5f});
    EXPECT_EQ(date.getDayIndex(), 3 * 12 + 2 * 3 + 1);
    EXPECT_DOUBLE_EQ(date.getGameHours(), (3 * 12 + 2 * 3 + 1) * 24.0 + 6.5);
}

TEST(GAMEDATE_T, BaseTemperatureFollowsTheHourAndWrapsIntoTheNextDay) {
    struct Case {
        Date mDate;
        float mWant;
    };
    // The curve has points at 0 and 12 o'clock with straight lines between. At 18 o'clock on
    // spring day 0 it is halfway from 17.3 to 10.5, so 13.9.
    const Case cases[] = {
        {{1, 0, 0, 0.0f}, 4.9f},                             // spring day 0 at midnight
        {{1, 0, 0, 6.0f}, 4.9f + (17.3f - 4.9f) * 0.5f},     // half way to noon
        {{1, 0, 0, 12.0f}, 17.3f},                           // noon
        {{1, 0, 0, 18.0f}, 17.3f + (10.5f - 17.3f) * 0.5f},  // towards the next day's 0 o'clock
        {{1, 3, 2, 18.0f}, 4.0f + (4.9f - 4.0f) * 0.5f},     // the last winter day leads into spring
    };
    for (const Case& c : cases) EXPECT_NEAR(make(c.mDate).getTemperature(), c.mWant, 1e-4f);
}

// Elapsed hours run from a stored date to the calendar's now; a date never stored (year 0) reads -1.
TEST(GAMEDATE_T, ElapsedHoursToTheCalendarsNow) {
    GAMEDATE_T stored = make({1, 2, 1, 20.0f});
    // Has to run before an sSpec exists. 288 + 144 + 24 + 20 gives -476.
    EXPECT_FLOAT_EQ(stored.getElapsedHours(), -(1 * 288.0f + 2 * 72.0f + 24.0f + 20.0f))
        << "no calendar: now is year 0";
    auto spec = std::make_unique<sSpec>();
    spec->getDate()->mDate = make({1, 2, 2, 2.0f});
    EXPECT_FLOAT_EQ(stored.getElapsedHours(), 6.0f) << "over midnight";
    // Stored on day 19, now day 24, both at 20 o'clock: 120 hours.
    spec->getDate()->mDate = make({2, 0, 0, 20.0f});
    EXPECT_FLOAT_EQ(stored.getElapsedHours(), 5 * 24.0f) << "across the year's end";
    EXPECT_FLOAT_EQ(GAMEDATE_T{}.getElapsedHours(), -1.0f) << "never stored";
}

}  // namespace
