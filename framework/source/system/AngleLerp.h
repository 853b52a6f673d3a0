#pragma once

namespace Vx {

// The start of an easing toward the angle b (radians): a moved by whole turns to lie within half
// a turn of b wrapped into -pi..pi, so that easing from the result to b takes the shorter arc.
// lerpAngle (system/StringUtil.h) is this form with the sine and cosine worked out itself.
//
// sinB and cosB are std::sin(b) and std::cos(b) as the caller already has them; they are used
// only while b is already wrapped (wrapAngle(b) == b, as for any angle drawn within -pi..pi),
// otherwise the wrapped angle's own are taken. The result is bit for bit lerpAngle(a, b).
float lerpAngle(float a, float b, float sinB, float cosB);

}  // namespace Vx
