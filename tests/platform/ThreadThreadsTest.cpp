/*
 * Checks that a thread object joins its body both when destroyed and when another thread is
 * assigned over it.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/Clock.h"
#include "platform/Thread.h"

namespace {

TEST(Thread, DestructorWaitsForTheBody) {
    std::atomic<bool> finished{false};
    {
        platform::Thread thread([&] {
            platform::sleepMs(20);
            finished = true;
        });
        EXPECT_TRUE(thread.isRunning());
    }
    EXPECT_TRUE(finished.load());
}

TEST(Thread, AssigningOverARunningThreadJoinsItFirst) {
    // Both flags are declared before the thread, so they outlive the bodies that write to them by
    // reference.
    std::atomic<bool> firstDone{false};
    std::atomic<bool> secondDone{false};
    platform::Thread thread([&] {
        platform::sleepMs(20);
        firstDone = true;
    });
    thread = platform::Thread([&] { secondDone = true; });
    // Checked before the explicit join: the assignment itself must have waited out the 20 ms
    // sleep.
    EXPECT_TRUE(firstDone.load());
    thread.join();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_TRUE(secondDone.load());
}

}  // namespace
