/*
 * Work handed to runOnMainThread from the registered main thread runs at once, while work from
 * another thread waits in order until runMainThreadWork runs it or dropMainThreadWork discards it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "device/MainThread.h"

namespace {

TEST(MainThreadWork, WorkFromOtherThreadsWaitsForTheMainThreadInOrder) {
    Zarnik::setMainThread();
    std::vector<int> done;
    Zarnik::runOnMainThread([&] { done.push_back(0); });  // on the main thread: at once
    EXPECT_EQ(done, std::vector<int>{0});
    std::thread worker([&] {
        EXPECT_FALSE(Zarnik::isMainThread());
        for (int i = 1; i <= 3; ++i) Zarnik::runOnMainThread([&done, i] { done.push_back(i); });
    });
    worker.join();
    EXPECT_EQ(done, std::vector<int>{0});
    Zarnik::runMainThreadWork();
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2, 3}));
    // A second run adds nothing, so the first one must have emptied the queue.
    Zarnik::runMainThreadWork();
    EXPECT_EQ(done.size(), 4u);

    std::thread late([&] { Zarnik::runOnMainThread([&] { done.push_back(9); }); });
    late.join();
    Zarnik::dropMainThreadWork();
    Zarnik::runMainThreadWork();
    EXPECT_EQ(done.size(), 4u);
}

}  // namespace
