/*
 * Compares the platform's local time, field by field, with what localtime_r gives for the same
 * second.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/LocalTime.h"

namespace {

TEST(LocalTime, MatchesTheCLibrarysLocalTime) {
    // Retried when the second changes between the two readings.
    for (int attempt = 0; attempt < 5; ++attempt) {
        timespec before{}, after{};
        clock_gettime(CLOCK_REALTIME, &before);
        platform::LocalTime now = platform::getLocalTime();
        clock_gettime(CLOCK_REALTIME, &after);
        // Equal seconds on both sides place the reading between them in that second, so before can
        // serve as the reference.
        if (after.tv_sec != before.tv_sec) continue;
        tm expected{};
        localtime_r(&before.tv_sec, &expected);
        // tm counts years from 1900 and months from 0: tm_year 100 means 2000, and tm_mon 0 means
        // month 1.
        EXPECT_EQ(now.year, expected.tm_year + 1900);
        EXPECT_EQ(now.month, expected.tm_mon + 1);
        EXPECT_EQ(now.day, expected.tm_mday);
        EXPECT_EQ(now.dayOfWeek, expected.tm_wday);
        EXPECT_EQ(now.hour, expected.tm_hour);
        EXPECT_EQ(now.minute, expected.tm_min);
        EXPECT_EQ(now.second, expected.tm_sec);
        EXPECT_LT(now.milliseconds, 1000);
        return;
    }
    FAIL() << "the clock kept changing second";
}

}  // namespace
