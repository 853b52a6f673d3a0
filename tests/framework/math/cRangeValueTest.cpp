/*
 * Checks how a numeric range is parsed from comma-separated text, written back as text, and used
 * to limit a current value. The parsing tests seed a range with known ends, call fromText, and
 * compare both its result and the ends, so a failed parse must return false and leave the seeds in
 * place. The same reader is run over floats, integers of several widths, vectors and colours,
 * since the element type decides how many numbers make up one end. Writing is checked against
 * exact strings, then by feeding toText back into fromText.
 */
#include "math/cRangeValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using Vx::cRangeNow;
using Vx::cRangeValue;

// Mode 0 clamps, mode 1 wraps, and other values such as 2 and 7 store the input as it is. Both
// bounds belong to the range, so 0 and 10 stay put even when wrapping.
TEST(cRangeNow, SetNowClampsWrapsOrKeeps) {
    struct {
        uint8_t mode;
        float in;
        float out;
    } cases[] = {
        {0, -1.0f, 0.0f},
        {0, 12.0f, 10.0f},
        {0, 5.0f, 5.0f},
        {0, 10.0f, 10.0f},
        // Wrapping jumps to the other end; the overshoot is not carried.
        {1, -1.0f, 10.0f},
        {1, 12.0f, 0.0f},
        {1, 0.0f, 0.0f},
        {1, 10.0f, 10.0f},
        {2, 12.0f, 12.0f},
        {2, -1.0f, -1.0f},
        {7, 99.0f, 99.0f},
    };
    for (const auto& c : cases) {
        cRangeNow<float> f;
        f.mMin = 0.0f;
        f.mMax = 10.0f;
        f.mMode = c.mode;
        f.setNow(c.in);
        EXPECT_EQ(f.mNow, c.out) << int(c.mode) << " " << c.in;

        // The same table drives the integer version; its inputs are whole numbers, so the casts
        // lose nothing.
        cRangeNow<int> i;
        i.mMin = 0;
        i.mMax = 10;
        i.mMode = c.mode;
        i.setNow(static_cast<int>(c.in));
        EXPECT_EQ(i.mNow, static_cast<int>(c.out)) << int(c.mode) << " " << c.in;
    }
}

// The caller picks the starting ends, so an end that the parser leaves untouched can be told from
// one it wrote.
template <class T>
cRangeValue<T> read(const char* text, T min, T max, bool* ok = nullptr) {
    cRangeValue<T> r(min, max);
    const bool result = r.fromText(text);
    if (ok) *ok = result;
    return r;
}

// A lone number fills both ends, fields that are empty or not numeric are skipped, and numbers
// after the second are ignored. "1,x,2" therefore gives 1 and 2.
TEST(cRangeValue, ReadsFloats) {
    struct {
        const char* text;
        float min, max;
    } cases[] = {
        {"5", 5.0f, 5.0f},           {"1,2", 1.0f, 2.0f},
        {" 1.5 , -2 ", 1.5f, -2.0f}, {"1,2,3", 1.0f, 2.0f},
        {"1,,2", 1.0f, 2.0f},        {"0.25,", 0.25f, 0.25f},
        {"1,x,2", 1.0f, 2.0f},       {"-1e-3,1.5e+3", -0.001f, 1500.0f},
    };
    for (const auto& c : cases) {
        bool ok = false;
        const cRangeValue<float> r = read<float>(c.text, 9.0f, 9.0f, &ok);
        EXPECT_TRUE(ok) << c.text;
        EXPECT_FLOAT_EQ(r.mMin, c.min) << c.text;
        EXPECT_FLOAT_EQ(r.mMax, c.max) << c.text;
    }
}

TEST(cRangeValue, TextWithoutNumbersLeavesTheRange) {
    for (const char* text : {"", " ", ",", ",,", "abc", "-"}) {
        // Starts as true so that the false seen below has to come from fromText.
        bool ok = true;
        const cRangeValue<float> f = read<float>(text, 3.0f, 4.0f, &ok);
        EXPECT_FALSE(ok) << '"' << text << '"';
        EXPECT_EQ(f.mMin, 3.0f);
        EXPECT_EQ(f.mMax, 4.0f);

        const cRangeValue<uint16_t> u = read<uint16_t>(text, 3, 4, &ok);
        EXPECT_FALSE(ok) << '"' << text << '"';
        EXPECT_EQ(u.mMin, 3);
        EXPECT_EQ(u.mMax, 4);

        cRangeValue<Vx::Vec3> v({1, 2, 3}, {4, 5, 6});
        EXPECT_FALSE(v.fromText(text));
        EXPECT_EQ(v.mMin.z, 3.0f);
        EXPECT_EQ(v.mMax.x, 4.0f);
    }
}

TEST(cRangeValue, ReadsIntegersInTheirFieldWidth) {
    // Base 0 (hexadecimal, octal, decimal), read as 64 bits and cut to the field's width.
    const auto i32 = read<int32_t>("0x10, -3", 0, 0);
    EXPECT_EQ(i32.mMin, 16);
    EXPECT_EQ(i32.mMax, -3);
    // Read as 4294967295, whose low 32 bits are -1 when signed; the single number then serves as
    // both ends.
    const auto allOnes = read<int32_t>("0xFFFFFFFF", 0, 0);
    EXPECT_EQ(allOnes.mMin, -1);
    EXPECT_EQ(allOnes.mMax, -1);
    // The leading 0 makes 010 octal, which is 8, and reading 12abc stops at the first letter.
    const auto octal = read<int32_t>("010,12abc", 0, 0);
    EXPECT_EQ(octal.mMin, 8);
    EXPECT_EQ(octal.mMax, 12);
    // Only the low 8 bits are kept: 300 - 256 = 44, and 0x1FF (511) leaves 255.
    const auto u8 = read<uint8_t>("300,0x1FF", 0, 0);
    EXPECT_EQ(u8.mMin, 44);
    EXPECT_EQ(u8.mMax, 255);
    const auto u16 = read<uint16_t>("65536,7", 0, 0);
    EXPECT_EQ(u16.mMin, 0);
    EXPECT_EQ(u16.mMax, 7);
    const auto u32 = read<uint32_t>("0xFFFFFFFF,-1", 0, 0);
    EXPECT_EQ(u32.mMin, 0xFFFFFFFFu);
    EXPECT_EQ(u32.mMax, 0xFFFFFFFFu);
}

// Numbers fill the minimum's components first, then the maximum's, and the last number read
// repeats into whatever remains. "1,2,3" thus gives a maximum of (3, 3, 3), not a copy of the
// minimum.
TEST(cRangeValue, ReadsVectorsByPosition) {
    cRangeValue<Vx::Vec3> v;
    ASSERT_TRUE(v.fromText("1,2,3"));
    EXPECT_EQ(v.mMin.x, 1.0f);
    EXPECT_EQ(v.mMin.y, 2.0f);
    EXPECT_EQ(v.mMin.z, 3.0f);
    EXPECT_EQ(v.mMax.x, 3.0f);
    EXPECT_EQ(v.mMax.y, 3.0f);
    EXPECT_EQ(v.mMax.z, 3.0f);

    ASSERT_TRUE(v.fromText("1,2,3,  4,5,6"));
    EXPECT_EQ(v.mMax.x, 4.0f);
    EXPECT_EQ(v.mMax.y, 5.0f);
    EXPECT_EQ(v.mMax.z, 6.0f);

    cRangeValue<Vx::ColorF> c;
    // Seven numbers for eight channels: the last 1 also fills the maximum's alpha.
    ASSERT_TRUE(c.fromText("0.1,0.2,0.3,0.4,  1,1,1"));
    EXPECT_FLOAT_EQ(c.mMin.a, 0.4f);
    EXPECT_EQ(c.mMax.r, 1.0f);
    EXPECT_EQ(c.mMax.a, 1.0f);
}

// A packed colour is one number per end, in any base the integer reader takes; a short list
// repeats its last colour.
TEST(cRangeValue, PackedColoursAreOneNumberEach) {
    struct {
        const char* text;
        uint32_t min;
        uint32_t max;
    } const cases[] = {
        {"0xFFFFFFFF,0x80ff0000", 0xFFFFFFFFu, 0x80FF0000u},
        {"0x12345678", 0x12345678u, 0x12345678u},
        {"4278190080, 255", 0xFF000000u, 0x000000FFu},
        {"0x1FFFFFFFF,-1", 0xFFFFFFFFu, 0xFFFFFFFFu},  // the low 32 bits
    };
    for (const auto& c : cases) {
        cRangeValue<Vx::Color> r(Vx::Color(7), Vx::Color(7));
        ASSERT_TRUE(r.fromText(c.text)) << c.text;
        EXPECT_EQ(r.mMin.value, c.min) << c.text;
        EXPECT_EQ(r.mMax.value, c.max) << c.text;
    }
    cRangeValue<Vx::Color> kept(Vx::Color(1), Vx::Color(2));
    EXPECT_FALSE(kept.fromText(" , "));
    EXPECT_EQ(kept.mMin.value, 1u);
    EXPECT_EQ(kept.mMax.value, 2u);
    EXPECT_EQ(cRangeValue<Vx::Color>(Vx::Color(0xFF00FF00u), Vx::Color(0)).toText(), "0xff00ff00,0x0");
}

// Floats are rounded to four decimals and lose trailing zeros, so 1.99999 becomes 2, while
// -0.00001 rounds to zero but keeps its sign. Vec3 and ColorF put two extra spaces between the
// ends; Vec2 and single numbers do not.
TEST(cRangeValue, WritesMinimumThenMaximum) {
    EXPECT_EQ(cRangeValue<Vx::Vec3>({0.5f, 0, 1}, {2, 2, 2}).toText(), "0.5,0,1,  2,2,2");
    EXPECT_EQ(cRangeValue<Vx::Vec3>({1, 2, 3}, {4, 5, 6}).toText(), "1,2,3,  4,5,6");
    EXPECT_EQ(cRangeValue<Vx::ColorF>({1, 0.5f, 0.25f, 1}, {0, 0, 0, 0}).toText(), "1,0.5,0.25,1,  0,0,0,0");
    EXPECT_EQ(cRangeValue<Vx::Vec2>({1, 2}, {3, 4}).toText(), "1,2,3,4");
    EXPECT_EQ(cRangeValue<float>(0.12345f, 100000.0f).toText(), "0.1235,100000");
    EXPECT_EQ(cRangeValue<float>(-0.25f, 1.99999f).toText(), "-0.25,2");
    // 3.0e12 has no exact float; the digits shown are those of the nearest one.
    EXPECT_EQ(cRangeValue<float>(-0.00001f, 3.0e12f).toText(), "-0,3000000053248");
    EXPECT_EQ(cRangeValue<int>(-2147483647, 2147483647).toText(), "-2147483647,2147483647");
    EXPECT_EQ(cRangeValue<uint8_t>(3, 250).toText(), "3,250");
    EXPECT_EQ(cRangeValue<uint32_t>(0, 0xFFFFFFFFu).toText(), "0,4294967295");
}

TEST(cRangeValue, WrittenTextReadsBack) {
    // Each component is exact in binary and needs at most four decimals, so the trip through text
    // loses nothing and exact comparison holds.
    const cRangeValue<Vx::Vec3> v({0.5f, -1.25f, 7}, {2, 0.0625f, -3});
    cRangeValue<Vx::Vec3> back;
    ASSERT_TRUE(back.fromText(v.toText()));
    EXPECT_EQ(back.mMin.y, -1.25f);
    EXPECT_EQ(back.mMax.y, 0.0625f);
    EXPECT_EQ(back.mMax.z, -3.0f);

    const cRangeValue<int> i(Vx::kRangeIntDefaultMin, Vx::kRangeIntDefaultMax);
    cRangeValue<int> ib;
    ASSERT_TRUE(ib.fromText(i.toText()));
    EXPECT_EQ(ib.mMin, -2147483647);
    EXPECT_EQ(ib.mMax, 2147483647);
}

TEST(cRangeValue, NewRangesAreZero) {
    cRangeValue<float> f;
    EXPECT_EQ(f.mMin, 0.0f);
    EXPECT_EQ(f.mMax, 0.0f);
    cRangeNow<int> n;
    EXPECT_EQ(n.mMode, 0);
    EXPECT_EQ(n.mNow, 0);
    cRangeValue<Vx::Vec3> v;
    EXPECT_EQ(v.mMax.z, 0.0f);
}

}  // namespace
