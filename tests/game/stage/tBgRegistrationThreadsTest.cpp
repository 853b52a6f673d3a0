/*
 * Lets eight threads change one registration list of a stage at the same time and, once all have
 * joined, checks it for lost, doubled or leftover entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "game/stage/StageTestSupport.h"
#include "stage/tBg.h"

namespace {

// Objects of job threads register and unregister themselves while others do the same.
TEST(tBgRegistrationThreads, EightThreadsUnderTheStageMutex) {
    const auto database = yoha::test::makeStageDatabase("Field");
    tBg stage(*database);
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    std::vector<int> objects(kThreads * kEach);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&stage, &objects, t] {
            for (int i = 0; i < kEach; ++i) {
                // Every thread works on its own slice, thread 2 on indices 400 to 599, so no two
                // threads share an address.
                void* object = &objects[static_cast<size_t>(t * kEach + i)];
                stage.registerObject(3, object);
                stage.registerObject(3, object);  // listed once
                if (i % 2) stage.unregisterObject(3, object);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const std::vector<void*>& list = stage.getRegistration(3);
    // Odd i were taken out again, which leaves 8 x 200 / 2 = 800 entries.
    EXPECT_EQ(list.size(), static_cast<size_t>(kThreads * kEach / 2));
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; i += 2) {
            EXPECT_EQ(std::count(list.begin(), list.end(), &objects[static_cast<size_t>(t * kEach + i)]), 1);
        }
    }
}

}  // namespace
