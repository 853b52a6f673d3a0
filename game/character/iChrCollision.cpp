#include "character/iChrCollision.h"

#include <algorithm>

#include "collision/sCollision.h"

namespace {

constexpr float kEpsilon = 1e-5f;

bool hasNan(const Vx::Vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

Vx::Vec3 nanVec() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan, nan};
}

// The angle between the unit direction and the way from the origin to the point.
float angleTo(const Vx::Vec3& origin, const Vx::Vec3& direction, const Vx::Vec3& point) {
    const Vx::Vec3 d = point - origin;
    const Vx::Vec3 unit = Vx::Vec3::lengthSq(d) < kEpsilon * kEpsilon ? Vx::Vec3(0.0f, 1.0f, 0.0f)
                                                                      : Vx::Vec3::normalize(d);
    return std::acos(std::clamp(Vx::Vec3::dot(unit, direction), -1.0f, 1.0f));
}

}  // namespace

void iChrCollision::update() {
    const Vx::iCollision& shape = getShape();
    // The attachment answers its stored point when it has no target.
    mWorldPosition = shape.mAttachment.getPosition();
    mProjectedPosition = projectPoint(mWorldPosition);
}

Vx::Vec3 iChrCollision::projectPoint(const Vx::Vec3& p) const {
    if (!getShape().mbProjectToPlane) return p;
    const Vx::sCollision* collision = Vx::sCollision::get();
    return collision ? collision->projectToPlane(p) : p;
}

Vx::Vec3 iChrCollision::nearestSpherePoint(const Vx::Vec3& centre, float radius, const CHR_RAY_T& ray) {
    if (hasNan(centre) || hasNan(ray.mOrigin) || Vx::Vec3::lengthSq(ray.mDirection) < kEpsilon) return nanVec();
    const Vx::Vec3 direction = Vx::Vec3::normalize(ray.mDirection);
    // The ray's point nearest the centre; the ray starts at its origin.
    const float t = std::max(0.0f, Vx::Vec3::dot(centre - ray.mOrigin, direction));
    const Vx::Vec3 toRay = ray.mOrigin + direction * t - centre;
    const float distance = Vx::Vec3::length(toRay);
    // The ray's own thickness covers the outer shell of the volume.
    const float reach = std::min(distance, std::max(0.0f, radius - ray.mRadius));
    if (distance < kEpsilon) return centre;
    return centre + toRay * (reach / distance);
}

Vx::Vec3 cChrCollisionSphere::nearestPoint(const CHR_RAY_T& ray) const {
    return nearestSpherePoint(mProjectedPosition, mShape.mRadius, ray);
}

Vx::Vec3 cChrCollisionCapsule::nearestPoint(const CHR_RAY_T& ray) const {
    const Vx::Vec3 a = nearestSpherePoint(mProjectedPosition, mShape.mRadius, ray);
    const Vx::Vec3 b = nearestSpherePoint(projectPoint(mShape.mAttachment2.getPosition()), mShape.mRadius, ray);
    if (hasNan(a)) return b;
    if (hasNan(b)) return a;
    const Vx::Vec3 direction = Vx::Vec3::normalize(ray.mDirection);
    return angleTo(ray.mOrigin, direction, b) < angleTo(ray.mOrigin, direction, a) ? b : a;
}
