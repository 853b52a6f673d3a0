#pragma once
#include <cstdint>

#include "math/Matrix.h"
#include "math/Vector.h"

namespace Vx {

// An axis-aligned box. The empty box has its minimum at +FLT_MAX and its maximum at
// -FLT_MAX, so growing it by any point gives that point.
struct Aabb {
    static constexpr float kEmpty = 3.4028235e38f;

    Vec3 mMin{kEmpty, kEmpty, kEmpty};
    Vec3 mMax{-kEmpty, -kEmpty, -kEmpty};

    // Grows the box to hold every point.
    static void extend(Aabb* box, const Vec3* points, uint32_t count);
    // Grows the box to hold the other.
    static void merge(Aabb* box, const Aabb& other);
    // The box around the local box (lo, hi) transformed by the matrix.
    static void setTransformedBox(Aabb* box, const Matrix& matrix, const Vec3& lo, const Vec3& hi);
};

// The eight corners of the box (lo, hi) transformed as points: lo-lo-lo, hi-lo-lo, hi-hi-lo,
// lo-hi-lo, then the same four with z at hi. Wire-box primitives take their corners in this
// order.
void transformBoxCorners(Vec3 corners[8], const Matrix& matrix, const Vec3& lo, const Vec3& hi);

// Front faces only (normal (t1 - t0) x (t2 - t0) against the ray), distances in multiples of
// the direction, a hit at exactly maxDistance missing. distance may be null.
bool intersectRayTriangle(const Vec3& t0, const Vec3& t1, const Vec3& t2, const Vec3& origin,
                          const Vec3& direction, float* distance, float maxDistance);

// The same one-sided test without a far end: a hit anywhere ahead of the origin. t may be
// null.
bool rayTestTriangle(const Vec3& origin, const Vec3& direction, const Vec3& a, const Vec3& b, const Vec3& c,
                     float* t);

// Whether the ray meets the box (lo, hi) in the frame of the matrix (its axes normalised, its
// translation the box's origin); a ray that starts inside hits. Slabs are taken as symmetric
// about the origin when the ray runs along them.
bool rayTestOrientedBox(const Vec3& origin, const Vec3& direction, const Matrix& matrix, const Vec3& lo,
                        const Vec3& hi);

// The eight corners of the box (lo, hi) in mesh order: the lo-z face as lo-hi, hi-hi, hi-lo,
// lo-lo (x-y), then the hi-z face in the same order. Box triangle and edge tables index them.
void transformBoxCornersForMesh(Vec3 corners[8], const Matrix& matrix, const Vec3& lo, const Vec3& hi);

// Separating-axis test; a triangle that only touches the box does not overlap it.
bool overlapTriangleAabb(const Vec3& t0, const Vec3& t1, const Vec3& t2, const Aabb& box);

// Whether the box reaches the plane through point with the normal. On a hit, depth (may
// be null) gets R - |s| in front of the plane and |s| + R behind it, R the box's projected radius
// and s the centre's signed distance.
bool intersectPlaneAabb(const Vec3& point, const Vec3& normal, const Aabb& box, float* depth);

}  // namespace Vx
