/*
 * Places an oriented box from its attachment and answers point queries on it: containment, the
 * closest point and the support point. These work from getCenter() and the matrix rows, read anew
 * on each call, so the box follows its attachment. Tests against spheres, capsules and planes are
 * passed to the other shape's testObb with the roles swapped; the capsule's GJK loop in turn calls
 * getSupportPoint().
 */
#include "collision/cCollisionObb.h"

#include <algorithm>
#include <cmath>

#include "collision/Aabb.h"
#include "graphics/sPrim.h"

namespace Vx {

namespace {

struct Frame {
    Vec3 rows[3];
    float half[3];
};

Frame frameOf(const cCollisionObb& box) {
    const Matrix m = box.mAttachment.getMatrix();
    return {{{m.r0.x, m.r0.y, m.r0.z}, {m.r1.x, m.r1.y, m.r1.z}, {m.r2.x, m.r2.y, m.r2.z}},
            {box.mHalfExtents.x, box.mHalfExtents.y, box.mHalfExtents.z}};
}

}  // namespace

// The corners may come in any order: a (-1,0,2) and b (3,4,0) give offset (1,2,1) and half extents
// (2,2,1).
void cCollisionObb::setBox(const cAttachment& attachment, const Vec3& a, const Vec3& b) {
    mAttachment = attachment;
    mCenterOffset = (a + b) * 0.5f;
    mHalfExtents = {std::fabs(b.x - a.x) * 0.5f, std::fabs(b.y - a.y) * 0.5f, std::fabs(b.z - a.z) * 0.5f};
    mbEnabled = mbActive = true;
}

Vec3 cCollisionObb::getCenter() const {
    return mAttachment.getPosition() + mCenterOffset;
}

bool cCollisionObb::containsPoint(const Vec3& point, bool exact) const {
    const Vec3 c = getCenter();
    if (exact) {
        Matrix m = mAttachment.getMatrix();
        m.r3 = Vec4(c.x, c.y, c.z, 1.0f);
        const Vec3 local = Vec3::transform(point, inverseMatrix(m));
        return std::fabs(local.x) <= mHalfExtents.x && std::fabs(local.y) <= mHalfExtents.y &&
               std::fabs(local.z) <= mHalfExtents.z;
    }
    const Frame f = frameOf(*this);
    const Vec3 d = point - c;
    for (int i = 0; i < 3; ++i) {
        // Written as a negated <= so that a NaN projection counts as outside.
        if (!(std::fabs(Vec3::dot(d, f.rows[i])) <= f.half[i])) return false;
    }
    return true;
}

Vec3 cCollisionObb::getClosestPoint(const Vec3& point) const {
    const Frame f = frameOf(*this);
    const Vec3 c = getCenter();
    Vec3 result = c;
    for (int i = 0; i < 3; ++i) {
        // A point inside comes back unchanged when the rows are unit and square to each other;
        // with half extents of 1 around the origin, (3,0.5,0) becomes (1,0.5,0). The half extents
        // must not be negative, or std::clamp gets a reversed range; setBox() ensures this.
        result += f.rows[i] * std::clamp(Vec3::dot(f.rows[i], point - c), -f.half[i], f.half[i]);
    }
    return result;
}

Vec3 cCollisionObb::getSupportPoint(const Vec3& d) const {
    const Frame f = frameOf(*this);
    Vec3 result = getCenter();
    // Only the sign of each projection matters, so d can have any length; a zero projection takes
    // the positive side.
    for (int i = 0; i < 3; ++i) result += f.rows[i] * (Vec3::dot(d, f.rows[i]) >= 0.0f ? f.half[i] : -f.half[i]);
    return result;
}

// Leaves out mCenterOffset; getCenter() gives the middle of the box.
Vec3 cCollisionObb::getPosition() const {
    return mbEnabled ? mAttachment.getPosition() : Vec3();
}

float cCollisionObb::getBoundingRadius() const {
    return std::max(mHalfExtents.x, std::max(mHalfExtents.y, mHalfExtents.z));
}

bool cCollisionObb::testSphere(const iCollision& other, HIT_T* hit) const {
    return other.testObb(*this, hit);
}

bool cCollisionObb::testCapsule(const iCollision& other, HIT_T* hit) const {
    return other.testObb(*this, hit);
}

bool cCollisionObb::testPlane(const iCollision& other, HIT_T* hit) const {
    return other.testObb(*this, hit);
}

void cCollisionObb::draw(const Color& color, uint8_t primFlags, uint32_t cameraMask) const {
    sPrim* prim = sPrim::get();
    if (!mbEnabled || !prim) return;
    Matrix m = mAttachment.getMatrix();
    // The offset goes onto the translation row unrotated, matching getCenter(); its zero w leaves
    // the row's w alone.
    m.r3 = m.r3 + Vec4(mCenterOffset.x, mCenterOffset.y, mCenterOffset.z, 0.0f);
    Vec3 corners[8];
    transformBoxCorners(corners, m, -mHalfExtents, mHalfExtents);
    prim->addPrimBoxWire(cPrimBoxWire(corners, color, primFlags), 0, cameraMask);
}

}  // namespace Vx
