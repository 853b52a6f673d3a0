#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "device/threadEntry.h"

namespace {

TEST(threadEntry, RunsTheCallableAndFreesIt) {
    auto token = std::make_shared<int>(0);
    std::atomic<bool> ran{false};
    std::atomic<long> usesDuringRun{0};
    {
        platform::Thread thread = Zarnik::startThread([token, &ran, &usesDuringRun] {
            usesDuringRun = token.use_count();
            ran = true;
        });
        thread.join();
    }
    EXPECT_TRUE(ran.load());
    EXPECT_GE(usesDuringRun.load(), 2);
    // The callable (and everything it captured) is gone once the thread has ended.
    EXPECT_EQ(token.use_count(), 1);
}

TEST(threadEntry, TakesOverAHeapHolderGivenDirectly) {
    auto token = std::make_shared<int>(0);
    int calls = 0;
    auto* holder = new std::function<void()>([token, &calls] { ++calls; });
    std::thread thread(Zarnik::threadEntry, holder);
    thread.join();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(token.use_count(), 1);

    // An empty callable is freed and not called.
    std::thread empty(Zarnik::threadEntry, new std::function<void()>());
    empty.join();
}

}  // namespace
