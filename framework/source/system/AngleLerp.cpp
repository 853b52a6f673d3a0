/*
 * Moves a by whole turns next to wrapped b, working out the sines and cosines itself.
 */
#include "system/AngleLerp.h"

#include <cmath>

#include "math/ScalarMath.h"
#include "system/StringUtil.h"

namespace Vx {

float lerpAngle(float a, float b) {
    // Returns a unwrapped: 7 and 7 give 7, outside -pi..pi.
    if (std::fabs(a - b) < 1e-5f) return a;
    const float c = wrapAngle(b);
    return angle_lerp_detail::lerpTowardWrapped(a, c, std::sin(c), std::cos(c));
}

}  // namespace Vx
