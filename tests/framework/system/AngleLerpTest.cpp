#include "system/AngleLerp.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "math/ScalarMath.h"
#include "system/StringUtil.h"
#include "system/cRandom.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegree = kPi / 180.0f;

uint32_t bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

// The form with the caller's sine and cosine against the one working them out, bit for bit.
void expectSameBits(float a, float b, const char* what) {
    const float own = Vx::lerpAngle(a, b);
    const float given = Vx::lerpAngle(a, b, std::sin(b), std::cos(b));
    EXPECT_EQ(bits(given), bits(own)) << what << ": a " << a << ", b " << b << " gave " << given << " and " << own;
}

TEST(AngleLerpTest, GivenSinesGiveTheSameBitsAsWorkedOutOnes) {
    struct Case {
        const char* mWhat;
        float mA;
        float mB;
    };
    const Case cases[] = {
        {"short way up", 350 * kDegree, 10 * kDegree},
        {"short way down", 10 * kDegree, 350 * kDegree},
        {"across the seam", 170 * kDegree, -170 * kDegree},
        {"two turns off", 725 * kDegree, 0.0f},
        {"equal", 1.25f, 1.25f},
        {"closer than the tolerance", 1.25f, 1.25f + 5e-6f},
        {"half a turn apart", 0.0f, kPi},
        {"half a turn apart, below", 0.0f, -kPi},
        {"lowest drawable target", 2.0f, -kPi},
        {"target just below half a turn", -2.0f, std::nextafter(kPi, 0.0f)},
        {"target +0", 2.0f, 0.0f},
        {"target -0", 2.0f, -0.0f},
        {"tiny target", -1.0f, 1e-30f},
        {"target beyond a turn", 0.5f, 4.0f},
        {"target below a turn back", 0.5f, -7.5f},
        {"start many turns off", -40.0f, 1.0f},
        {"start on the far side", 3.0f, -3.0f},
    };
    for (const Case& c : cases) expectSameBits(c.mA, c.mB, c.mWhat);
}

// The stage draws its targets within -pi..pi; such a target needs no wrapping, so the caller's
// sines are the ones used. Starts cover every quarter and angles beyond a turn.
TEST(AngleLerpTest, DrawnTargetsGiveTheSameBitsFromEveryStart) {
    Vx::cRandom random(Vx::cRandom::TYPE_XOROSHIRO128);
    random.setSeed(7);
    const float starts[] = {-10.0f, -3.1f, -1.6f, -0.3f, 0.0f, 0.7f, 1.58f, 2.9f, 6.5f, 13.0f};
    for (int i = 0; i < 2000; ++i) {
        const float b = random.rangeFloat(-kPi, kPi);
        ASSERT_EQ(bits(Vx::wrapAngle(b)), bits(b)) << "a drawn target is already wrapped: " << b;
        for (const float a : starts) expectSameBits(a, b, "drawn");
    }
}

// A target that the wrap moves has other sines than the caller's: they are not used.
TEST(AngleLerpTest, SinesOfATargetThatWrapsAreNotUsed) {
    const float targets[] = {4.0f, -7.5f, kPi, 725 * kDegree, -0.0f};
    for (const float b : targets) {
        const float own = Vx::lerpAngle(0.25f, b);
        EXPECT_EQ(bits(Vx::lerpAngle(0.25f, b, std::sin(b), std::cos(b))), bits(own)) << b;
        EXPECT_EQ(bits(Vx::lerpAngle(0.25f, b, 0.6f, -0.8f)), bits(own)) << "wrong sines ignored for " << b;
    }
}

}  // namespace
