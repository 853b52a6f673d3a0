/*
 * Checks the event's wake-up rules with real threads: a set on an auto-reset event frees one
 * waiter, while a manual-reset event frees them all and stays set until reset. Waiters report
 * through an atomic counter, which the main thread polls or reads after joining. The remaining
 * cases check that a timed wait does not end early and that a set made before the wait still
 * counts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Event.h"

namespace {

using platform::Event;

// Polls until the counter reaches the value or two seconds pass.
bool waitForCount(const std::atomic<int>& counter, int value) {
    for (int i = 0; i < 2000 && counter.load() < value; ++i) platform::sleepMs(1);
    // Read once more, so an increment during the last sleep still counts.
    return counter.load() >= value;
}

TEST(Event, AutoResetLetsExactlyOneWaiterThroughPerSet) {
    constexpr int kWaiters = 4;
    Event event(Event::Reset::Auto);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            event.wait();
            ++passed;
        });
    }
    for (int released = 1; released <= kWaiters; ++released) {
        // The next set comes after this round's waiter was counted, so each pass can be tied to
        // one set.
        event.set();
        ASSERT_TRUE(waitForCount(passed, released));
        // The others must still be waiting: the event cleared itself for the one it let through.
        platform::sleepMs(50);
        EXPECT_EQ(passed.load(), released);
        EXPECT_FALSE(event.isSet());
    }
    for (auto& t : waiters) t.join();
}

TEST(Event, ManualResetReleasesAllWaitersAndStaysSet) {
    constexpr int kWaiters = 4;
    Event event(Event::Reset::Manual);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            // The wait is bounded so that a lost wake-up shows as a short count instead of a hang
            // in join.
            if (event.waitFor(5000)) ++passed;
        });
    }
    // Some threads may not be waiting yet; they must pass too, because the event stays set.
    event.set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(passed.load(), kWaiters);
    EXPECT_TRUE(event.isSet());
    EXPECT_TRUE(event.waitFor(0));

    event.reset();
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.waitFor(1));
}

TEST(Event, WaitForTimesOutAfterTheGivenTime) {
    for (Event::Reset mode : {Event::Reset::Auto, Event::Reset::Manual}) {
        Event event(mode);
        // Taken before the wait, on a clock that never goes back. Only a lower bound is checked,
        // since a busy machine may wake the thread late.
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(event.waitFor(30));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    }
}

TEST(Event, InitiallySetAutoEventPassesOnce) {
    Event event(Event::Reset::Auto, true);
    EXPECT_TRUE(event.waitFor(0));
    EXPECT_FALSE(event.waitFor(0));
}

TEST(Event, SetBeforeTheWaitIsNotLost) {
    Event event(Event::Reset::Auto);
    std::thread setter([&] { event.set(); });
    // Joined before the waiter exists, so the set surely comes first.
    setter.join();
    std::atomic<bool> passed{false};
    std::thread waiter([&] { passed = event.waitFor(5000); });
    waiter.join();
    EXPECT_TRUE(passed.load());
}

}  // namespace
