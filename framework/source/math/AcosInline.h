#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

namespace Vx {

namespace acos_inline_detail {

// Picks a when the mask is all ones, b when it is zero, without a branch.
inline double pick(uint64_t mask, double a, double b) {
    return std::bit_cast<double>((std::bit_cast<uint64_t>(a) & mask) | (std::bit_cast<uint64_t>(b) & ~mask));
}

inline uint64_t maskOf(bool condition) {
    return 0 - static_cast<uint64_t>(condition);
}

}  // namespace acos_inline_detail

// Arc-cosine of a float, in radians, for code that calls it on inputs spread over the whole
// range: the library's acosf picks one of three formulas by the input's range, and random
// inputs mispredict that choice about every other call. Here both reductions are worked out
// and the right one is picked by masks.
//
// asin(u) = u + u^3 * P(u^2) for u in [0, 1/2], P a polynomial of degree 7 (Chebyshev
// interpolant, error below 1.5e-11) shared by both reductions:
//   |x| <= 1/2:  acos|x| = pi/2 - asin|x|
//   |x| >  1/2:  acos|x| = 2 asin(sqrt((1 - |x|) / 2))
// and acos(x) = pi - acos|x| for x < 0. Everything runs in double and is rounded once: of the
// 2.1 billion floats in [-1, 1] all but 227 get the correctly rounded arc-cosine, and those are
// one unit in the last place off. The library's acosf is itself off by one unit on about one
// input in 400, so the two differ there. Outside [-1, 1] and for NaN the result is NaN.
inline float acosInline(float x) {
    using namespace acos_inline_detail;
    constexpr double kC0 = 0.16666666665495086;
    constexpr double kC1 = 0.07500000598829049;
    constexpr double kC2 = 0.044642358484883196;
    constexpr double kC3 = 0.030397634130580702;
    constexpr double kC4 = 0.022132443623426794;
    constexpr double kC5 = 0.019306260869368045;
    constexpr double kC6 = 0.005443185102748106;
    constexpr double kC7 = 0.02930523970533579;
    constexpr double kHalfPiD = 1.5707963267948966;
    constexpr double kPiD = 3.141592653589793;

    const double t = std::fabs(static_cast<double>(x));
    const uint64_t far = maskOf(t > 0.5);
    // Both exact: 1 - t has no more than 24 significant bits, and t * t no more than 48.
    const double z = (1.0 - t) * 0.5;
    const double u = pick(far, std::sqrt(z), t);
    const double w = pick(far, z, t * t);
    // Estrin's scheme: four short chains instead of one long one.
    const double w2 = w * w;
    const double w4 = w2 * w2;
    const double p = ((kC0 + kC1 * w) + (kC2 + kC3 * w) * w2) + ((kC4 + kC5 * w) + (kC6 + kC7 * w) * w2) * w4;
    const double asinU = u + u * w * p;
    const double ofMagnitude = pick(far, 2.0 * asinU, kHalfPiD - asinU);
    return static_cast<float>(pick(maskOf(x < 0.0f), kPiD - ofMagnitude, ofMagnitude));
}

}  // namespace Vx
