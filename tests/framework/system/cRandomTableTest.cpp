#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "system/cRandom.h"
#include "system/cRandomPool.h"
#include "system/cRandomTable.h"

namespace {

using Vx::cRandom;
using Deck = Vx::cRandomTable<unsigned char>;

std::unique_ptr<cRandom> seeded(uint32_t seed) {
    auto random = std::make_unique<cRandom>(cRandom::TYPE_XOROSHIRO128);
    random->setSeed(seed);
    return random;
}

std::vector<int> contents(const Deck& deck, uint16_t n) {
    return std::vector<int>(deck.getTable(), deck.getTable() + n);
}

bool isPermutation(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] != static_cast<int>(i)) return false;
    return true;
}

TEST(cRandomTable, SetupShufflesWithItsSource) {
    Deck deck(seeded(99));
    deck.setCursor(4);
    deck.setup(10);
    EXPECT_EQ(deck.getSize(), 10);
    EXPECT_EQ(deck.getCursor(), 0);
    // Each position swaps with j = trunc((raw mod 65535) × 10 / 65536), j over the whole deck.
    EXPECT_EQ(contents(deck, 10), (std::vector<int>{2, 7, 9, 4, 0, 6, 3, 5, 1, 8}));
}

TEST(cRandomTable, SetupBelowTwoKeepsTheDeckHeld) {
    Deck deck(seeded(99));
    deck.setup(10);
    const std::vector<int> before = contents(deck, 10);
    deck.setCursor(7);
    for (uint16_t n : {1, 0}) {
        deck.setup(n);
        EXPECT_EQ(deck.getSize(), n);
        EXPECT_EQ(deck.getCursor(), 0);
        EXPECT_EQ(contents(deck, 10), before);
    }
}

TEST(cRandomTable, DeckOfOneAlwaysHasAnEntry) {
    Deck deck;
    deck.setup(1);
    ASSERT_NE(deck.getTable(), nullptr);
    EXPECT_EQ(deck.getTable()[0], 0);
}

TEST(cRandomTable, FullByteDeckIsAPermutation) {
    Deck deck(seeded(5));
    deck.setup(256);
    const std::vector<int> first = contents(deck, 256);
    EXPECT_TRUE(isPermutation(first));
    EXPECT_EQ(std::vector<int>(first.begin(), first.begin() + 6),
              (std::vector<int>{121, 139, 37, 129, 123, 98}));
    // The source runs on, so a new setup deals another order.
    deck.setup(256);
    EXPECT_TRUE(isPermutation(contents(deck, 256)));
    EXPECT_NE(contents(deck, 256), first);
}

TEST(cRandomTable, ShuffleWithoutSourceDrawsFromThePool) {
    const uint32_t base = 1234567;
    std::vector<unsigned char> fromPool(12), fromSource(12);
    std::iota(fromPool.begin(), fromPool.end(), 0);
    std::iota(fromSource.begin(), fromSource.end(), 0);
    {
        // One entry, so every draw comes from the generator seeded with base × 1.
        Vx::cRandomPool pool(1, base);
        Deck::shuffle(fromPool.data(), 12, nullptr);
    }
    Deck::shuffle(fromSource.data(), 12, seeded(base).get());
    EXPECT_EQ(fromPool, fromSource);

    // No pool at all: still a permutation.
    Deck deck;
    deck.setup(40);
    EXPECT_TRUE(isPermutation(contents(deck, 40)));
}

}  // namespace
