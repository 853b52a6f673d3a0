/*
 * Runs the random pool from eight threads at once and checks that no draw is lost, doubled or
 * damaged. Which thread gets which value depends on scheduling, so the results are gathered,
 * sorted and compared with the sequences that the entries must have produced between them. The
 * remaining tests check only the range limits, for floats from a pool and for integers drawn
 * without one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "system/cRandom.h"
#include "system/cRandomPool.h"

namespace {

using Vx::cRandom;
using Vx::cRandomPool;

constexpr int kThreads = 8;
constexpr int kDrawsPerThread = 20000;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Every thread draws the full 32-bit range from the global pool; the results of all threads together.
std::vector<int32_t> drawOnThreads() {
    // Sized before the threads start, so the reference each thread holds to its own vector stays
    // valid and no two threads write to the same one.
    std::vector<std::vector<int32_t>> perThread(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&out = perThread[t]] {
            out.reserve(kDrawsPerThread);
            for (int i = 0; i < kDrawsPerThread; ++i) out.push_back(Vx::randomInt(kMin, kMax));
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<int32_t> all;
    for (const auto& out : perThread) all.insert(all.end(), out.begin(), out.end());
    // Sorting removes the effect of the interleaving but keeps duplicates, so a value handed out
    // twice still shows.
    std::sort(all.begin(), all.end());
    return all;
}

// What a pool of this size and base must have handed out, in any interleaving:
// each entry's own sequence, cut at its share of the draws.
std::vector<int32_t> expectedDraws(uint32_t entries, uint32_t base) {
    std::vector<int32_t> all;
    // The 160000 draws have to divide evenly among the entries: 160000 for one, 40000 each for
    // four, 20000 each for eight. Another entry count could leave a remainder that this share
    // ignores.
    const int share = kThreads * kDrawsPerThread / static_cast<int>(entries);
    for (uint32_t i = 0; i < entries; ++i) {
        cRandom random(cRandom::TYPE_XOROSHIRO128);
        // Has to match the pool's own seeding, where entry i gets base × (i + 1) modulo 2^32.
        random.setSeed(base * (i + 1));
        for (int d = 0; d < share; ++d) all.push_back(random.range(kMin, kMax));
    }
    std::sort(all.begin(), all.end());
    return all;
}

TEST(cRandomPoolThreads, EightThreadsShareTheEntriesEvenlyWithoutLosingADraw) {
    for (uint32_t entries : {1u, 4u, 8u}) {
        SCOPED_TRACE(entries);
        const uint32_t base = 0xC0FFEE + entries;
        cRandomPool pool(entries, base);
        // The threads are joined before this returns, so the draw counts below are final.
        const std::vector<int32_t> drawn = drawOnThreads();
        for (uint32_t i = 0; i < entries; ++i) {
            EXPECT_EQ(pool.getDrawCount(i), static_cast<uint32_t>(kThreads * kDrawsPerThread) / entries);
        }
        // A draw that raced on a generator's state would leave a value outside its sequence.
        EXPECT_EQ(drawn, expectedDraws(entries, base));
    }
}

TEST(cRandomPoolThreads, FloatsFromManyThreadsStayInRange) {
    cRandomPool pool(3, 77);
    std::vector<std::thread> threads;
    // One counter per thread needs no lock. The threads only count, and the checks run on the main
    // thread after the join.
    std::vector<int> outside(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&bad = outside[t]] {
            for (int i = 0; i < kDrawsPerThread; ++i) {
                const float f = Vx::randomFloat(-2.0f, 2.0f);
                // The upper end is excluded for floats, unlike the integer range below, where 20
                // is a valid result.
                if (f < -2.0f || f >= 2.0f) ++bad;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(outside[t], 0) << t;
}

TEST(cRandomPoolThreads, DrawsWithoutAPoolFromManyThreads) {
    // A pool left over from another test would be used instead and hide the case meant here.
    ASSERT_EQ(cRandomPool::get(), nullptr);
    std::vector<std::thread> threads;
    std::vector<int> outside(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&bad = outside[t]] {
            for (int i = 0; i < 1000; ++i) {
                const int32_t v = Vx::randomInt(10, 20);
                if (v < 10 || v > 20) ++bad;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(outside[t], 0) << t;
}

}  // namespace
