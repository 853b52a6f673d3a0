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
    return collision ? collision->projectToPlane(p) : p;
}

bool iCollision::test(const iCollision& other, HIT_T* hit) const {
    switch (other.getType()) {
        case TYPE_SPHERE:
            return testSphere(other, hit);
        case TYPE_CAPSULE:
            return testCapsule(other, hit);
        case TYPE_PLANE:
            return testPlane(other, hit);
        case TYPE_OBB:
            return testObb(other, hit);
        default:
            return false;
    }
}

}  // namespace Vx
