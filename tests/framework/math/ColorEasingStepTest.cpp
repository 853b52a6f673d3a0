#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "math/Color.h"
#include "math/ColorEasingStep.h"
#include "math/cEasing.h"

namespace {

using Vx::cEasing;
using Vx::Color;
using Vx::ColorF;
using Vx::iEasing;

// Every start byte against every end byte, each pair placed in all four channels (turned so
// that no two channels hold the same pair), at fractions inside, at and beyond the ends.
TEST(ColorEasingStep, ChannelsEqualTheFloatColourForm) {
    const float fractions[] = {
        0.0f, 1.0f / 3.0f, 0.5f, 0.999f, 1.0f, -0.5f, 1.7f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t b = 0; b < 256; ++b) {
            const Color start(a | (b << 8) | ((255 - a) << 16) | ((a ^ 0x5Au) << 24));
            const Color end(b | (a << 8) | ((255 - b) << 16) | ((b ^ 0xA5u) << 24));
            for (float f : fractions) {
                const ColorF s = start.toColorF();
                const Color expected = Color::fromColorF(s + (end.toColorF() - s) * f);
                ASSERT_EQ(Vx::lerpColorChannels(start, end, f).value, expected.value)
                    << std::hex << start.value << " to " << end.value << " at " << f;
            }
        }
    }
}

struct PassCase {
    uint8_t mode;
    uint8_t kind;
    float param;
    float duration;
    float dt;
};

// The step and update side by side over several passes: every field they keep must agree bit
// for bit after every step, whichever way each step goes.
TEST(ColorEasingStep, EveryStepLeavesTheEasingAsUpdateDoes) {
    const PassCase cases[] = {
        {iEasing::Normal, iEasing::Linear, 0.0f, 10.0f, 1.0f},
        {iEasing::Loop, iEasing::Linear, 2.0f, 2.0f, 1.0f / 60.0f},
        {iEasing::Repeat, iEasing::Linear, 0.0f, 1.0f, 0.3f},
        {iEasing::Loop, iEasing::Add, 2.0f, 1.5f, 0.1f},
        {iEasing::Repeat, iEasing::Sub, 0.5f, 3.0f, 0.7f},
        {iEasing::Normal, iEasing::Sub, 3.0f, 4.0f, 1.0f},
        {iEasing::Loop, iEasing::Parabolic, 0.0f, 30.0f, 1.0f},
        {iEasing::Loop, iEasing::QubicBezier, 0.3f, 8.0f, 1.0f},
        {iEasing::Repeat, iEasing::Back, -1.0f, 6.0f, 0.5f},
        {iEasing::Loop, iEasing::Elastic, 1.0f, 5.0f, 0.25f},
        {iEasing::Normal, iEasing::Bounce, 0.0f, 9.0f, 1.0f},
        // A curve kind no data file names: the value holds until the pass ends.
        {iEasing::Loop, 9, 0.0f, 3.0f, 1.0f},
        // Passes too short to run, and a step larger than the pass.
        {iEasing::Repeat, iEasing::Linear, 0.0f, 0.0f, 1.0f},
        {iEasing::Loop, iEasing::Add, 2.0f, 1e-6f, 1.0f},
        {iEasing::Repeat, iEasing::Linear, 0.0f, 2.0f, 5.0f},
        // A step that lands exactly on the end of the pass is not past it.
        {iEasing::Normal, iEasing::Linear, 0.0f, 1.0f, 0.25f},
        {iEasing::Loop, iEasing::Linear, 0.0f, 4.0f, -1.0f},
        {iEasing::Loop, iEasing::Linear, 0.0f, 4.0f, std::numeric_limits<float>::quiet_NaN()},
    };
    const Color from(0x80FF2010u);
    const Color to(0x0F00C0FEu);
    for (const PassCase& c : cases) {
        cEasing<Color> stepped;
        stepped.play(c.mode, c.duration, c.kind, c.param, from, to, true);
        cEasing<Color> updated = stepped;
        for (int i = 0; i < 40; ++i) {
            Vx::stepColorEasing(stepped, c.dt);
            updated.update(c.dt);
            const auto bits = [](float x) { return std::bit_cast<uint32_t>(x); };
            ASSERT_EQ(stepped.mCurrent.value, updated.mCurrent.value)
                << "mode " << int(c.mode) << " kind " << int(c.kind) << " step " << i;
            ASSERT_EQ(stepped.mStart.value, updated.mStart.value) << "kind " << int(c.kind) << " step " << i;
            ASSERT_EQ(stepped.mEnd.value, updated.mEnd.value) << "kind " << int(c.kind) << " step " << i;
            ASSERT_EQ(bits(stepped.mTime), bits(updated.mTime)) << "kind " << int(c.kind) << " step " << i;
            ASSERT_EQ(stepped.mMode, updated.mMode) << "kind " << int(c.kind) << " step " << i;
            ASSERT_EQ(bits(stepped.mParam), bits(updated.mParam)) << "kind " << int(c.kind) << " step " << i;
        }
    }
    // A stopped easing is left as it is.
    cEasing<Color> stopped;
    stopped.setValue(from);
    stopped.mTime = 0.5f;
    Vx::stepColorEasing(stopped, 1.0f);
    EXPECT_EQ(stopped.mCurrent.value, from.value);
    EXPECT_EQ(stopped.mTime, 0.5f);
}

}  // namespace
