#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "system/sTimer.h"

namespace {

using Vx::sTimer;

// Job threads ask for the delta throughout a frame; once frameBegin has run they must only read,
// also when the frame's delta is 0 (a time scale of 0).
TEST(sTimerThreads, JobThreadsReadTheFramesDelta) {
    int64_t now = 1'000'000'000;
    sTimer timer(sTimer::Clock{[&now] { return now; }, [] { return int64_t{1'000'000'000}; },
                               [&now](uint32_t ms) { now += int64_t{ms} * 1'000'000; }});
    timer.frameEnd();
    now += 20'000'000;
    timer.present(false);
    timer.frameEnd();

    for (float scale : {0.0f, 1.0f}) {
        timer.frameBegin(scale);
        const float expected = timer.getDeltaTime();
        std::atomic<int> mismatches{0};
        std::vector<std::thread> jobs;
        for (int t = 0; t < 4; ++t) {
            jobs.emplace_back([&] {
                for (int i = 0; i < 2000; ++i) {
                    if (timer.getDeltaTime() != expected) mismatches.fetch_add(1);
                    if (timer.getRawDelta() <= 0.0f) mismatches.fetch_add(1);
                }
            });
        }
        for (std::thread& j : jobs) j.join();
        EXPECT_EQ(mismatches.load(), 0) << scale;
        now += 20'000'000;
        timer.present(false);
        timer.frameEnd();
    }
}

}  // namespace
