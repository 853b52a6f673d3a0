#include "collision/cCollisionCapsule.h"

#include <algorithm>
#include <cmath>

#include "collision/cCollisionObb.h"
#include "collision/cCollisionPlane.h"
#include "collision/cCollisionSphere.h"
#include "graphics/sPrim.h"

namespace Vx {

using collisionMath::distanceOf;
using collisionMath::lengthOf;

namespace {

bool hasNan(const Vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

float component(const Vec3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// A sphere standing in for a capsule too short to have an axis.
// Out of line: a temporary shape on the stack of the common path would cost every test.
[[gnu::noinline]] cCollisionSphere sphereOn(const cAttachment& attachment, float radius) {
    cCollisionSphere sphere;
    sphere.mAttachment = attachment;
    sphere.mRadius = radius;
    sphere.mbEnabled = sphere.mbActive = true;
    return sphere;
}

}  // namespace

// While the capsule is disabled both ends fall back to Vec3(), so it shrinks to a single point
// instead of following its attachments.
Vec3 cCollisionCapsule::getStartPosition() const {
    return mbEnabled ? mAttachment.getPosition() : Vec3();
}

Vec3 cCollisionCapsule::getEndPosition() const {
    return mbEnabled ? mAttachment2.getPosition() : Vec3();
}

// Measured from getPosition(), which is the end and not the middle, so the whole axis length
// counts: an axis of 4 with radius 1 gives 5.
float cCollisionCapsule::getBoundingRadius() const {
    return distanceOf(getStartPosition(), getEndPosition()) + mRadius;
}

// d need not be unit length, since the radius is divided by it, but it must not be zero. A d
// square to the axis picks the end.
Vec3 cCollisionCapsule::getSupportPoint(const Vec3& d) const {
    const Vec3 start = getStartPosition();
    const Vec3 end = getEndPosition();
    const Vec3 base = Vec3::dot(d, end - start) >= 0.0f ? end : start;
    return base + d * (mRadius / lengthOf(d));
}

bool cCollisionCapsule::testSphere(const iCollision& other, HIT_T* hit) const {
    return other.testCapsule(*this, hit);
}

// The hit is written before the verdict, so on a miss between two live capsules it holds a
// negative depth; rely on the return value.
bool cCollisionCapsule::testCapsule(const iCollision& other, HIT_T* hit) const {
    const auto& capsule = static_cast<const cCollisionCapsule&>(other);
    if (!isLive() || !capsule.isLive()) return false;
    const Vec3 a1 = projected(mAttachment.getPosition()), b1 = projected(mAttachment2.getPosition());
    const Vec3 a2 = capsule.projected(capsule.mAttachment.getPosition());
    const Vec3 b2 = capsule.projected(capsule.mAttachment2.getPosition());
    // The limit is on the squared length, so an axis shorter than about 0.0032 is treated as a
    // point.
    if (Vec3::lengthSq(b1 - a1) < 1e-5f) return sphereOn(mAttachment, mRadius).testCapsule(capsule, hit);
    if (Vec3::lengthSq(b2 - a2) < 1e-5f) return sphereOn(capsule.mAttachment, capsule.mRadius).testCapsule(*this, hit);
    const float r1 = std::max(mRadius, 1e-5f);
    const float r2 = std::max(capsule.mRadius, 1e-5f);

    // Closest points of the two segments, parameters clamped to the segments.
    const Vec3 d1 = b1 - a1, d2 = b2 - a2, w = a1 - a2;
    // With a1 (0,0,0), b1 (4,0,0), a2 (1,3,0) and b2 (1,1,0): a = 16, e = 4, b = 0, c = -4, f = 6.
    // Then s = 16 / 64 = 0.25 and t = 6 / 4 = 1.5, which is clamped to 1; s is solved again as 4 /
    // 16 = 0.25, so the closest points are (1,0,0) and (1,1,0).
    const float a = Vec3::dot(d1, d1), e = Vec3::dot(d2, d2), b = Vec3::dot(d1, d2);
    const float c = Vec3::dot(d1, w), f = Vec3::dot(d2, w);
    float s, t;
    if (a < 1e-5f) {
        s = 0.0f;
        t = e < 1e-5f ? 0.0f : std::clamp(f / e, 0.0f, 1.0f);
    } else if (e < 1e-5f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
        const float denom = a * e - b * b;
        // Parallel axes make denom zero; any s would do then, so the start is taken and t follows
        // from it.
        s = denom != 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
        t = (b * s + f) / e;
        // Once t is clamped, the earlier s no longer belongs to it and has to be solved again for
        // that end of the second segment.
        if (t < 0.0f) {
            t = 0.0f;
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else if (t > 1.0f) {
            t = 1.0f;
            s = std::clamp((b - c) / a, 0.0f, 1.0f);
        }
    }
    const Vec3 p1 = a1 + d1 * s, p2 = a2 + d2 * t;
    // Half the overlap, so each capsule would move by this much: radii 1 and 1 with axes 1 apart
    // give 0.5.
    const float depth = (r1 + r2 - lengthOf(p1 - p2)) * 0.5f;
    if (hit) {
        hit->mFlags = 0;
        hit->mReserved = 0;
        hit->mPosition = (p1 + p2) * 0.5f;
        hit->mDepth = depth;
        if (depth + 1e-5f < r1 + r2) {
            // Touching axes leave no direction to normalize, so the normal falls back to +Y and
            // mFlags is set to 1 to mark it.
            if (Vec3::lengthSq(p2 - p1) < 1e-5f) {
                hit->mNormal = {0.0f, 1.0f, 0.0f};
                hit->mFlags = 1;
            } else {
                hit->mNormal = Vec3::normalize(p2 - p1);
            }
        } else {
            hit->mNormal = Vec3::normalize(d1);
        }
    }
    return depth >= 0.0f;
}

bool cCollisionCapsule::testPlane(const iCollision& other, HIT_T* hit) const {
    const auto& plane = static_cast<const cCollisionPlane&>(other);
    if (!isLive() || !plane.isLive()) return false;
    const Vec3 a = projected(mAttachment.getPosition()), b = projected(mAttachment2.getPosition());
    const float length = lengthOf(b - a);
    if (length < 1e-5f) return sphereOn(mAttachment2, mRadius).testPlane(plane, hit);
    const float r = std::max(mRadius, 1e-5f);
    const Vec3 p = plane.projected(plane.getPosition());
    const Vec3& n = plane.getNormal();
    const Vec3 u = (b - a) / length;
    // Only an axis running against the normal, or along the plane, counts.
    if (Vec3::dot(n, u) > 0.0f) return false;
    // The ends are pushed out to the tips of the caps. With a at height 3, b at 0.5 and radius 1
    // over a level plane, the tips stand at 4 and -0.5; the product -2 is negative, so the plane
    // lies between them. Two tips on the same side give a positive product and a miss.
    const Vec3 ea = a - u * r, eb = b + u * r;
    if (Vec3::dot(ea - p, n) * Vec3::dot(eb - p, n) >= 1e-5f) return false;
    const Vec3 x = intersectLinePlane(Vec4(n.x, n.y, n.z, -Vec3::dot(n, p)), a, b);
    // A NaN crossing point is dropped here, before isInside() compares it with the plane's edges.
    if (hasNan(x) || !plane.isInside(x)) return false;
    if (hit) {
        hit->mFlags = 0;
        hit->mReserved = 0;
        hit->mDepth = lengthOf(b - x) - r;
        hit->mPosition = x;
        // The axis direction mirrored by the plane: u (0.6,-0.8,0) on normal (0,1,0) gives
        // (0.6,0.8,0).
        hit->mNormal = u - n * (2.0f * Vec3::dot(u, n));
    }
    return true;
}

bool cCollisionCapsule::testObb(const iCollision& other, HIT_T* hit) const {
    const auto& box = static_cast<const cCollisionObb&>(other);
    if (!isLive() || !box.isLive()) return false;
    const Vec3 a = projected(mAttachment.getPosition()), b = projected(mAttachment2.getPosition());
    const float length = lengthOf(b - a);
    if (length < 1e-5f) return sphereOn(mAttachment2, mRadius).testObb(box, hit);
    const Vec3 u = (b - a) / length;

    if (mRadius < 1e-5f) {
        // A segment: clip it against the box's slabs in box space.
        Matrix frame = box.mAttachment.getMatrix();
        const Vec3 c = box.getCenter();
        // The box is centred on getCenter(), not on the attachment, so the translation row is
        // replaced before inverting.
        frame.r3 = Vec4(c.x, c.y, c.z, 1.0f);
        const Matrix inverse = inverseMatrix(frame);
        const Vec3 o = Vec3::transform(a, inverse);
        // v is not normalized again, so t stays a world distance along u even when the box's
        // matrix is scaled.
        const Vec3 v = Vec3::transformNormal(u, inverse);
        float tmin = 0.0f, tmax = length + mRadius;
        for (int i = 0; i < 3; ++i) {
            const float h = component(box.mHalfExtents, i), oi = component(o, i), vi = component(v, i);
            // Running parallel to this pair of faces, the segment can't enter or leave through
            // them; it only has to start between them, and the division by vi is avoided.
            if (std::fabs(vi) < 1e-5f) {
                if (oi < -h || oi > h) return false;
                continue;
            }
            float t1 = (-h - oi) / vi, t2 = (h - oi) / vi;
            if (t1 > t2) std::swap(t1, t2);
            // [tmin, tmax] is the stretch inside all slabs so far. With h = 1, oi = -3 and vi = 1
            // the slab spans 2 to 4; a length of 3 cuts that to about 2 to 3. A segment starting
            // inside keeps tmin at 0.
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            // An empty or single-point stretch is a miss, so grazing a corner doesn't count.
            if (tmax <= tmin) return false;
        }
        if (hit) {
            hit->mPosition = a + u * tmin;
            hit->mNormal = u;
            hit->mDepth = tmax - tmin;
        }
        return true;
    }

    // GJK on the Minkowski difference capsule - box, with the unprojected capsule.
    bool intersect = false;
    const Vec3 start = getPosition() - box.getPosition();
    if (Vec3::lengthSq(start) < 1e-7f) {
        intersect = true;
    } else {
        Vec3 points[4] = {start};
        uint32_t count = 1;
        Vec3 d = -start;
        for (int i = 0; i < kGjkIterations; ++i) {
            const Vec3 w = getSupportPoint(d) - box.getSupportPoint(-d);
            // Even the farthest point of the difference along d falls short of the origin, so d
            // separates the shapes.
            if (Vec3::dot(w, d) < 0.0f) break;
            // Never writes past points[3]: gjkDoSimplex leaves at most 3 points whenever the loop
            // goes on.
            points[count++] = w;
            gjkDoSimplex(points, &count, &d);
            if (count == 0) {
                intersect = true;
                break;
            }
        }
    }
    if (!intersect) return false;
    if (hit) {
        // The loop yields only yes or no, so the contact is approximate: the box point nearest the
        // middle of the axis, the axis as normal and a fixed depth.
        hit->mPosition = box.getClosestPoint((a + b) * 0.5f);
        hit->mNormal = u;
        hit->mDepth = 1.0f;
    }
    return true;
}

// Callers must stop once count is 0, because the zero direction can't be given to
// getSupportPoint(). The newest point stays in every reduced simplex, as it was found by searching
// towards the origin.
void gjkDoSimplex(Vec3 points[4], uint32_t* count, Vec3* direction) {
    const auto enclosed = [&] {
        *count = 0;
        *direction = Vec3();
    };
    if (*count == 2) {
        // The double cross product is square to the edge and points at the origin: a (1,1,0) and b
        // (-1,1,0) give (0,-4,0). It vanishes when the origin lies on the line.
        const Vec3 b = points[0], a = points[1];
        const Vec3 e = a - b;
        *direction = Vec3::cross(e, Vec3::cross(e, a));
        if (Vec3::lengthSq(*direction) <= 1e-7f) enclosed();
        return;
    }
    if (*count == 3) {
        const Vec3 c = points[0], b = points[1], a = points[2];
        const Vec3 u = a - b, v = a - c;
        const Vec3 n = Vec3::cross(v, u);
        // Cross(u, n) points out of the triangle across edge ab, so a negative product puts the
        // origin beyond that edge and c is dropped. The next test does the same for edge ac.
        if (Vec3::dot(Vec3::cross(u, n), b) < 0.0f) {
            points[0] = b;
            points[1] = a;
            *count = 2;
            *direction = Vec3::cross(u, Vec3::cross(u, b));
        } else if (Vec3::dot(Vec3::cross(n, v), c) < 0.0f) {
            points[0] = c;
            points[1] = a;
            *count = 2;
            *direction = Vec3::cross(v, Vec3::cross(v, c));
        } else {
            const float na = Vec3::dot(n, a);
            // na / |n| is the plane's distance from the origin, so within 0.001 the origin counts
            // as lying on the triangle.
            if (na * na <= 1e-6f * Vec3::lengthSq(n)) {
                enclosed();
            } else if (na > 0.0f) {
                *direction = -n;
                // Swapping the two older points keeps the winding in step with the flipped
                // direction; the four-point case needs it for f1, f2 and f3 to point outwards.
                points[0] = b;
                points[1] = c;
            } else {
                *direction = n;
            }
        }
        return;
    }
    if (*count != 4) return;
    const Vec3 p0 = points[0], p1 = points[1], p2 = points[2], a = points[3];
    const Vec3 d0 = a - p0, d1 = a - p1, d2 = a - p2;
    const Vec3 f1 = Vec3::cross(p1 - p0, d0);
    const Vec3 f2 = Vec3::cross(d0, p2 - p0);
    const Vec3 f3 = Vec3::cross(p2 - p1, d1);
    // Each t is negative when the origin lies beyond one edge through a, measured in the plane of
    // one adjoining face: t1 and t2 for p0, t3 and t4 for p1, t5 and t6 for p2.
    const float t1 = Vec3::dot(a, Vec3::cross(f1, d0));
    const float t2 = Vec3::dot(a, Vec3::cross(d0, f2));
    const float t3 = Vec3::dot(a, Vec3::cross(d1, f1));
    const float t4 = Vec3::dot(a, Vec3::cross(f3, d1));
    const float t5 = Vec3::dot(a, Vec3::cross(f2, d2));
    const float t6 = Vec3::dot(a, Vec3::cross(d2, f3));
    const auto edge = [&](const Vec3& p, const Vec3& d) {
        points[0] = p;
        points[1] = a;
        *count = 2;
        *direction = Vec3::cross(d, Vec3::cross(d, a));
    };
    const auto face = [&](const Vec3& q0, const Vec3& q1, const Vec3& f) {
        points[0] = q0;
        points[1] = q1;
        points[2] = a;
        *count = 3;
        *direction = f;
    };
    // An edge wins only when the origin is beyond it as seen from both adjoining faces. Edges go
    // first; a face then needs the origin outside it and within its two edges through a.
    if (t1 <= 0.0f && t2 <= 0.0f) {
        edge(p0, d0);
    } else if (t3 <= 0.0f && t4 <= 0.0f) {
        edge(p1, d1);
    } else if (t5 <= 0.0f && t6 <= 0.0f) {
        edge(p2, d2);
    } else if (Vec3::dot(a, f1) < 0.0f && t3 >= 0.0f && t1 >= 0.0f) {
        face(p0, p1, f1);
    } else if (Vec3::dot(a, f2) < 0.0f && t5 >= 0.0f && t2 >= 0.0f) {
        face(p2, p0, f2);
    } else if (Vec3::dot(a, f3) < 0.0f && t4 >= 0.0f && t6 >= 0.0f) {
        face(p1, p2, f3);
    } else {
        // The face p0, p1, p2 is not tested, because a was sought on the origin's side of it.
        enclosed();
    }
}

void cCollisionCapsule::draw(const Color& color, uint8_t primFlags, uint32_t cameraMask) const {
    sPrim* prim = sPrim::get();
    if (!mbEnabled || !prim) return;
    prim->addPrimCapsule(cPrimCapsule(getStartPosition(), getEndPosition(), mRadius, color, primFlags), cameraMask);
}

}  // namespace Vx
