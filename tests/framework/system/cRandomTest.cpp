/*
 * Pins down the exact output of four generator types and the way raw values are scaled into
 * ranges. The first tests compare raw sequences with fixed numbers, with the C library's nrand48,
 * or with a step worked out in place. Later ones replace the generator with a fixed raw value, so
 * that a scaling error cannot be mistaken for a generator error. Since the sequences are exact, a
 * change to seeding, shifts or scaling shows up here.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "system/cRandom.h"

namespace {

using Vx::cRandom;

std::vector<uint64_t> draw(cRandom& random, int n) {
    std::vector<uint64_t> out;
    for (int i = 0; i < n; ++i) out.push_back(random.next());
    return out;
}

// Expected outputs worked out by hand from the recurrences, not by this code.
struct KnownSequence {
    uint32_t type;
    uint32_t seed;
    uint64_t first[4];
    // For the first two types this is the seed itself, for XorShift128 the last word the seeding
    // produced, and for xoroshiro 0.
    uint32_t seedWord;  // what getSeed reports afterwards
};

TEST(cRandom, FirstOutputsForKnownSeeds) {
    const KnownSequence cases[] = {
        {cRandom::TYPE_LCGS48, 1, {0x055424a4, 0x3a2ccef5, 0x6adb4a65, 0x2b019719}, 1},
        {cRandom::TYPE_LCGS48, 0x12345678, {0x5c2a01fa, 0x07e8dd5c, 0x01486976, 0x12838a8d}, 0x12345678},
        // Right shift 7: the textbook 13/17/5 triple gives other values.
        {cRandom::TYPE_XORSHIFT32, 1, {0x00042861, 0x04411651, 0xfe02279d, 0xcb08f6d2}, 1},
        {cRandom::TYPE_XORSHIFT32,
         2463534242u,
         {0x3b4d6e5b, 0x62cb4aa7, 0x7a9a2bb2, 0xcde5dfc5},
         2463534242u},
        {cRandom::TYPE_XORSHIFT128, 0, {0x714ac568, 0x714ac348, 0x215630b7, 0x0661e71f}, 0x714acb41},
        {cRandom::TYPE_XORSHIFT128, 42, {0x70fc95f6, 0xb91a860a, 0xe619f86b, 0x84a4e1b5}, 0x2dc9e2c7},
        {cRandom::TYPE_XOROSHIRO128,
         1,
         {0x5851f42d4c957f2full, 0xef3299fd987e0203ull, 0x9280bcfd360bf27dull, 0x3704f36b717a3e3eull},
         0},
        {cRandom::TYPE_XOROSHIRO128,
         12345,
         {0x0807dc7215222177ull, 0x35b769aae5ddc840ull, 0x3e00a18c22158aecull, 0xd262f12db97a978cull},
         0},
    };
    for (const KnownSequence& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " seed " << c.seed);
        cRandom random(c.type);
        random.setSeed(c.seed);
        EXPECT_EQ(random.getGenerator()->getSeed(), c.seedWord);
        EXPECT_EQ(draw(random, 4), std::vector<uint64_t>(std::begin(c.first), std::end(c.first)));
        EXPECT_EQ(random.getGenerator()->getCount(), 4u);
    }
}

TEST(cRandom, LcgMatchesTheC48FamilyOverALongRun) {
    for (uint32_t seed : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        cRandom random(cRandom::TYPE_LCGS48);
        random.setSeed(seed);
        // Lays the state out as nrand48 expects, lowest word first: 0x330E, then the low and the
        // high half of the seed. Seed 0xDEADBEEF gives {0x330E, 0xBEEF, 0xDEAD}. The array is the
        // library's running state, so it has to live outside the loop.
        unsigned short xsubi[3] = {0x330E, static_cast<unsigned short>(seed & 0xFFFF),
                                   static_cast<unsigned short>(seed >> 16)};
        // Far enough for the 64-bit state to carry bits above 48.
        for (int i = 0; i < 10000; ++i) ASSERT_EQ(random.next(), static_cast<uint64_t>(nrand48(xsubi))) << i;
    }
}

TEST(cRandom, LcgKeepsTheTopHalfOfTheSeed) {
    // The two seeds share the low half 0x5678, so the sequences differ only if the high half
    // enters the state.
    cRandom low(cRandom::TYPE_LCGS48), high(cRandom::TYPE_LCGS48);
    low.setSeed(0x12345678);
    high.setSeed(0xABCD5678);
    EXPECT_NE(draw(low, 4), draw(high, 4));
}

TEST(cRandom, XorShift128SeededWithZero) {
    cRandom random(cRandom::TYPE_XORSHIFT128);
    random.setSeed(0);
    // x = 0 makes t = 0, so the first output is w ^ (w >> 19) of the seeding's fourth word.
    const uint32_t w = random.getGenerator()->getSeed();
    EXPECT_NE(w, 0u);
    EXPECT_EQ(random.next(), static_cast<uint64_t>(w ^ (w >> 19)));
    // y = 1 becomes x: t = 1 ^ (1 << 11).
    const uint32_t w1 = w ^ (w >> 19);
    const uint32_t t = 1u ^ (1u << 11);
    // Here t is 0x801 and t >> 8 is 8, so the second output is w1 ^ (w1 >> 19) ^ 0x809.
    EXPECT_EQ(random.next(), static_cast<uint64_t>(w1 ^ (w1 >> 19) ^ t ^ (t >> 8)));
}

TEST(cRandom, ReseedingReplaysAndResetsTheCount) {
    for (uint32_t type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        cRandom random(type);
        random.setSeed(0x5EED);
        const std::vector<uint64_t> first = draw(random, 50);
        EXPECT_EQ(random.getGenerator()->getCount(), 50u);
        random.setSeed(0x5EED);
        EXPECT_EQ(random.getGenerator()->getCount(), 0u);
        EXPECT_EQ(draw(random, 50), first);
        // A seed one higher has to give another sequence, which shows that the replay above comes
        // from the seed and not from a constant.
        random.setSeed(0x5EEE);
        EXPECT_NE(draw(random, 50), first);
    }
}

TEST(cRandom, StateWordIsOnlyKeptByXorShift32) {
    cRandom xs32(cRandom::TYPE_XORSHIFT32);
    xs32.setSeed(99);
    EXPECT_EQ(xs32.getGenerator()->getState(), 99u);
    const uint64_t out = xs32.next();
    // XorShift32's whole state is its last output, so the two are equal after a draw. The other
    // types report 0 even after seeding and drawing.
    EXPECT_EQ(xs32.getGenerator()->getState(), out);
    for (uint32_t type : {0u, 2u, 3u}) {
        cRandom other(type);
        other.setSeed(99);
        other.next();
        EXPECT_EQ(other.getGenerator()->getState(), 0u) << type;
    }
}

TEST(cRandom, DrawsBeforeAnySeedAreDefined) {
    // LCG: state 0. XorShift32/128: the words of seed 1, seed word 1. xoroshiro: both words 1.
    cRandom lcg(cRandom::TYPE_LCGS48);
    EXPECT_EQ(lcg.getGenerator()->getSeed(), 1u);
    // From state 0 the first step leaves just the addend 11, and the shift by 17 turns that into
    // 0. The next step already reaches 0x204a16.
    EXPECT_EQ(draw(lcg, 3), (std::vector<uint64_t>{0x0, 0x204a16, 0x5542a27}));

    cRandom xs32(cRandom::TYPE_XORSHIFT32);
    EXPECT_EQ(xs32.getGenerator()->getSeed(), 1u);
    EXPECT_EQ(xs32.getGenerator()->getCount(), 0u);
    EXPECT_EQ(draw(xs32, 2), (std::vector<uint64_t>{0x00042861, 0x04411651}));

    cRandom xs128(cRandom::TYPE_XORSHIFT128), xs128Seeded(cRandom::TYPE_XORSHIFT128);
    EXPECT_EQ(xs128.getGenerator()->getSeed(), 1u);
    EXPECT_EQ(xs128.getGenerator()->getCount(), 0u);
    xs128Seeded.setSeed(1);
    EXPECT_EQ(draw(xs128, 8), draw(xs128Seeded, 8));

    cRandom xo(cRandom::TYPE_XOROSHIRO128);
    // The output is the sum of the two words, so 1 + 1 gives 2. The step then turns the words into
    // 2^55 and 0, whose sum is the second value.
    EXPECT_EQ(draw(xo, 3), (std::vector<uint64_t>{0x2, 0x80000000000000ull, 0x80400008000000ull}));
}

TEST(cRandom, UnknownTypeHasNoGeneratorAndGivesTheLowerBound) {
    // Types run from 0 to 3, so 4 creates no generator. Seeding must then do nothing, and each
    // draw has to fall back to 0 or to the lower bound.
    cRandom random(4);
    EXPECT_EQ(random.getGenerator(), nullptr);
    random.setSeed(7);
    EXPECT_EQ(random.next(), 0u);
    EXPECT_EQ(random.range(-3, 9), -3);
    EXPECT_FLOAT_EQ(random.rangeFloat(2.5f, 4.0f), 2.5f);
}

// Hands out one raw value forever, so the scaling is seen apart from any generator.
class cFixedRaw : public Vx::iRandom {
public:
    explicit cFixedRaw(uint64_t raw) : mRaw(raw) {}
    void setSeed(uint32_t) override {}
    uint64_t next() override { return mRaw; }
    uint32_t getSeed() const override { return 0; }
    uint32_t getCount() const override { return 0; }
    uint32_t getState() const override { return 0; }

private:
    uint64_t mRaw;
};

int32_t rangeOf(uint64_t raw, int32_t a, int32_t b) {
    // The unique_ptr hands the fixed source over to the cRandom, so both end with this call.
    cRandom random(std::make_unique<cFixedRaw>(raw));
    return random.range(a, b);
}

float rangeFloatOf(uint64_t raw, float a, float b) {
    cRandom random(std::make_unique<cFixedRaw>(raw));
    return random.rangeFloat(a, b);
}

TEST(cRandom, RangeScalesTheRawValue) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The expected value is a + trunc((raw mod 65535) × (b − a + 1) / 65536). For raw 65534 in
    // [-10, 10] that is trunc(65534 × 21 / 65536) = 20, so 10. The largest remainder is 65534,
    // which keeps the result from passing b. Over the full range the width is 2^32, which does not
    // fit in 32 bits, and each raw step moves the result by 65536.
    struct Case {
        uint64_t raw;
        int32_t a, b, expected;
    } const cases[] = {
        {0, 5, 5, 5},
        {65534, 5, 5, 5},
        {0, 0, 1, 0},
        {32767, 0, 1, 0},
        {32768, 0, 1, 1},
        {65534, 0, 1, 1},
        {65535, 0, 1, 0},  // the modulus is 65535, not 65536
        {65535 + 32768, 0, 1, 1},
        {0x100000000ull + 5, 0, 65535, 6},  // modulo taken on all 64 bits: 2^32 is 1 modulo 65535
        {0xFFFFFFFFFFFFFFFFull, 0, 99, 0},
        {65534, 0, 99, 99},  // trunc(65534 × 100 / 65536)
        {655, 0, 99, 0},     // trunc(65500 / 65536)
        {656, 0, 99, 1},
        {65534, -10, 10, 10},  // never past b
        {32768, -10, 10, 0},
        {0, kMin, kMax, kMin},
        {1, kMin, kMax, kMin + 65536},
        {65534, kMin, kMax, kMax - 131071},
        {12345, 1000000, 1000000 + 65535, 1000000 + 12345},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rangeOf(c.raw, c.a, c.b), c.expected)
            << "raw " << c.raw << " in [" << c.a << ", " << c.b << "]";
    }
}

TEST(cRandom, FullRangeStepsBy65536) {
    cRandom random(cRandom::TYPE_XOROSHIRO128);
    random.setSeed(3);
    for (int i = 0; i < 1000; ++i) {
        // Widened to 64 bits because the distance from the lowest int32_t would overflow 32 bits
        // for results of 0 and above.
        const int64_t v =
            random.range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        ASSERT_EQ((v - std::numeric_limits<int32_t>::min()) % 65536, 0) << v;
    }
}

TEST(cRandom, RangeFloatStaysBelowTheUpperEnd) {
    EXPECT_EQ(rangeFloatOf(0, -1.0f, 3.0f), -1.0f);
    // 65535 is 0 modulo 65535, so it lands on the lower end again instead of reaching the upper
    // one.
    EXPECT_EQ(rangeFloatOf(65535, -1.0f, 3.0f), -1.0f);
    const float top = rangeFloatOf(65534, 0.0f, 1.0f);
    EXPECT_LT(top, 1.0f);
    // Floats divide by 65535, not by 65536 as integers do. The largest remainder, 65534, still
    // gives a fraction below 1.
    EXPECT_FLOAT_EQ(top, 65534.0f / 65535.0f);
    EXPECT_LT(rangeFloatOf(65534, 10.0f, 20.0f), 20.0f);
}

TEST(cRandom, RangeOverSeededSequence) {
    cRandom random(cRandom::TYPE_XOROSHIRO128);
    random.setSeed(7);
    std::vector<int32_t> small, wide;
    for (int i = 0; i < 8; ++i) small.push_back(random.range(-10, 10));
    // Reseeding makes both lists scale the same raw values. The first pair agrees: 663 of 1000
    // means a fraction from 0.663 up to 0.664, and times 21 that truncates to 13, which is 3
    // counted from -10.
    random.setSeed(7);
    for (int i = 0; i < 8; ++i) wide.push_back(random.range(0, 999));
    EXPECT_EQ(small, (std::vector<int32_t>{3, -4, -5, -3, -8, 0, 8, 10}));
    EXPECT_EQ(wide, (std::vector<int32_t>{663, 298, 246, 349, 106, 506, 890, 969}));
}

}  // namespace
