#include "effect/cVxEftPGeometry.h"

#include <algorithm>

#include "effect/tEftParticle.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

Vec3 axis(const Vec4& row) {
    return {row.x, row.y, row.z};
}

}  // namespace

uint8_t cVxEftPGeometry::getWay() const {
    return static_cast<uint8_t>(mpElement->getParticleParam()->mEmitter.mGeomWay >> 4);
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
        return Vec3::dot(Vec3::normalize(p), z) < 0.0f ? z : z * -1.0f;
    case 6:
    case 9: {
        const Vec3 nearest = z * (Vec3::dot(p, z) / std::max(Vec3::dot(z, z), 0.00001f));
        const Vec3 toAxis = nearest - p;
        // A position on the axis has no way to or from it: Z.
        if (Vec3::lengthSq(toAxis) < 0.00001f) return z;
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
    return cVxEftPGeometry::getParticleWay(p, m);
}

void cVxEftPGeometryPoint::generate(Vec3& position, Vec3& direction, const Matrix& matrix) {
    position = Vec3();
    direction = getParticleWay(position, matrix);
}

}  // namespace Vx
