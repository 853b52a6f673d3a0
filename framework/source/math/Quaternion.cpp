/*
 * Makes rotations from an axis and angle, two directions, Euler angles or a matrix, converts them
 * to matrix rows and blends them. Sines and cosines come from the lane routines, keeping results
 * in step with the four-lane code. Conversion and blending assume unit-length input and do not
 * check it.
 */
#include "math/Quaternion.h"

#include <cmath>

#include "math/Matrix.h"
#include "math/ScalarMath.h"

namespace Vx {

Quaternion Quaternion::fromAxisAngle(const Vec3& axis, float angle) {
    const Vec3 n = Vec3::normalize(axis);
    float s = 0.0f;
    float c = 0.0f;
    lane::sinCos(0.5f * angle, &s, &c);
    return {n.x * s, n.y * s, n.z * s, c};
}

// Both directions must be unit length, because their dot product is used directly as a cosine. Two
// vectors of length 2 at 60 degrees have a dot of 2, which clamps to 1 and gives no turn at all.
Quaternion Quaternion::fromArc(const Vec3& from, const Vec3& to) {
    const Vec3 axis = Vec3::normalize(Vec3::cross(from, to));
    const float angle = acosClamped(Vec3::dot(from, to));
    return fromAxisAngle(axis, angle);
}

Quaternion Quaternion::fromEuler(const Vec3& angles) {
    float sp, cp, sy, cy, sr, cr;
    lane::sinCos(angles.x * 0.5f, &sp, &cp);
    lane::sinCos(angles.y * 0.5f, &sy, &cy);
    lane::sinCos(angles.z * 0.5f, &sr, &cr);
    // q = yaw * pitch * roll, each product term formed left to right and the two halves
    // added last.
    const float ax = sp * cy * cr;
    const float ay = cp * sy * cr;
    const float az = cp * cy * sr;
    const float aw = cp * cy * cr;
    const float bx = cp * sy;
    const float by = -sp * cy;
    const float bz = -sp * sy;
    const float bw = sp * sy;
    return {bx * sr + ax, by * sr + ay, bz * cr + az, bw * sr + aw};
}

// Example: z = w = 0.7071, a quarter turn about Z, gives zz = wz = 1 and row 0 = (0, 1, 0).
Matrix Quaternion::toMatrix(const Quaternion& q) {
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    const float xx = q.x * x2;
    const float yy = q.y * y2;
    const float zz = q.z * z2;
    const float xy = q.x * y2;
    const float xz = q.x * z2;
    const float yz = q.y * z2;
    const float wx = q.w * x2;
    const float wy = q.w * y2;
    const float wz = q.w * z2;
    return {{(1.0f - yy) - zz, xy + wz, xz - wy, 0.0f},
            {xy - wz, (1.0f - xx) - zz, yz + wx, 0.0f},
            {xz + wy, yz - wx, (1.0f - xx) - yy, 0.0f},
            {0.0f, 0.0f, 0.0f, 1.0f}};
}

Quaternion Quaternion::fromMatrix(const Matrix& m) {
    const float r00 = m.r0.x, r01 = m.r0.y, r02 = m.r0.z;
    const float r10 = m.r1.x, r11 = m.r1.y, r12 = m.r1.z;
    const float r20 = m.r2.x, r21 = m.r2.y, r22 = m.r2.z;

    // Four times the squares and products of the components; the row of the largest square
    // is the best-conditioned multiple of the quaternion.
    const float xx4 = ((r00 + 1.0f) - r22) - r11;
    const float yy4 = ((1.0f - r00) - r22) + r11;
    const float zz4 = ((1.0f - r00) + r22) - r11;
    const float ww4 = ((r00 + 1.0f) + r22) + r11;
    const float xy4 = r01 + r10;
    const float xz4 = r02 + r20;
    const float yz4 = r12 + r21;
    const float xw4 = -(r21 - r12);
    const float yw4 = r20 - r02;
    const float zw4 = -(r10 - r01);

    // The tests pick a row whose own square is large, so the length divided by below stays well
    // above zero for a rotation matrix. The identity takes the last branch with t = (0, 0, 0, 4),
    // which becomes (0, 0, 0, 1). Scale in m would upset the sums with 1, so it must be removed
    // first.
    Quaternion t;
    if (r22 <= 0.0f) {
        // x^2 + y^2 >= z^2 + w^2
        if (r11 - r00 <= 0.0f) {
            t = {xx4, xy4, xz4, xw4};
        } else {
            t = {xy4, yy4, yz4, yw4};
        }
    } else {
        if (r11 + r00 <= 0.0f) {
            t = {xz4, yz4, zz4, zw4};
        } else {
            t = {xw4, yw4, zw4, ww4};
        }
    }
    const float len = std::sqrt(dot4(t, t));
    return {t.x / len, t.y / len, t.z / len, t.w / len};
}

Quaternion Quaternion::slerp(const Quaternion& q0, const Quaternion& q1, float t) {
    constexpr float kOneMinusEpsilon = 1.0f - 0.00001f;

    float cosOmega = dot4(q0, q1);
    // q and -q are the same rotation; flipping q1's weight when the dot is negative takes the
    // shorter way round.
    const float sign = cosOmega < 0.0f ? -1.0f : 1.0f;
    cosOmega = cosOmega * sign;

    float s0 = 1.0f + -t;
    float s1 = 0.0f + t;
    // Nearly equal inputs keep the linear weights, since sinOmega would approach zero as a
    // divisor. At cosOmega = 0 and t = 0.5 both weights are sin(pi/4) / 1, about 0.707. t is not
    // clamped.
    if (cosOmega < kOneMinusEpsilon) {
        const float sinOmega = std::sqrt(1.0f - cosOmega * cosOmega);
        const float omega = lane::atan2(sinOmega, cosOmega);
        s0 = lane::sin(s0 * omega) / sinOmega;
        s1 = lane::sin(s1 * omega) / sinOmega;
    }
    s1 = s1 * sign;
    return {q0.x * s0 + s1 * q1.x, q0.y * s0 + s1 * q1.y, q0.z * s0 + s1 * q1.z, q0.w * s0 + s1 * q1.w};
}

}  // namespace Vx
