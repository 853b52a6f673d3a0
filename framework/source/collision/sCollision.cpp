/*
 * Slides a point along the camera's sight line onto one shared plane.
 */
#include "collision/sCollision.h"

#include <cmath>

#include "graphics/sCamera.h"
#include "graphics/tCamera.h"

namespace Vx {

Vec3 sCollision::projectToPlane(const Vec3& point) const {
    if (mbNoProjection) return point;
    const sCamera* cameras = sCamera::get();
    const tCamera* camera = cameras ? cameras->findCameraByMask(0) : nullptr;
    if (!camera) return point;
    const Vec3 x = intersectLinePlane(mPlane, camera->mPosition, point);
    // One NaN component is enough to discard the whole intersection and fall back to the input.
    if (std::isnan(x.x) || std::isnan(x.y) || std::isnan(x.z)) return point;
    return x;
}

}  // namespace Vx
