#include "math/AcosInline.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Distance in units in the last place, across zero too.
int64_t ulpsApart(float a, float b) {
    auto ordered = [](float v) {
        const int32_t i = std::bit_cast<int32_t>(v);
        return i < 0 ? static_cast<int64_t>(INT32_MIN) - i : static_cast<int64_t>(i);
    };
    return std::llabs(ordered(a) - ordered(b));
}

// The double arc-cosine rounded once to float: the correctly rounded value but for inputs
// whose result lies within a double's rounding of a float half-way point.
float roundedAcos(float x) {
    return static_cast<float>(std::acos(static_cast<double>(x)));
}

// Every 251st float of [-1, 1]: some 8.5 million inputs from every binade, on both sides of the
// seam between the reductions at 1/2.
TEST(AcosInlineTest, SweepStaysWithinAnUlpOfTheLibraryAndIsAlmostAlwaysCorrectlyRounded) {
    int64_t worstLibrary = 0, worstRounded = 0, offRounded = 0, count = 0;
    for (const uint32_t sign : {0u, 0x80000000u}) {
        for (uint32_t b = 0; b <= 0x3f800000u; b += 251) {
            const float x = std::bit_cast<float>(b | sign);
            const float own = Vx::acosInline(x);
            const int64_t library = ulpsApart(own, std::acos(x));
            const int64_t rounded = ulpsApart(own, roundedAcos(x));
            if (library > worstLibrary) worstLibrary = library;
            if (rounded > worstRounded) worstRounded = rounded;
            offRounded += rounded != 0;
            ++count;
            if (Vx::acosClampedInline(x) != own) ADD_FAILURE() << "the clamped form differs inside at " << x;
            if (library > 1 || rounded > 1) ADD_FAILURE() << "acosInline(" << x << ") = " << own;
        }
    }
    EXPECT_LE(worstLibrary, 1);
    EXPECT_LE(worstRounded, 1);
    // Over the whole range a few hundred of two billion inputs are an ulp off the rounded
    // double; a polynomial a few parts in 10^8 off is off on about one input in a thousand.
    EXPECT_LT(offRounded * 100000, count) << offRounded << " of " << count;
}

TEST(AcosInlineTest, EndsSeamAndOutsideTheDomain) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float mX;
        float mExpected;
    };
    const Case exact[] = {
        {1.0f, 0.0f},
        {-1.0f, 3.14159274f},
        {0.0f, 1.57079637f},
        {-0.0f, 1.57079637f},
        {0.5f, roundedAcos(0.5f)},
        {-0.5f, roundedAcos(-0.5f)},
        {std::nextafter(0.5f, 1.0f), roundedAcos(std::nextafter(0.5f, 1.0f))},
        {std::nextafter(-0.5f, -1.0f), roundedAcos(std::nextafter(-0.5f, -1.0f))},
        {std::nextafter(1.0f, 0.0f), roundedAcos(std::nextafter(1.0f, 0.0f))},
        {std::nextafter(-1.0f, 0.0f), roundedAcos(std::nextafter(-1.0f, 0.0f))},
        {1e-30f, 1.57079637f},
        {-1e-30f, 1.57079637f},
    };
    for (const Case& c : exact) {
        EXPECT_EQ(std::bit_cast<uint32_t>(Vx::acosInline(c.mX)), std::bit_cast<uint32_t>(c.mExpected)) << c.mX;
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(Vx::acosInline(1.0f)), 0u) << "acos 1 is +0";
    for (const float outside : {kNaN, -kNaN, std::nextafter(1.0f, 2.0f), -1.5f, kInf, -kInf}) {
        EXPECT_TRUE(std::isnan(Vx::acosInline(outside))) << outside;
    }
}

TEST(AcosInlineTest, TheClampedFormTakesTheEndsOutsideAndKeepsNaN) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (const float above : {std::nextafter(1.0f, 2.0f), 1.5f, 3e38f, kInf}) {
        EXPECT_EQ(std::bit_cast<uint32_t>(Vx::acosClampedInline(above)), 0u) << above;
        EXPECT_EQ(Vx::acosClampedInline(-above), 3.14159274f) << -above;
    }
    EXPECT_TRUE(std::isnan(Vx::acosClampedInline(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
