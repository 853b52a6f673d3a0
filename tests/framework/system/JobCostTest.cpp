// The per-kind job cost the scheduler weighs a batch with: outliers that only ever lengthen a
// measurement must not carry it far, a lasting change must.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "system/JobCost.h"

namespace {

TEST(JobCost, FollowsShortMeasurementsAtOnceAndLongOnesSlowly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* mName;
        std::vector<float> mMeasured;
        float mExpected;
    };
    const Case cases[] = {
        {"nothing measured yet", {}, 0.0f},
        {"the job threads ran every job", {0.0f}, 0.0f},
        {"first measurement", {40.0f}, 40.0f},
        {"no measurement keeps the estimate", {40.0f, 0.0f, nan}, 40.0f},
        // A cold first batch, then the steady cost.
        {"cold start", {7'000'000.0f, 30.0f}, 30.0f},
        // Pre-empted once among tiny jobs: the estimate stays far below any threshold that
        // would send the kind to the threads, and the next batch brings it back.
        {"one long batch", {30.0f, 20'000.0f}, 60.0f},
        {"one long batch, then a normal one", {30.0f, 20'000.0f, 31.0f}, 31.0f},
        // Jobs that grew heavier for good get there batch by batch.
        {"jobs grew heavier", {30.0f, 5000.0f, 5000.0f, 5000.0f}, 240.0f},
        {"heavier for long enough",
         {30.0f, 5000.0f, 5000.0f, 5000.0f, 5000.0f, 5000.0f, 5000.0f, 5000.0f},
         3840.0f},
        {"the growth stops at the measurement", {1000.0f, 1500.0f}, 1500.0f},
        {"jobs grew lighter", {5000.0f, 80.0f}, 80.0f},
    };
    for (const Case& c : cases) {
        float estimate = 0.0f;
        for (float measured : c.mMeasured) estimate = Vx::nextJobCost(estimate, measured);
        EXPECT_EQ(estimate, c.mExpected) << c.mName;
    }
}

}  // namespace
