/*
 * Checks that a count divided by the platform counter's frequency gives seconds, on exact counts
 * and on a real sleep.
 */
#include <gtest/gtest.h>

#include "device/Ticks.h"
#include "platform/Clock.h"

namespace {

TEST(Ticks, ConvertsCountsToSeconds) {
    const int64_t perSecond = Zarnik::getTicksPerSecond();
    EXPECT_EQ(perSecond, platform::getCounterFrequency());
    EXPECT_DOUBLE_EQ(Zarnik::ticksToSeconds(0), 0.0);
    EXPECT_DOUBLE_EQ(Zarnik::ticksToSeconds(perSecond), 1.0);
    EXPECT_DOUBLE_EQ(Zarnik::ticksToSeconds(perSecond / 50), 0.02);
    EXPECT_DOUBLE_EQ(Zarnik::ticksToSeconds(perSecond * 3600 * 24), 86400.0);
}

TEST(Ticks, MeasuresASleep) {
    int64_t start = platform::getCounter();
    platform::sleepMs(20);
    double seconds = Zarnik::ticksToSeconds(platform::getCounter() - start);
    EXPECT_GE(seconds, 0.020);
    // The upper bound is loose because a busy machine may wake the thread late.
    EXPECT_LT(seconds, 5.0);
}

}  // namespace
