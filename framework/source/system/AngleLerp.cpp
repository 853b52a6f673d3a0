#include "system/AngleLerp.h"

#include <cmath>

#include "math/ScalarMath.h"
#include "system/StringUtil.h"

namespace Vx {

namespace {

// c is the target wrapped into -pi..pi, sinC and cosC its sine and cosine.
float lerpTowardWrapped(float a, float c, float sinC, float cosC) {
    const float sinA = std::sin(a), cosA = std::cos(a);
    float cosBetween = sinC * sinA + cosC * cosA;
    if (cosBetween > 1.0f) cosBetween = 1.0f;
    if (cosBetween < -1.0f) cosBetween = -1.0f;
    const float between = std::acos(cosBetween);
    // Half a turn apart, sin(c - a) has no reliable sign; go by the side c lies on.
    const float side = between >= 3.1415827f ? c : cosA * sinC - sinA * cosC;
    return side < 0.0f ? c + between : c - between;
}

}  // namespace

float lerpAngle(float a, float b, float sinB, float cosB) {
    if (std::fabs(a - b) < 1e-5f) return a;
    const float c = wrapAngle(b);
    // Compared by bits: a wrap that moved b, even by its last bit, has other sines.
    if (c != b || std::signbit(c) != std::signbit(b)) {
        sinB = std::sin(c);
        cosB = std::cos(c);
    }
    return lerpTowardWrapped(a, c, sinB, cosB);
}

float lerpAngle(float a, float b) {
    if (std::fabs(a - b) < 1e-5f) return a;
    const float c = wrapAngle(b);
    return lerpTowardWrapped(a, c, std::sin(c), std::cos(c));
}

}  // namespace Vx
