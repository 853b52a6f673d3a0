#include "math/ScalarMath.h"

#include <cmath>
#include <cstdint>

namespace Vx {

namespace {

// Odd degree-11 minimax sine on [-pi/2, pi/2], evaluated by Horner's rule from the highest term.
float sinPolynomial(float y, float y2) {
    return (((((-2.3889859e-08f * y2 + 2.7525562e-06f) * y2 - 0.00019840874f) * y2 + 0.0083333310f) * y2 -
             0.16666667f) *
                y2 +
            1.0f) *
           y;
}

// Even degree-10 minimax cosine on [-pi/2, pi/2].
float cosPolynomial(float y2) {
    return ((((-2.6051615e-07f * y2 + 2.4760495e-05f) * y2 - 0.0013888378f) * y2 + 0.041666638f) * y2 -
            0.5f) *
               y2 +
           1.0f;
}

// The scalar reduction: the multiple of 2 pi is rounded half away from zero.
float reduceScalar(float angle) {
    float quotient = kOneOverTwoPi * angle;
    if (angle >= 0.0f) {
        quotient = static_cast<float>(lane::truncateToInt(quotient + 0.5f));
    } else {
        quotient = static_cast<float>(lane::truncateToInt(quotient - 0.5f));
    }
    return angle - kTwoPi * quotient;
}

// Folds y from [-pi, pi] into [-pi/2, pi/2] keeping its sine; returns the sign its cosine takes.
float foldScalar(float* y) {
    if (*y > kHalfPi) {
        *y = kPi - *y;
        return -1.0f;
    }
    if (*y < -kHalfPi) {
        *y = -kPi - *y;
        return -1.0f;
    }
    return 1.0f;
}

// The lane fold reflects about +pi or -pi by the sign bit, so -0 and NaN follow the
// four-lane routines exactly.
float foldLane(float* x) {
    const float c = std::copysign(kPi, *x);
    if (std::fabs(*x) <= kHalfPi) return 1.0f;
    *x = c - *x;
    return -1.0f;
}

}  // namespace

void sinCos(float angle, float* outSin, float* outCos) {
    float y = reduceScalar(angle);
    const float sign = foldScalar(&y);
    const float y2 = y * y;
    if (outSin) *outSin = sinPolynomial(y, y2);
    if (outCos) *outCos = sign * cosPolynomial(y2);
}

float fastCos(float angle) {
    float y = reduceScalar(angle);
    const float sign = foldScalar(&y);
    return sign * cosPolynomial(y * y);
}

float fastSinRadians(float angle) {
    float y = reduceScalar(angle);
    foldScalar(&y);
    return sinPolynomial(y, y * y);
}

float fastCosVector(float angle) {
    return lane::cos(angle);
}

float wrapAngle(float angle) {
    const float b = angle + kPi;
    // Below one turn fmod gives b back exactly: the call is only needed past it.
    if (b >= 0.0f) return (b < kTwoPi ? b : std::fmod(b, kTwoPi)) - kPi;
    return kPi - std::fmod(-b, kTwoPi);
}

float wrapAngleDeg(float degrees) {
    return wrapAngle(degrees * (kPi / 180.0f)) * 57.295776f;
}

float acosClamped(float x) {
    if (x < -1.0f) x = -1.0f;
    if (x > 1.0f) x = 1.0f;
    return std::acos(x);
}

float maxFloat(float a, float b) {
    return b > a ? b : a;
}

int32_t findIndex(const int32_t& value, const int32_t* array, int32_t n) {
    if (!array) return -1;
    for (int32_t i = 0; i < n; ++i) {
        if (array[i] == value) return i;
    }
    return -1;
}

namespace lane {

int32_t truncateToInt(float x) {
    // The range test is written so that NaN fails it.
    if (x >= -2147483648.0f && x < 2147483648.0f) return static_cast<int32_t>(x);
    return INT32_MIN;
}

float round(float x) {
    // Adding and removing 2^23 with the value's sign drops the fraction with round-to-nearest-even;
    // magnitudes of 2^23 and above are whole already and pass through (NaN too).
    constexpr float kNoFraction = 8388608.0f;
    if (!(std::fabs(x) <= kNoFraction)) return x;
    const float magic = std::copysign(kNoFraction, x);
    return (x + magic) - magic;
}

float modAngle(float angle) {
    float turns = angle * kOneOverTwoPi;
    turns = round(turns);
    turns = turns * kTwoPi;
    return angle - turns;
}

void sinCos(float angle, float* outSin, float* outCos) {
    float x = modAngle(angle);
    const float sign = foldLane(&x);
    const float x2 = x * x;
    if (outSin) *outSin = sinPolynomial(x, x2);
    if (outCos) *outCos = cosPolynomial(x2) * sign;
}

float sin(float angle) {
    float x = modAngle(angle);
    foldLane(&x);
    return sinPolynomial(x, x * x);
}

float cos(float angle) {
    float x = modAngle(angle);
    const float sign = foldLane(&x);
    return cosPolynomial(x * x) * sign;
}

float atan(float v) {
    // |v| > 1 is evaluated as pi/2 (with v's side) minus atan(1/v).
    const float inverse = 1.0f / v;
    float sign = v > 1.0f ? 1.0f : -1.0f;
    float x = inverse;
    if (std::fabs(v) <= 1.0f) {
        sign = 0.0f;
        x = v;
    }
    const float x2 = x * x;
    float r = 0.0028662257f * x2 + -0.0161657367f;
    r = r * x2 + 0.0429096138f;
    r = r * x2 + -0.0752896400f;
    r = r * x2 + 0.1065626393f;
    r = r * x2 + -0.1420889944f;
    r = r * x2 + 0.1999355085f;
    r = r * x2 + -0.3333314528f;
    r = r * x2 + 1.0f;
    r = r * x;
    if (sign == 0.0f) return r;
    return sign * kHalfPi - r;
}

float atan2(float y, float x) {
    const bool yNegative = std::signbit(y);
    const bool xPositive = !std::signbit(x);
    const float pi = yNegative ? -kPi : kPi;
    const float halfPi = yNegative ? -kHalfPi : kHalfPi;
    const float quarterPi = yNegative ? -kQuarterPi : kQuarterPi;
    const float threeQuarterPi = yNegative ? -(kPi * 3.0f / 4.0f) : (kPi * 3.0f / 4.0f);
    const float signedZero = yNegative ? -0.0f : 0.0f;

    if (std::isinf(y)) {
        if (std::isinf(x)) return xPositive ? quarterPi : threeQuarterPi;
        return halfPi;
    }
    if (y == 0.0f) return xPositive ? signedZero : pi;
    if (x == 0.0f) return halfPi;

    const float r = atan(y / x);
    return r + (xPositive ? -0.0f : pi);
}

}  // namespace lane

}  // namespace Vx
