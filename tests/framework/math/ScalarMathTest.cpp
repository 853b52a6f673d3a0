/*
 * Checks scalar helpers and their lane counterparts: sine and cosine, angle wrapping, rounding,
 * truncation, arc functions, maximum and index search. Approximations are swept over a range or
 * run through a table and compared with the standard library in double precision, so the reference
 * adds almost no error of its own. Edge inputs such as NaN, infinity, signed zero and exact halves
 * have stated results, which callers can rely on. The tests are independent of each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "math/ScalarMath.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ScalarMath, ConstantsAreTheSinglePrecisionValues) {
    EXPECT_EQ(Vx::kPi, 3.1415927f);
    EXPECT_EQ(Vx::kTwoPi, 6.2831855f);
    EXPECT_EQ(Vx::kDegToRad, 0.017453292f);
    EXPECT_EQ(Vx::kRadToDeg, 57.295776f);
}

TEST(ScalarMath, SinCosFollowsTheLibraryFunctionsAcrossManyTurns) {
    // Covers a little over six turns each way. The rounding that builds up in a does no harm,
    // since the reference is computed from the same a.
    for (float a = -40.0f; a <= 40.0f; a += 0.0137f) {
        float s = 0.0f;
        float c = 0.0f;
        Vx::sinCos(a, &s, &c);
        // The polynomials are good to a few float ulps; the reduction of large angles adds
        // the rounding of a * (1 / 2 pi).
        EXPECT_NEAR(s, std::sin(static_cast<double>(a)), 2e-5) << a;
        EXPECT_NEAR(c, std::cos(static_cast<double>(a)), 2e-5) << a;
        // The single-result forms are exactly the halves of the pair.
        EXPECT_EQ(Vx::fastSinRadians(a), s) << a;
        EXPECT_EQ(Vx::fastCos(a), c) << a;
        // This form is held to a tolerance only, so it need not match c bit for bit.
        EXPECT_NEAR(Vx::fastCosVector(a), c, 2e-5) << a;
    }
}

TEST(ScalarMath, SinCosExactPoints) {
    // Both start with the wrong answer, so a call that wrote nothing would fail the checks below.
    float s = 1.0f;
    float c = 0.0f;
    Vx::sinCos(0.0f, &s, &c);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
    // Either output may be skipped.
    Vx::sinCos(1.0f, nullptr, &c);
    // The call before filled c and this one fills s, so both now belong to the angle 1.
    Vx::sinCos(1.0f, &s, nullptr);
    EXPECT_NEAR(s, 0.84147098f, 1e-6f);
    EXPECT_NEAR(c, 0.54030231f, 1e-6f);
}

// A tol of 0 asks for exact equality instead of a tolerance.
struct WrapCase {
    float in;
    float expected;
    float tol;
};

TEST(ScalarMath, WrapAngle) {
    // Results lie in the half-open range from -pi up to but not including pi. For example 7 loses
    // one turn and gives about 0.717, and 100 loses sixteen and gives about -0.531. Floats near
    // 100 are about 7.6e-6 apart, so that row has a wider tolerance.
    const WrapCase cases[] = {
        {Vx::kPi, -Vx::kPi, 0.0f},  // the upper end folds onto the lower one
        {-Vx::kPi, -Vx::kPi, 0.0f},
        {0.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, 1e-6f},
        {-1.0f, -1.0f, 1e-6f},
        {Vx::kPi * 1.5f, -Vx::kPi * 0.5f, 1e-6f},
        {-Vx::kPi * 1.5f, Vx::kPi * 0.5f, 1e-6f},
        {7.0f, 7.0f - 6.2831855f, 1e-6f},
        {-7.0f, -7.0f + 6.2831855f, 1e-6f},
        {100.0f, static_cast<float>(std::remainder(100.0, 2.0 * 3.14159265358979)), 1e-4f},
    };
    for (const WrapCase& c : cases) {
        const float r = Vx::wrapAngle(c.in);
        if (c.tol == 0.0f) {
            EXPECT_EQ(r, c.expected) << c.in;
        } else {
            EXPECT_NEAR(r, c.expected, c.tol) << c.in;
        }
        EXPECT_GE(r, -Vx::kPi) << c.in;
        EXPECT_LT(r, Vx::kPi) << c.in;
    }
    // NaN passes through. It stands outside the table because it would fail both range checks.
    EXPECT_TRUE(std::isnan(Vx::wrapAngle(kNaN)));
}

TEST(ScalarMath, AcosClampedNeverGivesNaNForRoundingNoise) {
    // This is the next float above 1, where the plain arc cosine would be NaN; clamping gives 0.
    EXPECT_EQ(Vx::acosClamped(1.0000001f), 0.0f);
    EXPECT_EQ(Vx::acosClamped(-1.5f), std::acos(-1.0f));
    EXPECT_EQ(Vx::acosClamped(0.5f), std::acos(0.5f));
}

TEST(ScalarMath, MaxFloatPrefersTheFirstUnlessTheSecondIsGreater) {
    EXPECT_EQ(Vx::maxFloat(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(Vx::maxFloat(2.0f, 1.0f), 2.0f);
    // A comparison with NaN is false, so the first argument is kept: NaN survives in first place
    // and is dropped in second place.
    EXPECT_TRUE(std::isnan(Vx::maxFloat(kNaN, 1.0f)));
    EXPECT_EQ(Vx::maxFloat(1.0f, kNaN), 1.0f);
    EXPECT_TRUE(std::signbit(Vx::maxFloat(-0.0f, 0.0f)));  // equal values keep the first
}

TEST(ScalarMath, FindIndex) {
    const int32_t values[] = {5, -3, 7, -3};
    // The value stands at indices 1 and 3; the lowest index is returned.
    EXPECT_EQ(Vx::findIndex(-3, values, 4), 1);
    EXPECT_EQ(Vx::findIndex(7, values, 4), 2);
    EXPECT_EQ(Vx::findIndex(7, values, 2), -1);  // only the first n count
    EXPECT_EQ(Vx::findIndex(9, values, 4), -1);
    EXPECT_EQ(Vx::findIndex(5, values, 0), -1);
    // A null array gives -1 even with a count above zero.
    EXPECT_EQ(Vx::findIndex(5, nullptr, 3), -1);
}

TEST(LaneMath, RoundIsHalfToEven) {
    // Ties go to the even neighbour: 0.5 to 0, but 1.5 and 2.5 both to 2. Floats from 8388608
    // upwards have no fraction, so larger values and infinity must come back unchanged.
    const struct {
        float in;
        float out;
    } cases[] = {{0.5f, 0.0f},
                 {1.5f, 2.0f},
                 {2.5f, 2.0f},
                 {-2.5f, -2.0f},
                 {-0.4f, 0.0f},
                 {3.7f, 4.0f},
                 {8388607.5f, 8388608.0f},
                 {16777216.0f, 16777216.0f},
                 {kInf, kInf},
                 {-1e30f, -1e30f}};
    for (const auto& c : cases) EXPECT_EQ(Vx::lane::round(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(Vx::lane::round(kNaN)));
}

TEST(LaneMath, TruncateToIntBehavesLikeTheProcessorOutOfRange) {
    EXPECT_EQ(Vx::lane::truncateToInt(2.9f), 2);
    EXPECT_EQ(Vx::lane::truncateToInt(-2.9f), -2);
    // 3e9 does not fit in 32 bits, and a plain C++ cast of it would be undefined. The result is
    // INT32_MIN for too large, too small and NaN alike.
    EXPECT_EQ(Vx::lane::truncateToInt(3e9f), INT32_MIN);
    EXPECT_EQ(Vx::lane::truncateToInt(-3e9f), INT32_MIN);
    EXPECT_EQ(Vx::lane::truncateToInt(kNaN), INT32_MIN);
    // This input is in range and INT32_MIN is its true value, so that result alone does not prove
    // an overflow.
    EXPECT_EQ(Vx::lane::truncateToInt(-2147483648.0f), INT32_MIN);
}

TEST(LaneMath, ReductionRoundsHalfTurnsToEven) {
    // The one float whose turn count a * (1 / 2 pi) is exactly 2.5: rounding half to even
    // takes off two turns and lands near +pi (half away from zero would land near -pi).
    const float halfTurns = 0x1.f6a7a4p+3f;
    // The checks below mean something only if the product is an exact tie, so the test stops here
    // otherwise.
    ASSERT_EQ(halfTurns * Vx::kOneOverTwoPi, 2.5f);
    EXPECT_NEAR(Vx::lane::modAngle(halfTurns), Vx::kPi, 1e-5f);
    EXPECT_NEAR(Vx::lane::modAngle(-halfTurns), -Vx::kPi, 1e-5f);
    // An angle already within half a turn comes back bit for bit.
    EXPECT_EQ(Vx::lane::modAngle(1.0f), 1.0f);
}

TEST(LaneMath, SinCosAndAtanFollowTheLibraryFunctions) {
    for (float a = -20.0f; a <= 20.0f; a += 0.031f) {
        float s = 0.0f;
        float c = 0.0f;
        Vx::lane::sinCos(a, &s, &c);
        EXPECT_NEAR(s, std::sin(static_cast<double>(a)), 2e-5) << a;
        EXPECT_NEAR(c, std::cos(static_cast<double>(a)), 2e-5) << a;
        EXPECT_EQ(Vx::lane::sin(a), s) << a;
        EXPECT_EQ(Vx::lane::cos(a), c) << a;
        // Here a serves as a slope, not an angle, so no reduction is involved and the tolerance is
        // tighter.
        EXPECT_NEAR(Vx::lane::atan(a), std::atan(static_cast<double>(a)), 1e-6) << a;
    }
}

TEST(LaneMath, Atan2Quadrants) {
    // Covers the four quadrants, both steep and flat slopes, the axes, signed zeros and
    // infinities. Two infinities still give a diagonal: 45 degrees for the positive pair and -135
    // for the negative one.
    const struct {
        float y;
        float x;
    } cases[] = {{1.0f, 1.0f},   {1.0f, -1.0f}, {-1.0f, -1.0f}, {-1.0f, 1.0f}, {0.3f, 2.0f},   {2.0f, 0.3f},
                 {-2.0f, -0.3f}, {1.0f, 0.0f},  {-1.0f, 0.0f},  {0.0f, -1.0f}, {-0.0f, -1.0f}, {0.0f, 1.0f},
                 {1.0f, kInf},   {1.0f, -kInf}, {kInf, 1.0f},   {kInf, kInf},  {-kInf, -kInf}};
    for (const auto& c : cases) {
        const float r = Vx::lane::atan2(c.y, c.x);
        EXPECT_NEAR(r, std::atan2(static_cast<double>(c.y), static_cast<double>(c.x)), 1e-6)
            << c.y << ", " << c.x;
        // The result takes the sign of y even when it is zero. A y of -0 with x = -1 gives -pi,
        // where +0 gives +pi.
        EXPECT_EQ(std::signbit(r), std::signbit(c.y)) << c.y << ", " << c.x;
    }
}

}  // namespace
