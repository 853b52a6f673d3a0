#pragma once
#include <cstdint>

namespace Vx {

// Float constants as the maths layer spells them. Results are compared bit for bit with
// stored data, so these are the exact single-precision values, not rounded from double.
inline constexpr float kPi = 3.141592654f;
inline constexpr float kTwoPi = 6.283185307f;
inline constexpr float kHalfPi = 1.570796327f;
inline constexpr float kQuarterPi = 0.785398163f;
inline constexpr float kOneOverTwoPi = 0.159154943f;
inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.295776f;

// Squared lengths and sines below this count as zero.
inline constexpr float kNearlyZero = 1e-5f;

// Sine and cosine by minimax polynomials (degree 11 and 10) after reducing the angle into
// [-pi, pi] (the multiple of 2 pi is rounded half away from zero) and folding into
// [-pi/2, pi/2].
void sinCos(float angle, float* outSin, float* outCos);
float fastCos(float angle);
float fastSinRadians(float angle);

// The same cosine with the reduction the four-lane routines use (rounding half to even).
float fastCosVector(float angle);

// Wraps radians into [-pi, pi]; pi itself maps to -pi.
float wrapAngle(float angle);
// The same for degrees, through radians: [-180, 180].
float wrapAngleDeg(float degrees);

// acos with its argument clamped to [-1, 1], so rounding noise never yields NaN.
float acosClamped(float x);

// b when b > a, else a (so a NaN b gives a).
float maxFloat(float a, float b);

// Index of the first element equal to value among n integers, or -1.
int32_t findIndex(const int32_t& value, const int32_t* array, int32_t n);

// Kernels shared by the vector, quaternion and matrix code: one lane of the four-lane
// routines, with the same constants and the same order of operations.
namespace lane {

// Float to int32 truncated toward zero; NaN and out-of-range values give INT32_MIN, as the
// processor's conversion does, instead of undefined behaviour.
int32_t truncateToInt(float x);

// Round half to even, exact for every float.
float round(float x);

// Angle reduced into [-pi, pi) by the nearest multiple of 2 pi (half to even).
float modAngle(float angle);

void sinCos(float angle, float* outSin, float* outCos);
float sin(float angle);
float cos(float angle);
float atan(float x);
float atan2(float y, float x);

}  // namespace lane

// Four-component dot product of any x, y, z, w record, summed as (x + z) + (y + w): the
// order the plane and quaternion routines add in, kept so their results match bit for bit.
template <class V>
float dot4(const V& a, const V& b) {
    const float px = a.x * b.x;
    const float py = a.y * b.y;
    const float pz = a.z * b.z;
    const float pw = a.w * b.w;
    return (px + pz) + (py + pw);
}

}  // namespace Vx
