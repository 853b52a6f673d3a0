#pragma once
#include <cmath>
#include <cstdint>

namespace Zarnik {

// The few matrix and quaternion routines that joints and animations need. The layer sits
// below the framework's maths module, so it keeps its own copy of these formulas (the same
// as the framework's: rows for row vectors, products summed (x + z) + (y + w)).
struct alignas(16) MATRIX44_T {
    float m[4][4];
};
static_assert(sizeof(MATRIX44_T) == 64);

inline constexpr MATRIX44_T kIdentity44 = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

inline MATRIX44_T multiply44(const MATRIX44_T& a, const MATRIX44_T& b) {
    MATRIX44_T r;
    for (int i = 0; i < 4; ++i) {
        const float x = a.m[i][0], y = a.m[i][1], z = a.m[i][2], w = a.m[i][3];
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = (b.m[0][j] * x + b.m[2][j] * z) + (b.m[1][j] * y + b.m[3][j] * w);
        }
    }
    return r;
}

// The rotation rows of quaternion (x, y, z, w) for row vectors (a 90° turn about z takes
// the x axis to the y axis).
inline void quaternionRows(const float* q, float rows[3][3]) {
    const float x2 = q[0] + q[0], y2 = q[1] + q[1], z2 = q[2] + q[2];
    const float xx = q[0] * x2, yy = q[1] * y2, zz = q[2] * z2;
    const float xy = q[0] * y2, xz = q[0] * z2, yz = q[1] * z2;
    const float wx = q[3] * x2, wy = q[3] * y2, wz = q[3] * z2;
    rows[0][0] = (1.0f - yy) - zz;
    rows[0][1] = xy + wz;
    rows[0][2] = xz - wy;
    rows[1][0] = xy - wz;
    rows[1][1] = (1.0f - xx) - zz;
    rows[1][2] = yz + wx;
    rows[2][0] = xz + wy;
    rows[2][1] = yz - wx;
    rows[2][2] = (1.0f - xx) - yy;
}

// Spherical interpolation from q0 toward q1 along the shorter arc; linear weights when the
// two are within 0.99999 of each other.
inline void slerpQuaternion(const float* q0, const float* q1, float t, float* out) {
    float cosOmega = (q0[0] * q1[0] + q0[2] * q1[2]) + (q0[1] * q1[1] + q0[3] * q1[3]);
    const float sign = cosOmega < 0.0f ? -1.0f : 1.0f;
    cosOmega *= sign;
    float s0 = 1.0f - t;
    float s1 = t;
    if (cosOmega < 1.0f - 0.00001f) {
        const float sinOmega = std::sqrt(1.0f - cosOmega * cosOmega);
        const float omega = std::atan2(sinOmega, cosOmega);
        s0 = std::sin(s0 * omega) / sinOmega;
        s1 = std::sin(s1 * omega) / sinOmega;
    }
    s1 *= sign;
    for (int i = 0; i < 4; ++i) out[i] = q0[i] * s0 + s1 * q1[i];
}

}  // namespace Zarnik
