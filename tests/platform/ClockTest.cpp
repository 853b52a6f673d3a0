/*
 * Checks that the platform counter ticks in nanoseconds and never runs backwards, and that
 * sleeping lasts at least as long as asked.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace {

TEST(Clock, CounterIsMonotonicNanoseconds) {
    EXPECT_EQ(platform::getCounterFrequency(), 1000000000LL);
    int64_t previous = platform::getCounter();
    for (int i = 0; i < 100000; ++i) {
        int64_t now = platform::getCounter();
        // Equal readings are allowed, as two calls may fall within one clock step.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(Clock, SleepLastsAtLeastTheGivenTime) {
    int64_t start = platform::getCounter();
    platform::sleepMs(25);
    int64_t elapsed = platform::getCounter() - start;
    EXPECT_GE(elapsed, 25 * platform::getCounterFrequency() / 1000);
    // A loose limit, since a busy machine may wake the thread late.
    EXPECT_LT(elapsed, 5 * platform::getCounterFrequency());

    start = platform::getCounter();
    platform::sleepMs(0);  // only yields
    EXPECT_LT(platform::getCounter() - start, platform::getCounterFrequency());
}

}  // namespace
