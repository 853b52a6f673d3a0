/*
 * Tests a sphere against the other collision shapes and, when given a hit record, fills in depth,
 * normal and contact point. Each test casts the other shape to its concrete type unchecked, so the
 * caller must have dispatched on the type already. Both shapes must be live, and the sphere's
 * centre goes through projected() before it is used. The sphere, capsule and plane tests write the
 * record only on contact, whereas the box test writes it on a miss too.
 */
#include "collision/cCollisionSphere.h"

#include <cmath>

#include "collision/cCollisionCapsule.h"
#include "collision/cCollisionObb.h"
#include "collision/cCollisionPlane.h"
#include "graphics/sPrim.h"

namespace Vx {

using collisionMath::distanceOf;
using collisionMath::lengthOf;

Vec3 cCollisionSphere::getPosition() const {
    return mbEnabled ? mAttachment.getPosition() : Vec3();
}

bool cCollisionSphere::testShortCapsule(const cCollisionCapsule& capsule, HIT_T* hit) const {
    // The ends are less than about 0.0032 apart here (axisSq is below 1e-5), so one sphere on the
    // second attachment covers the capsule.
    cCollisionSphere end;
    end.mAttachment = capsule.mAttachment2;
    end.mRadius = capsule.mRadius;
    end.mbEnabled = end.mbActive = true;
    return testSphere(end, hit);
}

bool cCollisionSphere::testSphere(const iCollision& other, HIT_T* hit) const {
    const auto& sphere = static_cast<const cCollisionSphere&>(other);
    if (!isLive() || !sphere.isLive()) return false;
    const float r1 = mRadius, r2 = sphere.mRadius;
    if (r1 < 1e-5f || r2 < 1e-5f) return false;
    const Vec3 c1 = projected(mAttachment.getPosition());
    const Vec3 c2 = sphere.projected(sphere.mAttachment.getPosition());
    const float d = distanceOf(c1, c2);
    // The negated comparison makes a NaN distance a miss; spheres that just touch count as a hit.
    if (!(d <= r1 + r2)) return false;
    if (hit) {
        *hit = HIT_T{};
        hit->mDepth = r1 + r2 - d;
        // Coinciding centres give no direction to divide by, so the normal is set to straight up
        // and flag 1 marks the case.
        if (d < 1e-5f) {
            hit->mFlags = 1;
            hit->mNormal = {0.0f, 1.0f, 0.0f};
            hit->mPosition = c1;
        } else {
            // The normal points from the other sphere to this one. With r1 = 2, r2 = 1 and d = 2.5
            // the depth is 0.5 and the contact lies 1.75 from c1, midway between 1.5 and 2.
            hit->mNormal = (c1 - c2) / d;
            // The middle of the overlap on the line between the centres.
            hit->mPosition = c1 + hit->mNormal * (hit->mDepth / 2.0f - r1);
        }
    }
    return true;
}

bool cCollisionSphere::testCapsule(const iCollision& other, HIT_T* hit) const {
    const auto& capsule = static_cast<const cCollisionCapsule&>(other);
    if (!isLive() || !capsule.isLive()) return false;
    const Vec3 p = projected(mAttachment.getPosition());
    const Vec3 a = capsule.projected(capsule.mAttachment.getPosition());
    const Vec3 b = capsule.projected(capsule.mAttachment2.getPosition());
    const float rs = mRadius, rc = capsule.mRadius;
    const Vec3 axis = b - a;
    const float axisSq = Vec3::lengthSq(axis);
    if (axisSq < 1e-5f) {
        return testShortCapsule(capsule, hit);
    }

    // The first distance within reach is the one reported: the end, the start, then the
    // nearest point of the axis.
    const float reach = rs + rc;
    float d = distanceOf(p, b);
    if (!(d <= reach)) {
        d = distanceOf(p, a);
        if (!(d <= reach)) {
            // s runs from 0 at a to axisSq at b, so only a foot strictly between the ends goes on
            // to the distance test.
            const float s = Vec3::dot(p - a, axis);
            if (!(s > 0.0f && s < axisSq)) return false;
            d = lengthOf(a + axis * (s / axisSq) - p);
            if (!(d <= reach)) return false;
        }
    }
    if (!hit) return true;
    *hit = HIT_T{};
    hit->mDepth = reach - d;

    // Move the axis towards the sphere by the capsule's share of the reach.
    Vec3 a2 = a, b2 = b;
    // The double cross product gives n, pointing from the centre squarely to the axis, and h is
    // their distance. With rs = 2, rc = 1 and h = 3 the shift is 1, which leaves the moved axis
    // touching the sphere. A centre on the axis has no such direction and skips the move.
    const Vec3 n1 = Vec3::cross(axis, p - a);
    if (Vec3::lengthSq(n1) >= 1e-5f) {
        const Vec3 n = Vec3::normalize(Vec3::cross(axis, n1));
        const float h = Vec3::dot(a - p, n);
        const Vec3 shift = n * (h * rc / reach);
        a2 = a - shift;
        b2 = b - shift;
    }
    Vec3 e = b2 - a2;
    // When the axis leads away from the centre at its start, the ray is turned round and flag 2
    // records that.
    if (Vec3::dot(a2 - p, b2 - a2) >= 0.0f) {
        e = a2 - b2;
        hit->mFlags |= 2u;
    }
    const float eLength = lengthOf(e);
    if (eLength < 1e-5f) {
        hit->mPosition = a2;
        const Vec3 toContact = hit->mPosition - p;
        if (lengthOf(toContact) < 1e-5f) {
            hit->mFlags |= 1u;
            hit->mNormal = {0.0f, 1.0f, 0.0f};
        } else {
            hit->mNormal = Vec3::normalize(toContact);
        }
        return true;
    }
    // A ray from the moved start along e against the sphere.
    const Vec3 u = e / eLength;
    const Vec3 m = a2 - p;
    const float qb = 2.0f * Vec3::dot(u, m);
    const float qa = Vec3::dot(u, u);
    const float qc = Vec3::lengthSq(m) - rs * rs;
    const float disc = std::fabs(qb * qb - 4.0f * qa * qc);
    const float root = disc >= 1e-5f ? std::sqrt(disc) : 0.0f;
    const float t = (-qb - root) / (2.0f * qa);
    hit->mPosition = a2 + u * t;
    const Vec3 toContact = hit->mPosition - p;
    hit->mNormal = lengthOf(toContact) < 1e-5f ? Vec3::normalize(b2 - a2) : Vec3::normalize(toContact);
    return true;
}

bool cCollisionSphere::testPlane(const iCollision& other, HIT_T* hit) const {
    const auto& plane = static_cast<const cCollisionPlane&>(other);
    if (!isLive() || !plane.isLive() || mRadius < 1e-5f) return false;
    const Vec3 s = projected(mAttachment.getPosition());
    const Vec3& n = plane.getNormal();
    const float dist = std::fabs(Vec3::dot(n, s) + plane.mDistance);
    if (!(dist <= mRadius)) return false;
    const Vec3 p = plane.getPosition();
    // q is where the line through the centre along the normal meets the plane; it alone decides
    // whether a bounded plane is hit.
    const Vec3 q = intersectLinePlane(Vec4(n.x, n.y, n.z, -Vec3::dot(n, p)), s, s + n);
    if (std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z)) return false;
    if (!plane.isInside(q)) return false;
    if (hit) {
        *hit = HIT_T{};
        hit->mNormal = n;
        hit->mDepth = mRadius - dist;
        hit->mPosition = q;
    }
    return true;
}

bool cCollisionSphere::testObb(const iCollision& other, HIT_T* hit) const {
    const auto& box = static_cast<const cCollisionObb&>(other);
    if (!isLive() || !box.isLive()) return false;
    const Vec3 s = projected(mAttachment.getPosition());
    const Matrix m = box.mAttachment.getMatrix();
    const Vec3 c = m.getTranslation() + box.mCenterOffset;
    const Vec3 rows[3] = {{m.r0.x, m.r0.y, m.r0.z}, {m.r1.x, m.r1.y, m.r1.z}, {m.r2.x, m.r2.y, m.r2.z}};
    const float half[3] = {box.mHalfExtents.x, box.mHalfExtents.y, box.mHalfExtents.z};
    // How far outside the box the centre lies, axis by axis.
    Vec3 outside;
    for (int i = 0; i < 3; ++i) {
        if (!(half[i] > 0.0f)) continue;
        // t is the offset in half extents. With a half extent of 2 and an offset of 5, t is 2.5
        // and the term has length 3, the distance past the face. Its sign does not matter, as only
        // the length of the sum is used.
        const float t = Vec3::dot(rows[i], s - c) / half[i];
        if (std::fabs(t) > 1.0f) outside += rows[i] * ((1.0f - std::fabs(t)) * half[i]);
    }
    const float dist = lengthOf(outside);
    const float gap = dist - mRadius;
    if (hit) {
        // Written on a miss too: callers read the (negative) depth as the gap.
        hit->mDepth = -gap;
        const Vec3 toBox = c - s;
        hit->mNormal = lengthOf(toBox) < 1e-5f ? Vec3(0.0f, 1.0f, 0.0f) : Vec3::normalize(toBox);
        hit->mPosition = s + hit->mNormal * dist;
    }
    return gap <= 0.0f;
}

void cCollisionSphere::draw(const Color& color, uint8_t primFlags, uint32_t cameraMask) const {
    sPrim* prim = sPrim::get();
    if (!mbEnabled || !prim) return;
    prim->addPrimCircle(cPrimCircle(getPosition(), mRadius, color, 16, primFlags), 0, cameraMask);
}

}  // namespace Vx
