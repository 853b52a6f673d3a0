/*
 * Sets up a plane, bounded or endless, and tests it against other shapes. setPlane() works out the
 * normal, distance, corners and edges once, and isInside() checks a point against them; the
 * capsule test calls it after finding where its axis crosses. Spheres and capsules are passed on
 * to their own testPlane, while the box test is done here.
 */
#include "collision/cCollisionPlane.h"

#include <algorithm>
#include <cmath>

#include "collision/cCollisionObb.h"
#include "graphics/sPrim.h"
#include "system/sTimer.h"

namespace Vx {

// The distance, corners and edges are fixed at this call, whereas getPosition() reads the
// attachment each time; call it again when the attachment has moved.
void cCollisionPlane::setPlane(const cAttachment& attachment, const Vec2& halfSize, const Vec3& normal) {
    mAttachment = attachment;
    mHalfSize = halfSize;
    // A zero normal is kept as it is, since it has no direction to normalize.
    mNormal = Vec3::length(normal) == 0.0f ? Vec3() : Vec3::normalize(normal);
    const Vec3 p0 = mAttachment.getPosition();
    mDistance = -Vec3::dot(mNormal, p0);
    if (isBounded()) {
        const Matrix basis = Matrix::fromDirection(AxisY, mNormal);
        const Vec3 a = Vec3(basis.r0.x, basis.r0.y, basis.r0.z) * halfSize.x;
        const Vec3 b = Vec3(basis.r2.x, basis.r2.y, basis.r2.z) * halfSize.y;
        mCorners[0] = p0 - a - b;
        mCorners[1] = p0 + a - b;
        mCorners[2] = p0 + a + b;
        mCorners[3] = p0 - a + b;
        // Edge i ends at corner i and the four run round in one direction; isInside() relies on
        // that pairing and order.
        mEdges[0] = mCorners[0] - mCorners[3];
        mEdges[1] = mCorners[1] - mCorners[0];
        mEdges[2] = mCorners[2] - mCorners[1];
        mEdges[3] = mCorners[3] - mCorners[2];
    } else {
        for (int i = 0; i < 4; ++i) {
            mCorners[i] = Vec3();
            mEdges[i] = Vec3(0.0f, 1.0f, 0.0f);
        }
    }
    mbEnabled = mbActive = true;
}

void cCollisionPlane::getEdges(Vec3 corners[4], Vec3 edges[4]) const {
    for (int i = 0; i < 4; ++i) {
        corners[i] = mCorners[i];
        edges[i] = mEdges[i];
    }
}

bool cCollisionPlane::isInside(const Vec3& q) const {
    if (!isBounded()) return true;
    for (int i = 0; i < 4; ++i) {
        // The product is positive on the inner side of an edge and zero on it, so the small
        // negative limit lets in points on the border.
        if (Vec3::dot(mNormal, Vec3::cross(q - mCorners[i], mEdges[i])) <= -1e-5f) return false;
    }
    return true;
}

Vec3 cCollisionPlane::getPosition() const {
    return mbEnabled ? mAttachment.getPosition() : Vec3();
}

float cCollisionPlane::getBoundingRadius() const {
    return std::max(mHalfSize.x, mHalfSize.y);
}

bool cCollisionPlane::testSphere(const iCollision& other, HIT_T* hit) const {
    return other.testPlane(*this, hit);
}

bool cCollisionPlane::testCapsule(const iCollision& other, HIT_T* hit) const {
    return other.testPlane(*this, hit);
}

bool cCollisionPlane::testObb(const iCollision& other, HIT_T* hit) const {
    // Neither shape's flags count here: a disabled plane acts through the origin.
    const auto& box = static_cast<const cCollisionObb&>(other);
    const Vec3 p = getPosition();
    const Vec3& n = mNormal;
    const Matrix m = box.mAttachment.getMatrix();
    const Vec3 c = box.getCenter();
    // The box's reach along the normal: each half axis adds the size of its projection, whichever
    // way it points.
    const float r = std::fabs(box.mHalfExtents.x * Vec3::dot(Vec3(m.r0.x, m.r0.y, m.r0.z), n)) +
                    std::fabs(box.mHalfExtents.y * Vec3::dot(Vec3(m.r1.x, m.r1.y, m.r1.z), n)) +
                    std::fabs(box.mHalfExtents.z * Vec3::dot(Vec3(m.r2.x, m.r2.y, m.r2.z), n));
    const float s = Vec3::dot(c - p, n);
    // The plane's own bounds are not consulted, so even a bounded plane acts as endless here. A
    // NaN distance is a miss.
    if (!(std::fabs(s) - r <= 0.0f)) return false;
    if (hit) {
        // The distance the box must move along the normal to clear the front side: with r = 1, a
        // centre 0.25 in front gives 0.75 and one 0.25 behind gives 1.25.
        hit->mDepth = s > 0.0f ? r - std::fabs(s) : std::fabs(s) + r;
        hit->mNormal = n;
        hit->mPosition = p;
    }
    return true;
}

void cCollisionPlane::draw(const Color& color, uint8_t primFlags, uint32_t cameraMask) const {
    sPrim* prim = sPrim::get();
    if (!mbEnabled || !prim) return;
    Vec2 size = mHalfSize;
    if (!isBounded()) {
        // An unbounded plane pulses through sizes 0 to 100 once every 60 seconds.
        uint32_t seconds = 0;
        if (const sTimer* timer = sTimer::get(); timer && timer->mBaseFps > 0) {
            // The clamp to zero comes before the cast, as converting a negative float to unsigned
            // is undefined.
            seconds = static_cast<uint32_t>(std::max(0.0f, timer->mTotalTime / timer->mBaseFps));
        }
        const uint32_t k = (seconds + 1) % 120;
        // Each second adds 3 degrees: 29 seconds give k = 30, 90 degrees and size 100, while 59
        // give k = 60, 180 degrees and about 0.
        const float half = std::fabs(std::sin(static_cast<float>(k) * 3.0f * 0.017453292f)) * 100.0f;
        size = Vec2(half, half);
    }
    prim->addPrimPlane(cPrimPlane(getPosition(), mNormal, size, color, primFlags), 0, cameraMask);
}

}  // namespace Vx
