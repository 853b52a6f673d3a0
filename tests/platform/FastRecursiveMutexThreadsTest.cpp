#include "platform/FastRecursiveMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Event.h"

namespace {

using platform::Event;
using platform::FastRecursiveMutex;

// The holder may take it again; another thread gets in only once every level is given back.
TEST(FastRecursiveMutex, OtherThreadGetsInOnlyAfterTheLastUnlock) {
    FastRecursiveMutex mutex;
    Event locked(Event::Reset::Auto), probe(Event::Reset::Auto), probed(Event::Reset::Auto);
    bool results[3] = {};

    std::thread other([&] {
        locked.wait();
        for (bool& result : results) {
            probe.wait();
            result = mutex.tryLock();
            if (result) mutex.unlock();
            probed.set();
        }
    });

    mutex.lock();
    mutex.lock();
    ASSERT_TRUE(mutex.tryLock());  // a third level, taken without blocking
    locked.set();

    probe.set();  // still held three deep
    probed.wait();
    mutex.unlock();
    mutex.unlock();
    probe.set();  // still held once
    probed.wait();
    mutex.unlock();
    probe.set();  // free
    probed.wait();
    other.join();

    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(results[1]);
    EXPECT_TRUE(results[2]);
}

// A thread that waits past the spin sleeps on the lock and is woken by the holder's last unlock.
TEST(FastRecursiveMutex, AThreadAsleepOnTheLockIsWokenByTheLastUnlock) {
    FastRecursiveMutex mutex;
    std::atomic<bool> waiting{false};
    std::atomic<bool> entered{false};
    mutex.lock();
    mutex.lock();
    std::thread other([&] {
        waiting = true;
        std::lock_guard lock(mutex);
        entered = true;
    });
    while (!waiting.load()) std::this_thread::yield();
    // Long past the spin: the other thread is asleep by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    mutex.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(entered.load()) << "still held once";
    mutex.unlock();
    other.join();
    EXPECT_TRUE(entered.load());
}

// Threads that take it nested, with short and long holds, never overlap and none is left asleep.
TEST(FastRecursiveMutex, ContendedNestedLocksKeepCountsExact) {
    FastRecursiveMutex mutex;
    long counter = 0;
    int inside = 0;
    bool overlapped = false;
    auto addTwice = [&](int i) {
        std::lock_guard outer(mutex);
        overlapped |= ++inside != 1;
        ++counter;
        {
            std::lock_guard inner(mutex);  // re-entry, as a locked operation calling another
            ++counter;
            // Now and then a hold long enough for the others to go to sleep.
            if (i % 500 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        --inside;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) addTwice(i);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 4 * 5000 * 2);
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(mutex.tryLock()) << "free at the end";
    mutex.unlock();
}

}  // namespace
