/*
 * Projects an object's plane corners into the first shadow cascade's clip space and keeps the
 * least depth and edges that point tests read.
 */
#include "stage/cBoOccluder.h"

#include <algorithm>

#include "graphics/sShadow.h"
#include "stage/iBgObject.h"

void cBoOccluder::setCorners(const Vx::Vec3 (&corners)[4]) {
    mLeastDepth = 2.0f;
    for (int j = 0; j < 4; ++j) {
        mCorners[j] = corners[j];
        mLeastDepth = std::min(mLeastDepth, corners[j].z);
    }
    for (int j = 0; j < 4; ++j) {
        const Vx::Vec3& next = mCorners[(j + 1) % 4];
        mEdges[j] = Vx::Vec3(next.x - mCorners[j].x, next.y - mCorners[j].y, 0.0f);
    }
}

bool cBoOccluder::hides(const Vx::Vec3& point) const {
    if (mLeastDepth >= point.z) return false;
    for (int j = 0; j < 4; ++j) {
        // With corners (0,0), (0,1), (1,1), (1,0) the point (0.5,0.5) gives 0.5 at the first edge.
        // The opposite winding would turn the signs round, so the corner order matters; a point on
        // an edge counts as inside.
        if ((point.x - mCorners[j].x) * mEdges[j].y - (point.y - mCorners[j].y) * mEdges[j].x < 0.0f)
            return false;
    }
    return true;
}

void cBoOccluder::update(const iBgObject& object) {
    const Vx::sShadow* shadow = Vx::sShadow::get();
    if (!shadow || !shadow->isActive()) return;
    Vx::Vec3 plane[4];
    if (!object.getPlaneCorners(plane)) return;
    const Vx::Matrix& light = shadow->getLightViewProjection(0);
    Vx::Vec3 projected[4];
    for (int j = 0; j < 4; ++j) {
        const Vx::Vec3& p = plane[j];
        const float w = p.x * light.r0.w + p.y * light.r1.w + p.z * light.r2.w + light.r3.w;
        const Vx::Vec3 v = Vx::Vec3::transform(p, light);
        projected[j] = w != 0.0f ? v / w : v;
    }
    setCorners(projected);
}
