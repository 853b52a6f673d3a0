#pragma once
#include <type_traits>

#include "math/Vector.h"

namespace Vx {

struct Matrix;

// Rotation quaternion: (x, y, z) = axis sin(angle / 2), w = cos(angle / 2).
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xIn, float yIn, float zIn, float wIn) : x(xIn), y(yIn), z(zIn), w(wIn) {}

    // The axis is normalised first.
    static Quaternion fromAxisAngle(const Vec3& axis, float angle);

    // The rotation turning direction from onto direction to. Parallel inputs have no axis,
    // which leaves (0, 0, 0, cos(angle / 2)): the identity for equal directions and nearly
    // zero for opposite ones.
    static Quaternion fromArc(const Vec3& from, const Vec3& to);

    // From (pitch, yaw, roll) radians, applied roll, then pitch, then yaw.
    static Quaternion fromEuler(const Vec3& angles);

    // Rotation rows for row vectors; row 3 = (0, 0, 0, 1). No normalisation.
    static Matrix toMatrix(const Quaternion& q);

    // From the upper 3 x 3 of m, divided by its length.
    static Quaternion fromMatrix(const Matrix& m);

    // Spherical interpolation along the shorter arc; linear weights when the two are
    // within 0.99999 of each other.
    static Quaternion slerp(const Quaternion& q0, const Quaternion& q1, float t);

    constexpr bool operator==(const Quaternion& o) const {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }
};

static_assert(sizeof(Quaternion) == 16);
static_assert(std::is_trivially_copyable_v<Quaternion> && std::is_standard_layout_v<Quaternion>);

}  // namespace Vx
