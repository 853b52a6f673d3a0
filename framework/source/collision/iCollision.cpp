/*
 * Supplies what a shape inherits when it overrides nothing: pair tests that miss and leave the hit
 * record unwritten, and debug drawing that reaches the shape through its virtual draw().
 */
#include "collision/iCollision.h"

#include "collision/sCollision.h"

namespace Vx {

bool iCollision::testObb(const iCollision&, HIT_T*) const {
    return false;
}

bool iCollision::testPlane(const iCollision&, HIT_T*) const {
    return false;
}

bool iCollision::testCapsule(const iCollision&, HIT_T*) const {
    return false;
}

bool iCollision::testSphere(const iCollision&, HIT_T*) const {
    return false;
}

Vec3 iCollision::getStartPosition() const {
    return getPosition();
}

// Equals the start by default, so end minus start is zero and gives no axis direction.
Vec3 iCollision::getEndPosition() const {
    return getPosition();
}

float iCollision::getBoundingRadius() const {
    return 0.0f;
}

void iCollision::draw(const Color&, uint8_t, uint32_t) const {}

void iCollision::drawDebug(uint32_t cameraMask) const {
    const Color color(mbEnabled && mbActive ? kDebugColorLive : kDebugColorIdle);
    draw(color, 0, cameraMask);
}

Vec3 iCollision::projectedToPlane(const Vec3& p) const {
    const sCollision* collision = sCollision::get();
    // Without an sCollision instance p returns unprojected, so callers cannot assume it lies on
    // the plane.
    return collision ? collision->projectToPlane(p) : p;
}

}  // namespace Vx
