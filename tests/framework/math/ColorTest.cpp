/*
 * Pins down how a packed colour maps to bytes, to channels and to float fractions. The tests build
 * colours from hexadecimal words, put them through the accessors, lerpColor and the float
 * conversions, and compare whole words, so a swapped or leaking channel shows. Conversions to
 * bytes truncate rather than round, which the expected values rely on. No state passes between the
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "math/Color.h"

namespace {

using Vx::Color;
using Vx::ColorF;

TEST(Color, PackedValueIsStoredAsBlueGreenRedAlpha) {
    // The word reads alpha, red, green, blue from the top byte down, so a little-endian machine
    // holds blue first in memory.
    const Color red(0xFFFF0000u);
    uint8_t bytes[4];
    std::memcpy(bytes, &red, 4);
    EXPECT_EQ(bytes[0], 0x00);  // B
    EXPECT_EQ(bytes[1], 0x00);  // G
    EXPECT_EQ(bytes[2], 0xFF);  // R
    EXPECT_EQ(bytes[3], 0xFF);  // A

    const Color c(0x80402010u);
    EXPECT_EQ(c.a(), 0x80);
    EXPECT_EQ(c.r(), 0x40);
    EXPECT_EQ(c.g(), 0x20);
    EXPECT_EQ(c.b(), 0x10);
    EXPECT_EQ(Color(0x40, 0x20, 0x10, 0x80), c);

    Color d;
    EXPECT_EQ(d.value, 0u);
    d.setR(1);
    d.setG(2);
    d.setB(3);
    d.setA(4);
    EXPECT_EQ(d.value, 0x04010203u);
    d.setG(0xFF);
    EXPECT_EQ(d.value, 0x0401FF03u);
}

TEST(Color, LerpColorTruncatesEachByte) {
    // In the 0.25 row alpha falls from 255 to 191.25 and gives 0xBF, red rises to 63.75 and gives
    // 0x3F, and blue falls from 128 to 96, which is 0x60.
    const struct {
        uint32_t from;
        uint32_t to;
        float t;
        uint32_t expected;
    } cases[] = {
        {0x00000000u, 0xFFFFFFFFu, 0.5f, 0x7F7F7F7Fu},  // 127.5 truncates to 127
        {0xFFFFFFFFu, 0x00000000u, 0.5f, 0x7F7F7F7Fu},
        {0x10203040u, 0xF0E0D0C0u, 0.0f, 0x10203040u},
        {0x10203040u, 0xF0E0D0C0u, 1.0f, 0xF0E0D0C0u},
        {0xFF000080u, 0x00FF0000u, 0.25f, 0xBF3F0060u},   // channels move independently
        {0x000000FFu, 0x00000000u, 0.999f, 0x00000000u},  // 0.255 truncates to 0
    };
    for (const auto& c : cases) {
        Color out;
        Vx::lerpColor(Color(c.from), out, Color(c.to), c.t);
        EXPECT_EQ(out.value, c.expected) << std::hex << c.from << " " << c.to << " " << c.t;
    }

    // Any four-byte colour, and the output may be one of the inputs.
    uint8_t a[4] = {0, 100, 200, 255};
    const uint8_t b[4] = {255, 0, 100, 255};
    // The output is also the start colour here, so each start byte has to be read before its
    // result is stored.
    Vx::lerpColor(a, a, b, 0.5f);
    EXPECT_EQ(a[0], 127);
    EXPECT_EQ(a[1], 50);
    EXPECT_EQ(a[2], 150);
    EXPECT_EQ(a[3], 255);
}

TEST(Color, ConversionToAndFromFloats) {
    const ColorF f = Color(0xFF8000FFu).toColorF();
    EXPECT_EQ(f.r, 128.0f / 255.0f);
    EXPECT_EQ(f.g, 0.0f);
    EXPECT_EQ(f.b, 1.0f);
    EXPECT_EQ(f.a, 1.0f);

    // Clamped and truncated; NaN gives 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Color::fromColorF(ColorF(2.0f, -1.0f, 0.5f, nan)).value, 0x00FF007Fu);
    EXPECT_EQ(Color::fromColorF(ColorF(1.0f, 1.0f, 1.0f, 1.0f)).value, 0xFFFFFFFFu);
}

TEST(Color, FromFloatsTakesEachChannelOnItsOwn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto channel = [](float v) {
        const float scaled = v * 255.0f;
        // The negated test also catches NaN, which fails every ordered comparison. Converting NaN
        // or an out-of-range float to an integer is undefined, so both ends are settled before the
        // cast.
        if (!(scaled > 0.0f)) return 0u;
        return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
    };
    const float values[] = {-0.0f, 0.0f, 1e-9f, 0.5f, 0.999f, 1.0f, 1.5f, -2.0f, nan, inf, -inf, 254.99f / 255.0f};
    for (const float v : values) {
        for (int k = 0; k < 4; ++k) {
            float f[4] = {0.2f, 0.4f, 0.6f, 0.8f};
            // One channel takes the odd value while the other three keep distinct ordinary
            // fractions, so a clamp that spills into a neighbour changes the word.
            f[k] = v;
            const uint32_t expected =
                channel(f[3]) << 24 | channel(f[0]) << 16 | channel(f[1]) << 8 | channel(f[2]);
            EXPECT_EQ(Color::fromColorF(ColorF(f[0], f[1], f[2], f[3])).value, expected) << v << " in " << k;
        }
    }
    // Every byte of every channel comes back from its fraction.
    for (uint32_t i = 0; i < 256; ++i) {
        // Multiplying by an odd number modulo 256 permutes the bytes, so red and alpha also run
        // through all 256 values. A fraction that came back slightly low would truncate to the
        // byte below.
        const uint32_t value = i | (255 - i) << 8 | ((i * 7) & 0xFFu) << 16 | ((i * 13) & 0xFFu) << 24;
        EXPECT_EQ(Color::fromColorF(Color(value).toColorF()).value, value) << i;
    }
}

TEST(ColorF, ArithmeticOperators) {
    const ColorF a{0.5f, 0.25f, 1.0f, 1.0f};
    const ColorF b{0.25f, 0.25f, 0.5f, 0.0f};
    EXPECT_EQ(a + b, ColorF(0.75f, 0.5f, 1.5f, 1.0f));
    EXPECT_EQ(a - b, ColorF(0.25f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(a * 2.0f, ColorF(1.0f, 0.5f, 2.0f, 2.0f));
    EXPECT_EQ(2.0f * a, a * 2.0f);
    EXPECT_EQ(a / 2.0f, ColorF(0.25f, 0.125f, 0.5f, 0.5f));
    // Halves and quarters are exact in binary, so adding b and taking a away leaves exactly b and
    // equality needs no tolerance.
    ColorF c = a;
    c += b;
    c -= a;
    c *= 4.0f;
    EXPECT_EQ(c, b * 4.0f);
    EXPECT_EQ(ColorF(), ColorF(0, 0, 0, 0));
}

}  // namespace
