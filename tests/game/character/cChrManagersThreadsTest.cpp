/*
 * Checks code that several threads enter at once: the request queues of the attach and throw
 * managers, and the first use of the species table. Each test starts its threads, joins them, and
 * only then compares the totals, so a lost entry or a failed creation shows up as a wrong count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "character/cChrAttachManager.h"
#include "character/cChrThrowManager.h"
#include "character/iChrEx.h"
#include "character/tCharacter.h"
#include "system/Hash.h"

// Species and cloth code queue attach and throw requests from parallel jobs.
TEST(ChrManagerThreadsTest, ParallelAppendsAreAllKept) {
    cChrAttachManager attach;
    cChrThrowManager throws;
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The managers are shared by reference, but the thread number is copied because the loop
        // goes on changing it.
        threads.emplace_back([&attach, &throws, t] {
            for (int i = 0; i < kEach; ++i) {
                // The ids run from 1 to 2000 without repeats: the last is 3 x 500 + 499 + 1.
                attach.request(static_cast<uint32_t>(t * kEach + i + 1), 1u, "Hand", Vx::Vec3(), 1.0f);
                cChrThrowManager::THROW_REQUEST_T request;
                // Here the id repeats 500 times per thread, and each request must still be kept.
                request.mThrowerId = static_cast<uint32_t>(t + 1);
                throws.request(request);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(attach.getRequestCount(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(throws.mRequests.size(), static_cast<size_t>(kThreads * kEach));
    // One update consumes the whole queue of each manager.
    attach.update();
    throws.update();
    EXPECT_EQ(attach.getRequestCount(), 0u);
    EXPECT_TRUE(throws.mRequests.empty());
}

// The species table is built once, whichever of the first callers gets there.
TEST(ChrManagerThreadsTest, SpeciesTableUnderConcurrentFirstUse) {
    constexpr int kThreads = 6;
    std::vector<std::unique_ptr<tCharacter>> characters;
    const char* const names[] = {"Neko", "Inu", "Boar", "Zerozedo", "Ushi", "Nothing"};
    for (const char* name : names) {
        characters.push_back(std::make_unique<tCharacter>());
        characters.back()->mNameHash = Vx::hashString(name);
    }
    // Each thread writes its own element, so the counters need no lock.
    std::vector<int> made(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&characters, &made, t] {
            for (int round = 0; round < 50; ++round) {
                for (const auto& character : characters) {
                    if (iChrEx::create(*character)) ++made[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Four of the six names yield an object, so each thread counts 50 x 4 = 200.
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(made[t], 50 * 4) << t;
}
