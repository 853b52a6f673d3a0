/*
 * Computes the non-inline vector operations: normalising, row-vector transforms, angle and
 * direction conversions, interpolation, and line and segment tests against a plane. The functions
 * keep no state of their own, and only randomDirection reaches outside its arguments, by drawing
 * from the random pool. Degenerate input is reported in the result itself, as NaN, zero, a fixed
 * axis or one of the inputs, so a caller has to know which marker its function uses.
 */
#include "math/Vector.h"
#include "math/SegmentPlane.h"

#include <cstdint>

#include "system/StringUtil.h"
#include "system/cRandomPool.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/Matrix.h"

namespace Vx {

namespace {

// Marks a result that does not exist. NaN compares unequal even to itself, so Vec3::equals cannot
// detect it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();


}  // namespace

AxisCode Vec3::addToAxis(AxisCode code, float v) {
    switch (code) {
        case AxisX:
            x += v;
            break;
        case AxisY:
            y += v;
            break;
        case AxisZ:
            z += v;
            break;
        case AxisNegX:
            x -= v;
            break;
        case AxisNegY:
            y -= v;
            break;
        case AxisNegZ:
            z -= v;
            break;
        // AxisTranslation lands here as well as codes past AxisNegZ; the code is still returned
        // unchanged.
        default:
            break;
    }
    return code;
}

float Vec3::length(const Vec3& a) {
    return std::sqrt(lengthSq(a));
}

Vec3 Vec3::normalize(const Vec3& a) {
    const float lengthSquared = lengthSq(a);
    // An overflowing length cannot be divided out meaningfully: report it as NaN rather
    // than a silent zero.
    if (lengthSquared == kInfinity) return {kNaN, kNaN, kNaN};
    const float len = std::sqrt(lengthSquared);
    // Also taken by tiny vectors whose squares underflow: components near 1e-23 square to zero.
    // NaN input passes both tests and comes out as NaN.
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {a.x / len, a.y / len, a.z / len};
}

Vec3 Vec3::transform(const Vec3& p, const Matrix& m) {
    return {((p.x * m.r0.x + p.y * m.r1.x) + p.z * m.r2.x) + m.r3.x,
            ((p.x * m.r0.y + p.y * m.r1.y) + p.z * m.r2.y) + m.r3.y,
            ((p.x * m.r0.z + p.y * m.r1.z) + p.z * m.r2.z) + m.r3.z};
}

// Leaves out row 3, so translation has no effect. The matrix is applied as it is, not as an
// inverse transpose, so under uneven scaling a surface normal does not stay perpendicular.
Vec3 Vec3::transformNormal(const Vec3& v, const Matrix& m) {
    return {(v.x * m.r0.x + v.y * m.r1.x) + v.z * m.r2.x, (v.x * m.r0.y + v.y * m.r1.y) + v.z * m.r2.y,
            (v.x * m.r0.z + v.y * m.r1.z) + v.z * m.r2.z};
}

Vec3 Vec3::fromAngles(uint8_t upAxis, float polarDeg, float azimuthDeg) {
    const float a = polarDeg * kDegToRad;
    const float b = azimuthDeg * kDegToRad;
    const float sinA = std::sin(a);
    const float cosA = std::cos(a);
    const float sinB = std::sin(b);
    const float cosB = std::cos(b);
    // The three cases are one formula with the axes rotated cyclically. With Y up, polar 90 and
    // azimuth 0 give -X, and azimuth 90 gives +Z.
    switch (upAxis) {
        case 0:
            return {cosA, sinB * sinA, -(cosB * sinA)};
        case 1:
            return {-(cosB * sinA), cosA, sinB * sinA};
        case 2:
            return {sinB * sinA, -(cosB * sinA), cosA};
        default:
            return {0.0f, 0.0f, 0.0f};
    }
}

Vec3 Vec3::slerp(const Vec3& a, const Vec3& b, float t) {
    float d = dot(a, b);
    // Rounding can push the dot of two unit vectors just past 1 or -1, where acos would return
    // NaN.
    if (d < -1.0f) d = -1.0f;
    if (d > 1.0f) d = 1.0f;
    const float theta = std::acos(d);
    const float sinTheta = std::sin(theta);
    // The weights below are divided by sinTheta, so this case must leave first. It returns b for
    // every t, even t = 0.
    if (std::fabs(sinTheta) < kNearlyZero) return b;
    const float wa = std::sin((1.0f - t) * theta);
    const float wb = std::sin(t * theta);
    const Vec3 mixed{(wa * a.x + wb * b.x) / sinTheta, (wa * a.y + wb * b.y) / sinTheta,
                     (wa * a.z + wb * b.z) / sinTheta};
    return normalize(mixed);
}

// Needs no unit input, since atan2 uses only ratios. +Z gives (0, 0), +X gives yaw 90 and +Y gives
// pitch -90, so looking up is negative. Yaw runs from -90 to 270 and is not wrapped.
Vec3 toPitchYaw(const Vec3& dir) {
    const float yaw = std::atan2(-dir.z, dir.x) * kRadToDeg + 90.0f;
    const float pitch = std::atan2(std::sqrt(dir.x * dir.x + dir.z * dir.z), dir.y) * kRadToDeg - 90.0f;
    return {pitch, yaw, 0.0f};
}

Vec3 offsetToLine(const Vec3& origin, const Vec3& dir, const Vec3& p) {
    const Vec3 q = Vec3::cross(dir, Vec3::subtract(p, origin));
    // q's length is the distance from p to the line for a unit dir, so the threshold applies to
    // the squared distance. For origin 0, dir +X and p (5, 3, 0), q is (0, 0, 3) and the result
    // (0, -3, 0).
    if (Vec3::lengthSq(q) < kNearlyZero) return {kNaN, kNaN, kNaN};
    return Vec3::cross(dir, q);
}

Vec3 getDirection(const Vec3& eye, const Vec3& target) {
    const Vec3 d = Vec3::subtract(target, eye);
    if (Vec3::length(d) < kNearlyZero) return {0.0f, 1.0f, 0.0f};
    return Vec3::normalize(d);
}

Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    const float t2 = t * t;
    const float t3 = t * t2;
    // The four weights sum to 1 for any t, so moving all points moves the result equally. At t =
    // 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625.
    const float w0 = (-t3 + 2.0f * t2 - t) * 0.5f;
    const float w1 = (3.0f * t3 - 5.0f * t2 + 2.0f) * 0.5f;
    const float w2 = (-3.0f * t3 + 4.0f * t2 + t) * 0.5f;
    const float w3 = (t3 - t2) * 0.5f;
    // Summed in pairs, (p0 + p1) + (p2 + p3).
    return {(p0.x * w0 + p1.x * w1) + (p2.x * w2 + p3.x * w3),
            (p0.y * w0 + p1.y * w1) + (p2.y * w2 + p3.y * w3),
            (p0.z * w0 + p1.z * w1) + (p2.z * w2 + p3.z * w3)};
}

Vec3 intersectLinePlane(const Vec4& plane, const Vec3& p1, const Vec3& p2) {
    const Vec3 normal{plane.x, plane.y, plane.z};
    // The plane's d cancels in this difference, so only the normal is needed.
    const float denominator = Vec3::dot(normal, p1) - Vec3::dot(normal, p2);
    if (std::fabs(denominator) <= 1.1920929e-7f) return {kNaN, kNaN, kNaN};
    // Not limited to 0..1: for the plane y = 0 with p1 at y = 3 and p2 at y = 1, t is 3 / 2 = 1.5,
    // beyond p2.
    const float t = dot4(plane, Vec4{p1.x, p1.y, p1.z, 1.0f}) / denominator;
    const Vec3 d = Vec3::subtract(p2, p1);
    return {d.x * t + p1.x, d.y * t + p1.y, d.z * t + p1.z};
}

bool intersectSegmentPlane(const Vec4& plane, const Vec3& p1, const Vec3& p2, float& t) {
    const float d1 = dot4(plane, Vec4{p1.x, p1.y, p1.z, 1.0f});
    const float d2 = dot4(plane, Vec4{p2.x, p2.y, p2.z, 1.0f});
    const float denominator = d1 - d2;
    // The same parallel test as the line's, so both agree on which segments cross.
    if (std::fabs(denominator) <= 1.1920929e-7f) return false;
    // Both ends strictly on one side: no crossing (this also refuses NaN distances).
    if (!((d1 <= 0.0f && d2 >= 0.0f) || (d1 >= 0.0f && d2 <= 0.0f))) return false;
    // t is written only on success. Values d1 = 3 and d2 = -1 give 3 / 4 = 0.75.
    t = std::clamp(d1 / denominator, 0.0f, 1.0f);
    return true;
}

// Builds the vector as fromAngles does for up axis 0, with a as the polar angle and b as the
// azimuth. Each call makes two draws, a before b.
Vec3 randomDirection() {
    const uint32_t a = static_cast<uint32_t>(randomInt(INT32_MIN, INT32_MAX));
    const uint32_t b = static_cast<uint32_t>(randomInt(INT32_MIN, INT32_MAX));
    // fastSin takes a phase of 2^32 per turn; a quarter turn ahead gives the cosine.
    const float sinA = fastSin(a);
    // The unsigned sum may wrap past 2^32, which is just the next turn of the phase.
    const float cosA = fastSin(a + 0x3FFFFFFFu);
    const float sinB = fastSin(b);
    const float cosB = fastSin(b + 0x3FFFFFFFu);
    return Vec3{cosA, sinB * sinA, -cosB * sinA};
}

}  // namespace Vx
