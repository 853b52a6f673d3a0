#include <gtest/gtest.h>

#include <cmath>

#include "device/FrameStatistics.h"
#include "device/Ticks.h"

namespace {

using Zarnik::CFrameStatistics;

TEST(FrameStatistics, LoadIsWorkTimeAgainstThePresentInterval) {
    const int64_t second = Zarnik::getTicksPerSecond();
    CFrameStatistics stats;
    EXPECT_DOUBLE_EQ(stats.begin(5 * second), 5.0);  // the first begin measures from tick 0
    stats.end(5 * second + second / 120, 1);
    EXPECT_NEAR(stats.getFrameTime(), 1.0f / 120, 1e-6);
    EXPECT_NEAR(stats.getFrameLoad(), 0.5f, 1e-5);
    stats.begin(6 * second);
    stats.end(6 * second + second / 60, 2);
    EXPECT_NEAR(stats.getFrameLoad(), 0.5f, 1e-5);
    // Without waiting for the display the load is taken against one refresh: finite.
    stats.begin(7 * second);
    stats.end(7 * second + second / 30, 0);
    EXPECT_TRUE(std::isfinite(stats.getFrameLoad()));
    EXPECT_NEAR(stats.getFrameLoad(), 2.0f, 1e-5);
    stats.begin(8 * second);
    stats.end(8 * second, 0);
    EXPECT_EQ(stats.getFrameLoad(), 0.0f);
}

TEST(FrameStatistics, RateComesOnlyAfterSixtyPresents) {
    const int64_t frame = Zarnik::getTicksPerSecond() / 50;
    CFrameStatistics stats;
    for (int i = 0; i < 60; ++i) {
        stats.end(i * frame, 1);
        EXPECT_EQ(stats.getFramesPerSecond(), 0.0f) << i;
    }
    stats.end(60 * frame, 1);
    EXPECT_NEAR(stats.getFramesPerSecond(), 50.0f, 1e-3);
    // Sixty presents at one instant have no rate: the last measured one stays.
    CFrameStatistics still;
    for (int i = 0; i < 61; ++i) still.end(1000, 0);
    EXPECT_EQ(still.getFramesPerSecond(), 0.0f);
}

}  // namespace
