#pragma once
#include <cstdint>

#include "math/Vector.h"

namespace Vx {

// Whether some part of the segment from a to b lies on the inner side (distance >= 0) of every
// one of the count planes (a, b, c, d: a x + b y + c z + d), as tCamera::getFrustumPlanes
// gives them.
bool segmentInFrustum(const Vec3& a, const Vec3& b, const Vec4* planes, uint32_t count);

}  // namespace Vx
