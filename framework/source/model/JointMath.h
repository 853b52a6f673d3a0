#pragma once
// Small helpers shared by the look-at and the dynamic bones: the device layer's joint
// matrices as framework matrices, points through a matrix with the divide by w, the Hamilton
// product and the shortest arc between two unit vectors.
#include <bit>
#include <cmath>

#include "device/Model.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector.h"

namespace Vx::joint_math {

// Both are four rows of four floats for row vectors.
inline Matrix toMatrix(const Zarnik::MATRIX44_T& m) {
    return std::bit_cast<Matrix>(m);
}
inline Zarnik::MATRIX44_T fromMatrix(const Matrix& m) {
    return std::bit_cast<Zarnik::MATRIX44_T>(m);
}

inline Vec3 transformPoint(const Vec3& p, const Matrix& m) {
    const float x = p.x * m.r0.x + p.y * m.r1.x + p.z * m.r2.x + m.r3.x;
    const float y = p.x * m.r0.y + p.y * m.r1.y + p.z * m.r2.y + m.r3.y;
    const float z = p.x * m.r0.z + p.y * m.r1.z + p.z * m.r2.z + m.r3.z;
    const float w = p.x * m.r0.w + p.y * m.r1.w + p.z * m.r2.w + m.r3.w;
    return Vec3(x, y, z) / w;
}
inline Vec3 transformPoint(const Vec3& p, const Zarnik::MATRIX44_T& m) {
    const float(*r)[4] = m.m;
    const float x = p.x * r[0][0] + p.y * r[1][0] + p.z * r[2][0] + r[3][0];
    const float y = p.x * r[0][1] + p.y * r[1][1] + p.z * r[2][1] + r[3][1];
    const float z = p.x * r[0][2] + p.y * r[1][2] + p.z * r[2][2] + r[3][2];
    const float w = p.x * r[0][3] + p.y * r[1][3] + p.z * r[2][3] + r[3][3];
    return Vec3(x, y, z) / w;
}
// The upper 3 x 3 only.
inline Vec3 transformDirection(const Vec3& d, const Zarnik::MATRIX44_T& m) {
    const float(*r)[4] = m.m;
    return Vec3(d.x * r[0][0] + d.y * r[1][0] + d.z * r[2][0], d.x * r[0][1] + d.y * r[1][1] + d.z * r[2][1],
                d.x * r[0][2] + d.y * r[1][2] + d.z * r[2][2]);
}

// a b: the rotation b, then a.
inline Quaternion multiply(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline Quaternion conjugate(const Quaternion& q) {
    return {-q.x, -q.y, -q.z, q.w};
}

// The shortest arc from unit a to unit b: ((a x b) / s, s / 2) with s = sqrt(2 a.b + 2).
// Opposite vectors have no shortest arc; they get the half turn about an axis across a, so
// the result stays a finite rotation.
inline Quaternion shortestArc(const Vec3& a, const Vec3& b) {
    const float sq = 2.0f * Vec3::dot(a, b) + 2.0f;
    if (!(sq > 0.0f)) {
        const Vec3 helper = std::fabs(a.x) < 0.9f ? Vec3(1.0f, 0.0f, 0.0f) : Vec3(0.0f, 1.0f, 0.0f);
        const Vec3 axis = Vec3::normalize(Vec3::cross(a, helper));
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const float s = std::sqrt(sq);
    const Vec3 c = Vec3::cross(a, b) / s;
    return {c.x, c.y, c.z, s * 0.5f};
}

}  // namespace Vx::joint_math
