/*
 * Grows axis-aligned boxes around points, other boxes and transformed corners, and tests rays,
 * triangles and planes for contact. A transformed box is made by moving all eight corners and
 * growing an empty box around them. The ray tests measure distance in multiples of the direction
 * vector, so the direction need not have unit length. The triangle and plane tests against a box
 * work mainly from its centre and half extents. Nothing is kept between calls.
 */
#include "collision/Aabb.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Vx {

// A count of 0 leaves the box as it was. A NaN coordinate is passed over, because std::min and
// std::max return their first argument when the comparison is false.
void Aabb::extend(Aabb* box, const Vec3* points, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const Vec3& p = points[i];
        box->mMin = {std::min(box->mMin.x, p.x), std::min(box->mMin.y, p.y), std::min(box->mMin.z, p.z)};
        box->mMax = {std::max(box->mMax.x, p.x), std::max(box->mMax.y, p.y), std::max(box->mMax.z, p.z)};
    }
}

void Aabb::merge(Aabb* box, const Aabb& other) {
    const Vec3& lo = other.mMin;
    const Vec3& hi = other.mMax;
    box->mMin = {std::min(box->mMin.x, lo.x), std::min(box->mMin.y, lo.y), std::min(box->mMin.z, lo.z)};
    box->mMax = {std::max(box->mMax.x, hi.x), std::max(box->mMax.y, hi.y), std::max(box->mMax.z, hi.z)};
}

void Aabb::setTransformedBox(Aabb* box, const Matrix& matrix, const Vec3& lo, const Vec3& hi) {
    Vec3 corners[8];
    // The corners are computed before the box is reset, so lo and hi may refer to the box's own
    // mMin and mMax. All eight are needed, since a rotation can make any of them the extreme one.
    transformBoxCorners(corners, matrix, lo, hi);
    *box = Aabb();
    extend(box, corners, 8);
}

void transformBoxCorners(Vec3 corners[8], const Matrix& matrix, const Vec3& lo, const Vec3& hi) {
    const Vec3 local[8] = {
        {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
    };
    for (int i = 0; i < 8; ++i) corners[i] = Vec3::transform(local[i], matrix);
}

// Moller-Trumbore: solves for the barycentric weights u and v and the distance t without computing
// the plane first. With the triangle (0,0,0), (1,0,0), (0,1,0), origin (0.25,0.25,2) and direction
// (0,0,-1), det is 1, u and v are 0.25 and t is 2; direction (0,0,-2) gives t = 1.
bool intersectRayTriangle(const Vec3& t0, const Vec3& t1, const Vec3& t2, const Vec3& origin,
                          const Vec3& direction, float* distance, float maxDistance) {
    const Vec3 e1 = t1 - t0;
    const Vec3 e2 = t2 - t0;
    const Vec3 p = Vec3::cross(direction, e2);
    const float det = Vec3::dot(e1, p);
    // det equals minus the direction dotted with the unnormalised normal, so back faces come out
    // negative and parallel rays near zero. It grows with triangle area and direction length, and
    // the threshold is not scaled to match. The negated comparison also rejects NaN.
    if (!(det >= 1e-5f)) return false;
    const float inv = 1.0f / det;
    const Vec3 s = origin - t0;
    const float u = Vec3::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const Vec3 q = Vec3::cross(s, e1);
    const float v = Vec3::dot(direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    const float t = Vec3::dot(e2, q) * inv;
    // The far end is exclusive, so a caller that passes its best distance so far keeps the earlier
    // of two equal hits.
    if (t < 0.0f || t >= maxDistance) return false;
    if (distance) *distance = t;
    return true;
}

bool rayTestTriangle(const Vec3& origin, const Vec3& direction, const Vec3& a, const Vec3& b, const Vec3& c,
                     float* t) {
    return intersectRayTriangle(a, b, c, origin, direction, t, std::numeric_limits<float>::infinity());
}

// Clips the ray against one pair of parallel faces per axis and keeps the shared interval tmin to
// tmax. Starting tmin at 0 discards whatever lies behind the origin.
bool rayTestOrientedBox(const Vec3& origin, const Vec3& direction, const Matrix& matrix, const Vec3& lo,
                        const Vec3& hi) {
    float tmin = 0.0f;
    float tmax = 3.4028235e38f;
    const Vec3 translation(matrix.r3.x, matrix.r3.y, matrix.r3.z);
    const Vec4* rows[3] = {&matrix.r0, &matrix.r1, &matrix.r2};
    const float los[3] = {lo.x, lo.y, lo.z};
    const float his[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        // The matrix rows are the box's axes. Normalising them drops any scale, so lo and hi are
        // lengths in the ray's space.
        const Vec3 axis = Vec3::normalize(Vec3(rows[i]->x, rows[i]->y, rows[i]->z));
        const float e = Vec3::dot(axis, direction);
        const float w = Vec3::dot(axis, translation - origin);
        if (std::fabs(e) >= 1e-5f) {
            // With faces at -1 and 1, w = 5 and e = 1, the interval is 4 to 6. With e = -1 it
            // comes out as -4 and -6, is swapped, and then fails against tmin = 0.
            float t1 = (los[i] + w) / e;
            float t2 = (his[i] + w) / e;
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return false;
        } else if (w < los[i] || w > his[i]) {
            return false;
        }
    }
    return true;
}

// Within each z face this is transformBoxCorners' order reversed: corner 0 here is corner 3 there,
// and 1 is 2. The two orders are not interchangeable for index tables.
void transformBoxCornersForMesh(Vec3 corners[8], const Matrix& matrix, const Vec3& lo, const Vec3& hi) {
    const Vec3 local[8] = {
        {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z},
        {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
    };
    for (int i = 0; i < 8; ++i) corners[i] = Vec3::transform(local[i], matrix);
}

namespace {

float component(const Vec3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

}  // namespace

bool overlapTriangleAabb(const Vec3& t0, const Vec3& t1, const Vec3& t2, const Aabb& box) {
    // The box's own axes, strictly: boxes that only touch are apart.
    for (int i = 0; i < 3; ++i) {
        const float a = component(t0, i), b = component(t1, i), c = component(t2, i);
        const float lo = std::min(a, std::min(b, c));
        const float hi = std::max(a, std::max(b, c));
        if (lo >= component(box.mMax, i) || hi <= component(box.mMin, i)) return false;
    }
    // Measured from the box's centre, the box projects onto any axis a as the symmetric span -r to
    // r, where r is the sum of |a| times h per component.
    const Vec3 c = (box.mMin + box.mMax) * 0.5f;
    const Vec3 h = box.mMax - c;
    const Vec3 v0 = t0 - c, v1 = t1 - c, v2 = t2 - c;

    // The triangle's plane.
    const Vec3 n = Vec3::cross(t1 - t0, t2 - t0);
    // A triangle with no area has a zero normal, so both sides are 0 and it counts as apart.
    if (std::fabs(Vec3::dot(n, v0)) >= std::fabs(n.x) * h.x + std::fabs(n.y) * h.y + std::fabs(n.z) * h.z) {
        return false;
    }

    // Each edge crossed with each box axis. The edge's own two vertices project equally,
    // so the pair to compare is the first vertex of the edge and the opposite vertex.
    const Vec3 edges[3] = {t1 - t0, t2 - t0, t2 - t1};
    // These two tables must stay in step with edges: t1 - t0 has v0 on it and v2 opposite, and so
    // on.
    const Vec3* opposite[3] = {&v2, &v1, &v0};
    const Vec3* onEdge[3] = {&v0, &v0, &v1};
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int e = 0; e < 3; ++e) {
        for (int k = 0; k < 3; ++k) {
            const Vec3 a = Vec3::cross(edges[e], axes[k]);
            const float pa = Vec3::dot(a, *onEdge[e]);
            const float pb = Vec3::dot(a, *opposite[e]);
            const float r = std::fabs(a.x) * h.x + std::fabs(a.y) * h.y + std::fabs(a.z) * h.z;
            // Compares the centre of the triangle's span with r plus its half width: pa = 3, pb =
            // 5 and r = 2 give 4 > 3, so they are apart. The comparison has to be strict, because
            // an edge parallel to a box axis gives a zero cross product, and 0 >= 0 would wrongly
            // separate them.
            if (std::fabs((pa + pb) * 0.5f) > r + std::fabs((pa - pb) * 0.5f)) return false;
        }
    }
    return true;
}

bool intersectPlaneAabb(const Vec3& point, const Vec3& normal, const Aabb& box, float* depth) {
    const Vec3 c = (box.mMin + box.mMax) * 0.5f;
    const Vec3 h = box.mMax - c;
    const float r = std::fabs(h.x * normal.x) + std::fabs(h.y * normal.y) + std::fabs(h.z * normal.z);
    const float s = Vec3::dot(c - point, normal);
    if (!(std::fabs(s) - r <= 0.0f)) return false;
    // Either way this is how far to move the box along a unit normal until it just rests on the
    // front side. With r = 1, a centre 0.25 in front gives 0.75 and one 0.25 behind gives 1.25.
    if (depth) *depth = s > 0.0f ? r - std::fabs(s) : std::fabs(s) + r;
    return true;
}

}  // namespace Vx
