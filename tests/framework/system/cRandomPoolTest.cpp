/*
 * Tests a pool of random generators that hands its draws to the entries in turn. Expected values
 * come from separate generators given the seeds the pool should use, so the seeding and the order
 * of turns are checked together. The pool registers itself as the global one while it lives, and
 * the free functions draw from it or manage without it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "system/cRandom.h"
#include "system/cRandomPool.h"

namespace {

using Vx::cRandom;
using Vx::cRandomPool;

TEST(cRandomPool, SizeStaysWithinOneTo255) {
    const struct {
        // The entry count follows the processor count but is held between 1 and 255, so 0 gives 1
        // and 256 gives 255.
        uint32_t processors, entries;
    } cases[] = {{0, 1}, {1, 1}, {8, 8}, {255, 255}, {256, 255}, {257, 255}, {100000, 255}};
    for (const auto& c : cases) {
        cRandomPool pool(c.processors, 1);
        EXPECT_EQ(pool.getEntryCount(), c.entries) << c.processors;
        const int32_t v = pool.randomInt(3, 9);
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 9);
    }
}

TEST(cRandomPool, BaseSeedSumsTheLocalTime) {
    const platform::LocalTime t{2026, 12, 6, 31, 23, 59, 58, 999};
    // The fields are added without weights, here to 3214, so different times can give the same
    // seed.
    EXPECT_EQ(cRandomPool::makeBaseSeed(t), 2026u + 12 + 6 + 31 + 23 + 59 + 58 + 999);
}

TEST(cRandomPool, DrawsGoToTheEntriesInTurnStartingAtTheSecond) {
    // Large enough that base × (i + 1) wraps modulo 2^32.
    const uint32_t base = 0x9E3779B9u;
    cRandomPool pool(3, base);
    std::unique_ptr<cRandom> reference[3];
    for (uint32_t i = 0; i < 3; ++i) {
        reference[i] = std::make_unique<cRandom>(cRandom::TYPE_XOROSHIRO128);
        reference[i]->setSeed(base * (i + 1));
    }
    for (uint32_t k = 1; k <= 30; ++k) {
        // Draw 1 goes to entry 1, draw 2 to entry 2 and draw 3 to entry 0.
        cRandom& expected = *reference[k % 3];
        // Integers and floats alternate to show that both kinds advance the same turn and the same
        // generators.
        if (k % 2) {
            ASSERT_EQ(pool.randomInt(-1000, 1000), expected.range(-1000, 1000)) << k;
        } else {
            ASSERT_EQ(pool.randomFloat(0.5f, 2.0f), expected.rangeFloat(0.5f, 2.0f)) << k;
        }
    }
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(pool.getDrawCount(i), 10u);
    EXPECT_EQ(pool.getDrawCount(3), 0u);
}

TEST(cRandomPool, FreeFunctionsDrawFromTheGlobalPool) {
    ASSERT_EQ(cRandomPool::get(), nullptr);
    {
        cRandomPool pool(2);
        EXPECT_EQ(cRandomPool::get(), &pool);
        for (int i = 0; i < 10; ++i) {
            const int32_t v = Vx::randomInt(-5, 5);
            EXPECT_GE(v, -5);
            EXPECT_LE(v, 5);
            const float f = Vx::randomFloat(1.0f, 2.0f);
            EXPECT_GE(f, 1.0f);
            EXPECT_LT(f, 2.0f);
        }
        // Ten rounds of one integer and one float make 20 draws; only the sum is checked here.
        EXPECT_EQ(pool.getDrawCount(0) + pool.getDrawCount(1), 20u);
    }
    EXPECT_EQ(cRandomPool::get(), nullptr);
}

TEST(cRandomPool, FreeFunctionsWorkWithoutAPool) {
    ASSERT_EQ(cRandomPool::get(), nullptr);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int32_t v = Vx::randomInt(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        sawLow |= v == 0;
        sawHigh |= v == 3;
        const float f = Vx::randomFloat(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LT(f, 1.0f);
    }
    // Both ends of an integer range can be drawn. Missing either in 2000 draws has a chance of
    // about 0.75 to the power 2000.
    EXPECT_TRUE(sawLow && sawHigh);
}

}  // namespace
