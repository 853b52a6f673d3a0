// Both re-entrant locks of the platform layer: the plain one every manager takes, and the one
// taken inline by data one thread steps every frame. They must behave alike.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/FastRecursiveMutex.h"
#include "platform/RecursiveMutex.h"

namespace {

using platform::Event;

template <typename Mutex>
class RecursiveMutexTest : public ::testing::Test {};

using Mutexes = ::testing::Types<platform::RecursiveMutex, platform::FastRecursiveMutex>;
TYPED_TEST_SUITE(RecursiveMutexTest, Mutexes);

// The holder may take it again; another thread gets in only once every level is given back.
TYPED_TEST(RecursiveMutexTest, OtherThreadGetsInOnlyAfterTheLastUnlock) {
    TypeParam mutex;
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

// A thread that waits long enough to go to sleep on the lock is woken by the holder's last
// unlock, not by an inner one.
TYPED_TEST(RecursiveMutexTest, AThreadAsleepOnTheLockIsWokenByTheLastUnlock) {
    TypeParam mutex;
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
    // Long past any spin: the other thread is asleep by now.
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
TYPED_TEST(RecursiveMutexTest, ContendedNestedLocksKeepCountsExact) {
    TypeParam mutex;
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

TYPED_TEST(RecursiveMutexTest, WorksWithStandardLockHelpers) {
    TypeParam mutex;
    std::unique_lock<TypeParam> lock(mutex, std::try_to_lock);
    EXPECT_TRUE(lock.owns_lock());
    std::unique_lock<TypeParam> again(mutex, std::try_to_lock);
    EXPECT_TRUE(again.owns_lock());
}

// The plain lock's scoped holder nests as the managers nest their locked operations.
TEST(RecursiveMutex, NestedScopedLocksKeepCountsExact) {
    platform::RecursiveMutex mutex;
    long counter = 0;
    auto addTwice = [&] {
        platform::ScopedLock outer(mutex);
        ++counter;
        {
            platform::ScopedLock inner(mutex);
            ++counter;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) addTwice();
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 4 * 2000 * 2);
}

}  // namespace
