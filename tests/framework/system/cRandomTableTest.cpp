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

// Deals a whole number of rounds and checks every round is a permutation; returns the rounds.
std::vector<std::vector<int>> dealRounds(Deck& deck, int rounds, bool avoidRepeat) {
    std::vector<std::vector<int>> dealt(rounds);
    for (auto& round : dealt) {
        for (uint16_t i = 0; i < deck.getSize(); ++i) round.push_back(deck.next(avoidRepeat));
        EXPECT_TRUE(isPermutation(round));
    }
    return dealt;
}

TEST(cRandomTable, NextDealsTheTableThenReshuffles) {
    Deck deck(seeded(99));
    deck.setup(10);
    const std::vector<int> first = contents(deck, 10);
    for (uint16_t i = 0; i < 10; ++i) {
        EXPECT_EQ(deck.getCursor(), i);
        EXPECT_EQ(deck.next(false), first[i]);
    }
    // Dealt through: reshuffled, from the top again.
    EXPECT_EQ(deck.getCursor(), 0);
    EXPECT_TRUE(isPermutation(contents(deck, 10)));
    EXPECT_NE(contents(deck, 10), first);
    dealRounds(deck, 20, false);
}

TEST(cRandomTable, AvoidRepeatNeverDealsTheLastEntryFirst) {
    // With and without a source of its own (then every draw comes from the pool), over sizes
    // where a repeat is likely.
    Vx::cRandomPool pool(1, 777);
    for (const bool ownSource : {true, false}) {
        for (const uint16_t size : {2, 3, 5, 16}) {
            Deck deck(ownSource ? seeded(size) : nullptr);
            deck.setup(size);
            const auto rounds = dealRounds(deck, 200, true);
            for (size_t r = 1; r < rounds.size(); ++r) {
                ASSERT_NE(rounds[r].front(), rounds[r - 1].back())
                    << "size " << size << " round " << r << (ownSource ? " own source" : " pool");
            }
        }
    }
}

TEST(cRandomTable, NextReadsOnlyInsideTheTable) {
    struct Case {
        const char* what;
        uint16_t built;  // the table setup built (0: none)
        uint16_t size;
        uint16_t cursor;
        std::vector<int> want;  // the first draws
    };
    const Case cases[] = {
        {"no table", 0, 0, 0, {0, 0, 0}},
        {"size 0 over an older table", 6, 0, 3, {0, 0, 0}},
        {"size 1 deals its one entry", 0, 1, 0, {0, 0, 0}},
        {"size 1, cursor past it", 0, 1, 9, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Deck deck(seeded(3));
        if (c.built) deck.setup(c.built);
        deck.setup(c.size);
        deck.setCursor(c.cursor);
        std::vector<int> got;
        for (size_t i = 0; i < c.want.size(); ++i) got.push_back(deck.next(true));
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_LE(deck.getCursor(), c.size) << c.what;
    }

    // A cursor at or past the size (a save, or a smaller deck) starts again at the top.
    Deck deck(seeded(4));
    deck.setup(5);
    const std::vector<int> table = contents(deck, 5);
    for (const uint16_t cursor : {5, 200}) {
        deck.setCursor(cursor);
        EXPECT_EQ(deck.next(false), table[0]) << cursor;
        EXPECT_EQ(deck.getCursor(), 1);
    }
}

}  // namespace
