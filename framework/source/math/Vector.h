#pragma once
#include <cstdint>
#include <type_traits>

#include "math/ScalarMath.h"

namespace Vx {

struct Matrix;
struct Vec4;

// Selects a frame axis. Stored as one byte; values past NegZ select nothing.
enum AxisCode : uint8_t {
    AxisX = 0,
    AxisY = 1,
    AxisZ = 2,
    AxisTranslation = 3,
    AxisNegX = 4,
    AxisNegY = 5,
    AxisNegZ = 6,
};

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xIn, float yIn) : x(xIn), y(yIn) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
    constexpr Vec2 operator/(float k) const { return {x / k, y / k}; }
    constexpr Vec2& operator+=(const Vec2& o) { return *this = *this + o; }
    constexpr Vec2& operator-=(const Vec2& o) { return *this = *this - o; }
    constexpr Vec2& operator*=(float k) { return *this = *this * k; }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
};
constexpr Vec2 operator*(float k, const Vec2& v) {
    return v * k;
}

// The four-lane register form every three-component operation widens to.
struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float xIn, float yIn, float zIn, float wIn) : x(xIn), y(yIn), z(zIn), w(wIn) {}

    // Moves all 16 bytes.
    constexpr Vec4 load() const { return *this; }

    constexpr Vec4 operator+(const Vec4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vec4 operator-(const Vec4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vec4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vec4 operator*(float k) const { return {x * k, y * k, z * k, w * k}; }
    constexpr Vec4 operator/(float k) const { return {x / k, y / k, z / k, w / k}; }
    constexpr bool operator==(const Vec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};
constexpr Vec4 operator*(float k, const Vec4& v) {
    return v * k;
}

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xIn, float yIn, float zIn) : x(xIn), y(yIn), z(zIn) {}

    constexpr void set(float xIn, float yIn, float zIn) {
        x = xIn;
        y = yIn;
        z = zIn;
    }
    constexpr void copy(const Vec3& src) { *this = src; }
    constexpr Vec3& assign(const Vec3& src) { return *this = src; }
    // Clears the three floats only: the vector may be the last field of a record.
    constexpr void zero() { x = y = z = 0.0f; }

    // Widened to four lanes with w = 0 (a direction), and narrowed back.
    constexpr Vec4 load() const { return {x, y, z, 0.0f}; }
    constexpr void store(const Vec4& v) { set(v.x, v.y, v.z); }

    // Codes X, Y, Z add v to that component, NegX, NegY, NegZ subtract it; others change nothing.
    AxisCode addToAxis(AxisCode code, float v);

    float length() const { return length(*this); }
    float lengthSq() const { return lengthSq(*this); }

    static constexpr Vec3 subtract(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static constexpr Vec3 negate(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
    static constexpr float dot(const Vec3& a, const Vec3& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
    static constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float length(const Vec3& a);
    static constexpr float lengthSq(const Vec3& a) { return dot(a, a); }
    static float distance(const Vec3& a, const Vec3& b) { return length(subtract(a, b)); }
    static constexpr bool isNearlyZero(const Vec3& a) { return lengthSq(a) < kNearlyZero; }
    static constexpr bool equals(const Vec3& a, const Vec3& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }

    // Unit vector; the zero vector stays zero and an infinite squared length gives NaN in
    // every component.
    static Vec3 normalize(const Vec3& a);

    // p as a point (row 3 added, no divide by w) and v as a direction.
    static Vec3 transform(const Vec3& p, const Matrix& m);
    static Vec3 transformNormal(const Vec3& v, const Matrix& m);

    // Unit direction at polarDeg from the up axis (0 X, 1 Y, 2 Z) and azimuthDeg around it;
    // any other up axis gives zero.
    static Vec3 fromAngles(uint8_t upAxis, float polarDeg, float azimuthDeg);

    // Spherical interpolation of two directions, renormalised; b when they are (anti)parallel.
    static Vec3 slerp(const Vec3& a, const Vec3& b, float t);

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return subtract(*this, o); }
    constexpr Vec3 operator-() const { return negate(*this); }
    constexpr Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
    constexpr Vec3 operator/(float k) const { return {x / k, y / k, z / k}; }
    constexpr Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    constexpr Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
    constexpr Vec3& operator*=(float k) { return *this = *this * k; }
    constexpr bool operator==(const Vec3& o) const { return equals(*this, o); }
};
constexpr Vec3 operator*(float k, const Vec3& v) {
    return v * k;
}

static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12 && sizeof(Vec4) == 16);
static_assert(std::is_trivially_copyable_v<Vec2> && std::is_standard_layout_v<Vec2>);
static_assert(std::is_trivially_copyable_v<Vec3> && std::is_standard_layout_v<Vec3>);
static_assert(std::is_trivially_copyable_v<Vec4> && std::is_standard_layout_v<Vec4>);

// (pitch, yaw, 0) in degrees that turn +Z toward dir.
Vec3 toPitchYaw(const Vec3& dir);

// dir x (dir x (p - origin)): for a unit dir, the vector from p to its foot on the line.
// All three components are NaN when p lies on the line.
Vec3 offsetToLine(const Vec3& origin, const Vec3& dir, const Vec3& p);

// Unit vector from eye to target; +Y when the two points (nearly) coincide.
Vec3 getDirection(const Vec3& eye, const Vec3& target);
// A unit direction drawn from the random pool.
Vec3 randomDirection();

// Catmull-Rom point through p1 (t = 0) and p2 (t = 1).
Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t);

// Where the line through p1 and p2 meets the plane (a, b, c, d); NaN in every component
// when the line is parallel to the plane.
Vec3 intersectLinePlane(const Vec4& plane, const Vec3& p1, const Vec3& p2);

}  // namespace Vx
