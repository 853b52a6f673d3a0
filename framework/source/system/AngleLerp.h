#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

#include "math/AcosInline.h"
#include "math/ScalarMath.h"

namespace Vx {

namespace angle_lerp_detail {

// c is the target wrapped into -pi..pi, sinC and cosC its sine and cosine; sinA and cosA are
// those of the angle the turn starts from (only they are needed of it).
inline float lerpTowardWrapped(float sinA, float cosA, float c, float sinC, float cosC) {
    const float cosBetween = sinC * sinA + cosC * cosA;
    // Callers turn whole waves of characters at once toward drawn angles, so the cosines are
    // spread over the whole range: acosClampedInline has no branch on it to mispredict. It
    // clamps the rounding noise beyond +-1 itself.
    const float between = acosClampedInline(cosBetween);
    // Half a turn apart (between >= 3.1415827, which only a cosine of -1 or below gives: the
    // next one up is a 2^-24 step, 3.4e-4 short of half a turn), sin(c - a) has no
    // reliable sign; go by the side c lies on. Told from the cosine, the side is known long
    // before the arc-cosine, and it only sets the sign of the step from c: c - between is
    // c + -between.
    const float side = cosBetween <= -1.0f ? c : cosA * sinC - sinA * cosC;
    const float toward = std::bit_cast<float>(0x3f800000u | static_cast<uint32_t>(!(side < 0.0f)) << 31);
    return c + std::copysign(between, toward);
}

inline float lerpTowardWrapped(float a, float c, float sinC, float cosC) {
    return lerpTowardWrapped(std::sin(a), std::cos(a), c, sinC, cosC);
}

// wrapAngle(b) with the case of an angle within one turn of -pi worked out here, by the same
// two roundings wrapAngle makes; the rest (and NaN) goes to wrapAngle.
inline float wrapAngleNear(float b) {
    const float shifted = b + kPi;
    if (shifted >= 0.0f && shifted < kTwoPi) [[likely]]
        return shifted - kPi;
    return wrapAngle(b);
}

// b wrapped as above; sinB and cosB, b's own, are kept while the wrap left b as it was and
// replaced by the wrapped angle's otherwise.
inline float wrapKeepingSinCos(float b, float& sinB, float& cosB) {
    const float c = wrapAngleNear(b);
    // Compared by bits: a wrap that moved b, even by its last bit, has other sines. A NaN has
    // none of its own to keep.
    if (std::bit_cast<uint32_t>(c) != std::bit_cast<uint32_t>(b) || c != c) {
        sinB = std::sin(c);
        cosB = std::cos(c);
    }
    return c;
}

}  // namespace angle_lerp_detail

// The start of an easing toward the angle b (radians): a moved by whole turns to lie within half
// a turn of b wrapped into -pi..pi, so that easing from the result to b takes the shorter arc.
// lerpAngle (system/StringUtil.h) is this form with the sine and cosine worked out itself.
//
// sinB and cosB are std::sin(b) and std::cos(b) as the caller already has them; they are used
// only while b is already wrapped (wrapAngle(b) == b, as for any angle drawn within -pi..pi),
// otherwise the wrapped angle's own are taken. The result is bit for bit lerpAngle(a, b).
//
// Inline: it runs once per character per order on whole waves of them, and the call, the
// register spills about it and wrapAngle's call were a third of its cost.
inline float lerpAngle(float a, float b, float sinB, float cosB) {
    if (std::fabs(a - b) < 1e-5f) return a;
    const float c = angle_lerp_detail::wrapKeepingSinCos(b, sinB, cosB);
    return angle_lerp_detail::lerpTowardWrapped(a, c, sinB, cosB);
}

// The same with a's sine and cosine too as the caller has them: std::sin(a) and std::cos(a), as
// kept by a caller that turns the same characters from the same angles again and again.
inline float lerpAngle(float a, float sinA, float cosA, float b, float sinB, float cosB) {
    if (std::fabs(a - b) < 1e-5f) return a;
    const float c = angle_lerp_detail::wrapKeepingSinCos(b, sinB, cosB);
    return angle_lerp_detail::lerpTowardWrapped(sinA, cosA, c, sinB, cosB);
}

}  // namespace Vx
