#pragma once
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace Vx {

namespace acos_inline_detail {

// Picks a when the mask (a comparison's all-ones or all-zeros) is set, else b, without a
// branch; with SSE2 it stays in the vector registers. signOf keeps only the sign bit, and
// withSign sets it on a value whose own is clear.
#if defined(__SSE2__) || defined(_M_X64)
using Mask = __m128d;
inline Mask greaterThan(double a, double b) {
    return _mm_cmpgt_sd(_mm_set_sd(a), _mm_set_sd(b));
}
inline double pick(Mask mask, double a, double b) {
    return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(mask, _mm_set_sd(a)), _mm_andnot_pd(mask, _mm_set_sd(b))));
}
inline Mask signOf(double a) {
    return _mm_and_pd(_mm_set_sd(a), _mm_set_sd(-0.0));
}
inline double withSign(double a, Mask sign) {
    return _mm_cvtsd_f64(_mm_or_pd(_mm_set_sd(a), sign));
}
// sqrtsd itself: std::sqrt would also test for a negative argument to set errno.
inline double squareRoot(double a) {
    const __m128d v = _mm_set_sd(a);
    return _mm_cvtsd_f64(_mm_sqrt_sd(v, v));
}
#else
using Mask = uint64_t;
inline Mask greaterThan(double a, double b) {
    return 0 - static_cast<uint64_t>(a > b);
}
inline double pick(Mask mask, double a, double b) {
    return std::bit_cast<double>((std::bit_cast<uint64_t>(a) & mask) | (std::bit_cast<uint64_t>(b) & ~mask));
}
inline Mask signOf(double a) {
    return std::bit_cast<uint64_t>(a) & (uint64_t{1} << 63);
}
inline double withSign(double a, Mask sign) {
    return std::bit_cast<double>(std::bit_cast<uint64_t>(a) | sign);
}
inline double squareRoot(double a) {
    return std::sqrt(a);
}
#endif

// The arc-sine's tail asin(u) - u = u * tail(u^2), tail(w) = w * P(w) for w = u^2 in [0, 1/4],
// P the Chebyshev interpolant of degree 7 of (asin(u) - u) / u^3 (error below 1.5e-11). The
// terms are grouped so that the longest chain is five operations.
inline double asinTail(double w) {
    constexpr double kC0 = 0.16666666665495086;
    constexpr double kC1 = 0.07500000598829049;
    constexpr double kC2 = 0.044642358484883196;
    constexpr double kC3 = 0.030397634130580702;
    constexpr double kC4 = 0.022132443623426794;
    constexpr double kC5 = 0.019306260869368045;
    constexpr double kC6 = 0.005443185102748106;
    constexpr double kC7 = 0.02930523970533579;
    const double w2 = w * w;
    const double w3 = w * w2;
    const double w4 = w2 * w2;
    const double w5 = w * w4;
    const double w7 = w3 * w4;
    return ((kC0 + kC1 * w) * w + (kC2 + kC3 * w) * w3) + ((kC4 + kC5 * w) * w5 + (kC6 + kC7 * w) * w7);
}

// y is 1 - |x|, or for a clamped x at least 0.
inline float acosWith(float x, float oneMinusAbs) {
    constexpr double kHalfPiD = 1.5707963267948966;
    const double d = static_cast<double>(x);
    const double y = static_cast<double>(oneMinusAbs);
    const Mask sign = signOf(d);
    const double r = withSign(squareRoot(2.0 * y), sign);
    const Mask far = greaterThan(std::fabs(d), 0.5);
    const double w = pick(far, 0.5 * y, d * d);
    const double v = pick(far, r, -d);
    const double k = pick(far, (kHalfPiD - withSign(kHalfPiD, sign)) + r, kHalfPiD - d);
    return static_cast<float>(k + v * asinTail(w));
}

}  // namespace acos_inline_detail

// Arc-cosine of a float, in radians, for code that calls it on inputs spread over the whole
// range: the library's acosf picks one of three formulas by the input's range, and random
// inputs mispredict that choice about every other call. Here both reductions take the form
// k + v * tail(w), and k, v and w are picked by a mask:
//   |x| <= 1/2:  acos x = (pi/2 - x) - x * tail(x^2)
//   |x| >  1/2:  with y = 1 - |x| and r = sqrt(2 y) sign x (twice the arc-sine's argument
//                sqrt(y / 2)),  acos x = (pi/2 - pi/2 sign x + r) + r * tail(y / 2)
// Everything but 1 - |x| (exact in float for |x| >= 1/2) runs in double and is rounded once: of
// the 2.1 billion floats in [-1, 1] all but a few hundred get the correctly rounded
// arc-cosine, and those are one unit in the last place off. The library's acosf is itself an
// ulp off on a few percent of inputs above 1/4 in magnitude, so the two differ there. Outside
// [-1, 1] and for NaN the result is NaN.
inline float acosInline(float x) {
    return acos_inline_detail::acosWith(x, 1.0f - std::fabs(x));
}

// acosInline of x clamped to [-1, 1] (NaN stays NaN). The clamp costs one max on the side of
// the reduction that needs it, instead of a min and a max ahead of the whole.
inline float acosClampedInline(float x) {
    return acos_inline_detail::acosWith(x, std::max(1.0f - std::fabs(x), 0.0f));
}

}  // namespace Vx
