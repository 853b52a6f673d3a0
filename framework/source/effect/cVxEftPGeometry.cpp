/*
 * Chooses where an emitter's new particles start and which way they go, for a point, line, circle,
 * sphere, capsule or cone. create picks the class by type; its generate reads the shape's fields
 * from the element's record, builds an offset from the instance's origin and hands that offset to
 * getParticleWay for the direction. The circle and the cone keep an angle between calls, so with a
 * fixed step the result depends on how often generate has run. The drawDebug methods outline the
 * same shapes at the matrix's translation.
 */
#include "effect/cVxEftPGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effect/cEftGroup.h"
#include "effect/tEftParticle.h"
#include "graphics/iPrim.h"
#include "graphics/sPrim.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// Also the least distance from the origin for random radii and for points along a line, since
// several direction rules normalise the position and a zero vector has no direction.
constexpr float kEpsilon = 0.00001f;
constexpr uint8_t kDebugSegments = 16;

// The row is used at its own length, so a scaled matrix scales the offsets built from it.
Vec3 axis(const Vec4& row) {
    return {row.x, row.y, row.z};
}

// x X + y Y + z Z in the matrix's axes.
Vec3 inAxes(const Matrix& m, float x, float y, float z) {
    // The translation is left out: the result is an offset, not a place in the world.
    return axis(m.r0) * x + axis(m.r1) * y + axis(m.r2) * z;
}

void debugLine(sPrim& prims, const Vec3& a, const Vec3& b, Color color) {
    prims.addPrimLine(cPrimLine(a, b, color, color));
}

// The circle's normal by its mAxis (taken as 0 above 5), in the matrix's axes.
Vec3 circleNormal(uint8_t plane, const Matrix& m) {
    // Planes 0 and 2, 1 and 4, and 3 and 5 share a normal, as each pair differs only in which axis
    // takes the sine. Keep this in step with the switch in cVxEftPGeometryCircle::generate.
    switch (plane <= 5 ? plane : 0) {
    case 1:
    case 4:
        return axis(m.r1);
    case 3:
    case 5:
        return axis(m.r0);
    default:
        return axis(m.r2);
    }
}

}  // namespace

// The caller owns the returned object and must expect null for an unknown type.
cVxEftPGeometry* cVxEftPGeometry::create(uint8_t type, tEftParticle* element) {
    switch (type) {
    case TYPE_POINT:
        return new cVxEftPGeometryPoint(element);
    case TYPE_LINE:
        return new cVxEftPGeometryLine(element);
    case TYPE_CIRCLE:
        return new cVxEftPGeometryCircle(element);
    case TYPE_SPHERE:
        return new cVxEftPGeometrySphere(element);
    case TYPE_CAPSULE:
        return new cVxEftPGeometryCapsule(element);
    case TYPE_CONE:
        return new cVxEftPGeometryCone(element);
    default:
        return nullptr;
    }
}

uint8_t cVxEftPGeometry::getWay() const {
    // The rule is the upper half of the byte: 0x72 gives 7.
    return static_cast<uint8_t>(mpElement->getParticleParam()->mEmitter.mGeomWay >> 4);
}

bool cVxEftPGeometry::onRim() const {
    return (mpElement->getParticleParam()->mFlag & EFT_PARTICLE_F_RIM) != 0;
}

float cVxEftPGeometry::groupScale() const {
    const cEftGroup* group = mpElement->getGroup();
    return group ? group->mHeader.mScale : 1.0f;
}

template <class T>
T cVxEftPGeometry::fields() const {
    // mGeometry is raw bytes shared by the shapes. The check stops a shape struct from reading
    // past them, and the copy avoids alignment and aliasing trouble that a pointer cast could
    // bring.
    static_assert(sizeof(T) <= sizeof(EFT_PARTICLE_T::EMITTER_T::mGeometry));
    T out;
    std::memcpy(&out, mpElement->getParticleParam()->mEmitter.mGeometry, sizeof(T));
    return out;
}

Vec3 cVxEftPGeometry::getParticleWay(const Vec3& p, const Matrix& m) const {
    const Vec3 z = axis(m.r2);
    const uint8_t way = getWay();
    switch (way) {
    case 0:
        return axis(m.r0);
    case 1:
        return axis(m.r1);
    case 2:
        return z;
    case 3:
        return randomDirection();
    case 4:
        return Vec3::normalize(p * -1.0f);
    case 5:
        // Toward the plane through the origin across Z: a position below it goes along Z, one
        // above or on it goes against Z. Way 8 is the exact opposite.
        return Vec3::dot(Vec3::normalize(p), z) < 0.0f ? z : z * -1.0f;
    case 6:
    case 9: {
        // The nearest point on the Z axis. Dividing by the squared length allows for an axis that
        // is not of unit length: z (0, 0, 2) and p (3, 0, 4) give 8 / 4 = 2, so the point is (0,
        // 0, 4) and the way to the axis (-3, 0, 0).
        const Vec3 nearest = z * (Vec3::dot(p, z) / std::max(Vec3::dot(z, z), kEpsilon));
        const Vec3 toAxis = nearest - p;
        // A position on the axis has no way to or from it: Z.
        if (Vec3::lengthSq(toAxis) < kEpsilon) return z;
        const Vec3 n = Vec3::normalize(toAxis);
        return way == 6 ? n : n * -1.0f;
    }
    case 7:
        return Vec3::normalize(p);
    case 8:
        return Vec3::dot(Vec3::normalize(p), z) < 0.0f ? z * -1.0f : z;
    default:
        VX_WARNING("cVxEftPGeometry::getParticleWay: 方向タイプが不正 %d", static_cast<int>(way));
        return {1.0f, 0.0f, 0.0f};
    }
}

// ---- point

Vec3 cVxEftPGeometryPoint::getParticleWay(const Vec3& p, const Matrix& m) const {
    const uint8_t way = getWay();
    if (way == 4) {
        VX_WARNING("cVxEftPGeometryPoint::getParticleWay: 点エミッターで内側は使えない");
        return axis(m.r2);
    }
    if (way == 7) {
        VX_WARNING("cVxEftPGeometryPoint::getParticleWay: 点エミッターで外側は使えない");
        return axis(m.r2);
    }
    // The position is the origin here, so ways 6 and 9 find it on the axis and also return Z.
    return cVxEftPGeometry::getParticleWay(p, m);
}

void cVxEftPGeometryPoint::generate(Vec3& position, Vec3& direction, const Matrix& matrix) {
    // Set before the direction, which is worked out from it; the other shapes keep the same order.
    position = Vec3();
    direction = getParticleWay(position, matrix);
}

void cVxEftPGeometryPoint::drawDebug(Color color, const Matrix& matrix) const {
    if (sPrim* prims = sPrim::get()) {
        prims->addPrimCircle(cPrimCircle(matrix.getTranslation(), 15.0f, color, kDebugSegments), 0, 0);
    }
}

// ---- line

float cVxEftPGeometryLine::getSize() const {
    return groupScale() * fields<EFT_GEOM_LINE_T>().mHalfLength;
}

void cVxEftPGeometryLine::generate(Vec3& position, Vec3& direction, const Matrix& matrix) {
    const float s = getSize();
    // The record holds half the length, so the line runs from -s to s along Z. The rim flag puts
    // the particle at the +Z end.
    float t = onRim() ? s : randomFloat(-s, s);
    if (std::fabs(t) < kEpsilon) t = kEpsilon;
    position = axis(matrix.r2) * t;
    direction = getParticleWay(position, matrix);
}

void cVxEftPGeometryLine::drawDebug(Color color, const Matrix& matrix) const {
    sPrim* prims = sPrim::get();
    if (!prims) return;
    const Vec3 along = axis(matrix.r2) * getSize();
    debugLine(*prims, matrix.getTranslation() - along, matrix.getTranslation() + along, color);
}

// ---- circle

float cVxEftPGeometryCircle::getSize() const {
    return groupScale() * fields<EFT_GEOM_CIRCLE_T>().mRadius;
}

void cVxEftPGeometryCircle::generate(Vec3& position, Vec3& direction, const Matrix& matrix) {
    const EFT_GEOM_CIRCLE_T c = fields<EFT_GEOM_CIRCLE_T>();
    float a;
    if (c.mbRandDeg != 0) {
        // Ordering the limits lets a record hold them either way round.
        a = randomFloat(static_cast<float>(std::min(c.mDegMin, c.mDegMax)),
                        static_cast<float>(std::max(c.mDegMin, c.mDegMax)));
    } else {
        // Each call goes on from the last angle: with mDegAdd 30, 60 is followed by 90 and 120.
        // There is no wrap at 360, as sine and cosine repeat.
        a = mAngle + c.mDegAdd;
    }
    mAngle = a;
    // Only the sine side is scaled, so mOval 1 is a true circle and 0.5 halves the width along
    // that one axis.
    const float S = std::sin(a * kDegToRad) * c.mOval;
    const float C = std::cos(a * kDegToRad);
    // Axes above 5 are taken as 0.
    const uint8_t plane = c.mAxis <= 5 ? c.mAxis : 0;
    Vec3 local;
    Vec3 normal;
    // The plane also sets where angle 0 lies: plane 0 starts on Y and plane 2 on X.
    switch (plane) {
    case 1:
        local = {S, 0.0f, C};
        normal = axis(matrix.r1);
        break;
    case 2:
        local = {C, S, 0.0f};
        normal = axis(matrix.r2);
        break;
    case 3:
        local = {0.0f, S, C};
        normal = axis(matrix.r0);
        break;
    case 4:
        local = {C, 0.0f, S};
        normal = axis(matrix.r1);
        break;
    case 5:
        local = {0.0f, C, S};
        normal = axis(matrix.r0);
        break;
    default:
        local = {S, C, 0.0f};
        normal = axis(matrix.r2);
        break;
    }
    const float s = getSize();
    const float r = onRim() ? s : randomFloat(kEpsilon, s);
    position = inAxes(matrix, local.x, local.y, local.z) * r;
    // Spreads the circle into a cylinder centred on its plane: height 4 at group scale 2 gives
    // offsets from -4 to 4. A height below kEpsilon leaves it flat.
    if (c.mHeight >= kEpsilon) {
        const float h = c.mHeight * groupScale();
        position = position + normal * randomFloat(-h * 0.5f, h * 0.5f);
    }
    direction = getParticleWay(position, matrix);
}

void cVxEftPGeometryCircle::drawDebug(Color color, const Matrix& matrix) const {
    sPrim* prims = sPrim::get();
    if (!prims) return;
    const EFT_GEOM_CIRCLE_T c = fields<EFT_GEOM_CIRCLE_T>();
    const Vec3 normal = circleNormal(c.mAxis, matrix);
    // The primitives take the difference from a round shape, so mOval 1 passes 0, as the cone's
    // round outline does.
    const float ellipse = c.mOval - 1.0f;
    if (c.mHeight >= kEpsilon) {
        prims->addPrimCylinder(cPrimCylinder(matrix.getTranslation(), normal, getSize(), c.mHeight * groupScale(),
                                             ellipse, color, kDebugSegments));
    } else {
        prims->addPrimCircleDirection(
            cPrimCircleDirection(matrix.getTranslation(), normal, getSize(), ellipse, color, kDebugSegments, false));
    }
}

// ---- sphere

float cVxEftPGeometrySphere::getSize() const {
    return groupScale() * fields<EFT_GEOM_SPHERE_T>().mRadius;
}

void cVxEftPGeometrySphere::generate(Vec3& position, Vec3& direction, const Matrix& matrix) {
    const float s = getSize();
    const float r = onRim() ? s : randomFloat(kEpsilon, s);
    // In world axes: a sphere looks the same whichever way the instance turns.
    position = randomDirection() * r;
    direction = getParticleWay(position, matrix);
}

void cVxEftPGeometrySphere::drawDebug(Color color, const Matrix& matrix) const {
    if (sPrim* prims = sPrim::get()) {
        prims->addPrimCircle(cPrimCircle(matrix.getTranslation(), getSize(), color, kDebugSegments), 0, 0);
    }
}

// ---- capsule

float cVxEftPGeometryCapsule::getSize() const {
    return groupScale() * fields<EFT_GEOM_CAPSULE_T>().mRadius;
}

void cVxEftPGeometryCapsule::generate(Vec3& position, Vec3& direction, const Matrix& matrix) {
    // mRadius is the half length along Z here, and mWidth is the distance from the axis.
    const float s = getSize();
    const float w = fields<EFT_GEOM_CAPSULE_T>().mWidth * groupScale();
    const float d = onRim() ? w : randomFloat(kEpsilon, w);
    // The length takes in the rounded ends: s 3 and w 1 give -4 to 4. The distance d does not
    // shrink toward the ends, so the positions fill a cylinder.
    float t = randomFloat(-(s + w), s + w);
    if (std::fabs(t) < kEpsilon) t = kEpsilon;
    const float b = randomFloat(0.0f, kTwoPi);
    position = inAxes(matrix, d * std::cos(b), d * std::sin(b), t);
    direction = getParticleWay(position, matrix);
}

void cVxEftPGeometryCapsule::drawDebug(Color color, const Matrix& matrix) const {
    sPrim* prims = sPrim::get();
    if (!prims) return;
    const Vec3 along = axis(matrix.r2) * getSize();
    const float w = fields<EFT_GEOM_CAPSULE_T>().mWidth * groupScale();
    prims->addPrimCapsule(cPrimCapsule(matrix.getTranslation() - along, matrix.getTranslation() + along, w, color), 0);
}

// ---- cone

void cVxEftPGeometryCone::generate(Vec3& position, Vec3& direction, const Matrix& matrix) {
    const EFT_GEOM_CONE_T c = fields<EFT_GEOM_CONE_T>();
    float turn;
    float opening;
    if (c.mbRandDeg != 0) {
        turn = randomFloat(static_cast<float>(std::min(c.mRotMin, c.mRotMax)),
                           static_cast<float>(std::max(c.mRotMin, c.mRotMax)));
        opening = randomFloat(static_cast<float>(std::min(c.mDegMin, c.mDegMax)),
                              static_cast<float>(std::max(c.mDegMin, c.mDegMax)));
    } else {
        // Only the turn advances from call to call; the opening stays at mDegMax in this mode.
        turn = mAngle + c.mRotAdd;
        mAngle = turn;
        opening = static_cast<float>(c.mDegMax);
    }
    const float phi = turn * kDegToRad;
    const float theta = opening * kDegToRad;
    // With unit axes this point lies at distance 1 from the tip. Opening 0 gives Z, and opening 90
    // with turn 0 gives -Y. The group's scale has no part in it.
    position = inAxes(matrix, std::sin(phi) * std::sin(theta), -std::cos(phi) * std::sin(theta), std::cos(theta));
    direction = getParticleWay(position, matrix);
}

void cVxEftPGeometryCone::drawDebug(Color color, const Matrix& matrix) const {
    sPrim* prims = sPrim::get();
    if (!prims) return;
    const float theta = static_cast<float>(fields<EFT_GEOM_CONE_T>().mDegMax) * kDegToRad;
    const Vec3 origin = matrix.getTranslation();
    for (int quarter = 0; quarter < 4; ++quarter) {
        const float phi = static_cast<float>(quarter) * 90.0f * kDegToRad;
        const Vec3 end = inAxes(matrix, std::sin(phi) * std::sin(theta), -std::cos(phi) * std::sin(theta), std::cos(theta));
        debugLine(*prims, origin, origin + end * 200.0f, color);
    }
    // Closes the four edge lines with a circle at their ends: for 30 degrees it lies about 173
    // along Z with radius 100. fabs keeps the radius positive where the sine is negative.
    const Vec3 centre = origin + axis(matrix.r2) * (200.0f * std::cos(theta));
    prims->addPrimCircleDirection(cPrimCircleDirection(centre, axis(matrix.r2), 200.0f * std::fabs(std::sin(theta)),
                                                       0.0f, color, kDebugSegments, false));
}

}  // namespace Vx
