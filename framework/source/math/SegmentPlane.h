#pragma once
#include "math/Vector.h"

namespace Vx {

// Whether the segment from p1 to p2 meets the plane (a, b, c, d), ends included; t receives
// the crossing's parameter along the segment (0 at p1, 1 at p2). A segment parallel to the
// plane does not meet it, even when it lies in it; t is then left alone. The companion of
// intersectLinePlane, defined beside it.
bool intersectSegmentPlane(const Vec4& plane, const Vec3& p1, const Vec3& p2, float& t);

}  // namespace Vx
