#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "math/Color.h"
#include "math/cEasing.h"

namespace {

using Vx::cEasing;
using Vx::Color;
using Vx::ColorF;
using Vx::iEasing;

// Red channel of every update until the easing stops (at most 40).
std::vector<int> redSteps(cEasing<Color>& e) {
    std::vector<int> out;
    for (int i = 0; i < 40 && e.isActive(); ++i) {
        e.update(1.0f);
        out.push_back(e.mCurrent.r());
    }
    return out;
}

TEST(ColorEasing, WorkedPasses) {
    const Color black(0xFF000000u);
    const Color white(0xFFFFFFFFu);

    cEasing<Color> linear;
    linear.play(iEasing::Normal, 10.0f, iEasing::Linear, 0.0f, black, white, false);
    EXPECT_EQ(redSteps(linear), (std::vector<int>{0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255}));
    EXPECT_FALSE(linear.isActive());
    EXPECT_EQ(linear.mCurrent.value, 0xFFFFFFFFu);

    // Back and forth: after a pass start and end swap and the colour runs back.
    cEasing<Color> loop;
    loop.play(iEasing::Loop, 10.0f, iEasing::Linear, 0.0f, black, white, false);
    for (int i = 0; i < 11; ++i) loop.update(1.0f);
    EXPECT_EQ(loop.mStart.value, white.value);
    EXPECT_EQ(loop.mEnd.value, black.value);
    loop.update(1.0f);
    EXPECT_EQ(loop.mCurrent.r(), 255);
    loop.update(1.0f);
    EXPECT_EQ(loop.mCurrent.r(), 229);

    // Parabolic with no ramp over 30 frames ramps for 15: steps grow to the middle, then shrink.
    cEasing<Color> parabolic;
    parabolic.play(iEasing::Normal, 30.0f, iEasing::Parabolic, 0.0f, black, white, false);
    const std::vector<int> p = redSteps(parabolic);
    ASSERT_EQ(p.size(), 31u);
    EXPECT_EQ(parabolic.mParam, 15.0f);
    EXPECT_LT(p[2] - p[1], p[14] - p[13]);
    EXPECT_GT(p[15] - p[14], p[29] - p[28]);
    EXPECT_NEAR(p[15], 127, 1);

    // Back, ease-in: first away from the end (clamped at 0 for a black start), so start mid-grey.
    cEasing<Color> back;
    back.play(iEasing::Normal, 20.0f, iEasing::Back, -1.0f, Color(0xFF808080u), white, false);
    const std::vector<int> b = redSteps(back);
    EXPECT_LT(b[3], 128);
    EXPECT_EQ(b.back(), 255);

    // A zero-length pass stays at its start colour while it evaluates.
    cEasing<Color> zero;
    zero.play(iEasing::Repeat, 0.0f, iEasing::Linear, 0.0f, Color(0x80102030u), white, false);
    zero.update(1.0f);
    EXPECT_EQ(zero.mCurrent.value, 0x80102030u);
}

TEST(ColorEasing, ScaleKeepsAlpha) {
    const Color c(200, 100, 50, 128);
    EXPECT_EQ(Color::scaleRgb(c, 2.0f), Color(255, 200, 100, 128));
    EXPECT_EQ(Color::scaleRgb(c, -1.0f), Color(0, 0, 0, 128));
    cEasing<Color> e;
    e.play(iEasing::Normal, 10.0f, iEasing::Linear, 0.0f, c, Color(0xFF000000u), false);
    e.scale(2.0f);
    EXPECT_EQ(e.mCurrent, Color(255, 200, 100, 128));
    EXPECT_EQ(e.mStart, Color(255, 200, 100, 128));
    EXPECT_EQ(e.mEnd, Color(0xFF000000u));
}

// The packed colour and the float colour run the same four-channel evaluation.
TEST(ColorEasing, PackedAgreesWithFloat) {
    const Color from(0x20406080u);
    const Color to(0xF0C0A010u);
    for (uint8_t kind = 0; kind <= iEasing::Bounce; ++kind) {
        for (float param : {0.0f, 1.0f, 2.0f}) {
            cEasing<Color> packed;
            cEasing<ColorF> floats;
            packed.play(iEasing::Normal, 12.0f, kind, param, from, to, false);
            floats.play(iEasing::Normal, 12.0f, kind, param, from.toColorF(), to.toColorF(), false);
            for (int i = 0; i < 13; ++i) {
                packed.update(1.0f);
                floats.update(1.0f);
                EXPECT_EQ(packed.mCurrent, Color::fromColorF(floats.mCurrent))
                    << "kind " << int(kind) << " param " << param << " frame " << i;
            }
            cEasing<ColorF> probe;
            probe.play(iEasing::Normal, 12.0f, kind, param, from.toColorF(), to.toColorF(), false);
            probe.mTime = 5.0f;
            if (kind == iEasing::Parabolic) probe.mParam = param > 0.0f && param <= 6.0f ? param : 6.0f;
            const ColorF direct = Vx::evalEasing4(probe, from.toColorF(), to.toColorF());
            ColorF viaEasing;
            probe.evaluate(viaEasing, probe.mStart, probe.mEnd);
            EXPECT_EQ(direct, viaEasing) << "kind " << int(kind);
        }
    }
}

}  // namespace
