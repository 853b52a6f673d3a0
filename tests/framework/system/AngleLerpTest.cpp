#include "system/AngleLerp.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "math/AcosInline.h"
#include "math/ScalarMath.h"
#include "system/StringUtil.h"
#include "system/cRandom.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegree = kPi / 180.0f;

uint32_t bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

// The forms with the caller's sines and cosines against the one working them out, bit for bit.
void expectSameBits(float a, float b, const char* what) {
    const float own = Vx::lerpAngle(a, b);
    const float given = Vx::lerpAngle(a, b, std::sin(b), std::cos(b));
    EXPECT_EQ(bits(given), bits(own)) << what << ": a " << a << ", b " << b << " gave " << given << " and " << own;
    const float both = Vx::lerpAngle(a, std::sin(a), std::cos(a), b, std::sin(b), std::cos(b));
    EXPECT_EQ(bits(both), bits(own)) << what << " with a's too: a " << a << ", b " << b << " gave " << both
                                     << " and " << own;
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

// The wrap worked out in line gives wrapAngle's bits: across the seams, at the ends of the
// in-line range, for values the wrap's rounding moves (tiny ones become 0), and for values
// left to wrapAngle.
TEST(AngleLerpTest, TheInLineWrapGivesWrapAnglesBits) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> angles = {0.0f,  -0.0f,  1e-30f, -1e-30f, 1e-3f,
                                 -3.0f, kPi,    -kPi,   2 * kPi, -2 * kPi,
                                 40.0f, -40.0f, inf,    -inf,    std::numeric_limits<float>::quiet_NaN()};
    for (const float edge : {kPi, -kPi, 3 * kPi}) {
        float up = edge, down = edge;
        for (int i = 0; i < 8; ++i) {
            up = std::nextafter(up, inf);
            down = std::nextafter(down, -inf);
            angles.push_back(up);
            angles.push_back(down);
        }
    }
    Vx::cRandom random(Vx::cRandom::TYPE_XOROSHIRO128);
    random.setSeed(11);
    for (int i = 0; i < 4000; ++i) angles.push_back(random.rangeFloat(-4 * kPi, 4 * kPi));
    for (const float b : angles) {
        EXPECT_EQ(bits(Vx::angle_lerp_detail::wrapAngleNear(b)), bits(Vx::wrapAngle(b))) << b;
    }
}

// The lerp as first written: the library's arc-cosine and a branch on the side. cosBetween is
// the arc-cosine's argument, when there is one.
float referenceLerp(float a, float b, float* cosBetween) {
    if (std::fabs(a - b) < 1e-5f) return a;
    const float c = Vx::wrapAngle(b);
    const float sinA = std::sin(a), cosA = std::cos(a), sinC = std::sin(c), cosC = std::cos(c);
    *cosBetween = std::fmin(std::fmax(sinC * sinA + cosC * cosA, -1.0f), 1.0f);
    const float between = std::acos(*cosBetween);
    const float side = between >= 3.1415827f ? c : cosA * sinC - sinA * cosC;
    return side < 0.0f ? c + between : c - between;
}

// Where the in-line arc-cosine gives the library's bits the result must be the same bits: the
// side is picked by a mask now. Elsewhere (the library's acosf is an ulp off the correctly
// rounded value on a few percent of these arguments) the result moves by at most an ulp of the
// angle between plus the sum's rounding; a side taken the wrong way would move it by twice the
// angle between. Starts beyond a turn, targets on both sides and half a turn away.
TEST(AngleLerpTest, KeepsTheLibraryArcCosinesResultUpToItsLastBit) {
    Vx::cRandom random(Vx::cRandom::TYPE_XOROSHIRO128);
    random.setSeed(5);
    int sameArcCosine = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const float a = random.rangeFloat(-3 * kPi, 3 * kPi);
        const float b = i % 50 == 0 ? a + kPi : random.rangeFloat(-kPi, kPi);
        float cosBetween = 0.0f;
        const float reference = referenceLerp(a, b, &cosBetween);
        const float own = Vx::lerpAngle(a, b);
        if (Vx::acosInline(cosBetween) == std::acos(cosBetween)) {
            ++sameArcCosine;
            EXPECT_EQ(bits(own), bits(reference)) << "a " << a << ", b " << b;
        } else {
            EXPECT_NEAR(own, reference, 1e-6f) << "a " << a << ", b " << b;
        }
    }
    EXPECT_GT(sameArcCosine, kDraws * 9 / 10);
}

}  // namespace
