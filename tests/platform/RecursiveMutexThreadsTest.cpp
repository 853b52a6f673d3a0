#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/RecursiveMutex.h"

namespace {

using platform::Event;
using platform::RecursiveMutex;
using platform::ScopedLock;

TEST(RecursiveMutex, OtherThreadGetsInOnlyAfterTheLastUnlock) {
    RecursiveMutex mutex;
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

TEST(RecursiveMutex, NestedScopedLocksKeepCountsExact) {
    RecursiveMutex mutex;
    long counter = 0;
    auto addTwice = [&] {
        ScopedLock outer(mutex);
        ++counter;
        {
            ScopedLock inner(mutex);  // re-entry, as a locked operation calling another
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

TEST(RecursiveMutex, WorksWithStandardLockHelpers) {
    RecursiveMutex mutex;
    std::unique_lock<RecursiveMutex> lock(mutex, std::try_to_lock);
    EXPECT_TRUE(lock.owns_lock());
    std::unique_lock<RecursiveMutex> again(mutex, std::try_to_lock);
    EXPECT_TRUE(again.owns_lock());
}

}  // namespace
