#pragma once
#include <memory>

#include "stage/cBoWater.h"
#include "stage/iBgObject.h"

// A sphere of a stage (type 3), radius 100 x scale.x: an event sphere, a zone marker (a
// pulsing purple disc) or the carrier of a water sphere, which then draws instead of it.
class cBgObjectSphere : public iBgObject {
public:
    static constexpr float kRadius = 100.0f;

    cBgObjectSphere() { mKind = KIND_SPHERE; }
    ~cBgObjectSphere() override = default;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectSphere(*this));
    }
    uint8_t getType() const override { return KIND_SPHERE; }
    // The event sphere's radius and the water follow every change of the transform.
    void updateTransform() override;
    Vx::Vec3 getHalfExtents() const override { return mScale * kRadius; }
    void drawDebug() override;
    bool hitTest(const Vx::Vec3& origin, const Vx::Vec3& direction, float range,
                 float* distance) const override;
    bool castRay(const Vx::Vec3& origin, const Vx::Vec3& direction, float length,
                 Vx::cResourceCollisionGrid::RAY_RESULT_T& result) override;
    bool castRayQuery(const Vx::Vec3& origin, const Vx::Vec3& direction, float length, uint8_t flags,
                      Vx::cResourceCollisionGrid::RAY_RESULT_T& result) override;
    void readJson(const picojson::object& element, const std::vector<std::string>& models,
                  const std::string& file = {}) override;
    void writeJson(std::string& out, const std::vector<std::string>& models) override;
    void draw(uint8_t layer) override;
    bool isCulled() override;
    bool addCollisionShape(const cAttack& attack, EVENT_HIT_T* result) const override;
    std::unique_ptr<cEventObject> createEventVolume() override;

    float getRadius() const { return mScale.x * kRadius; }

    // Whether the ray (unit direction) meets the sphere ahead of its origin: t, when given,
    // receives the near crossing, or the far one for an origin inside the sphere.
    static bool rayTestSphere(const Vx::Vec3& origin, const Vx::Vec3& direction, const Vx::Vec3& centre,
                              float radius, float* t);
    // The ray against a sphere of radius r about the object's position, as the sphere and
    // point kinds answer castRay: the record takes only a nearer hit, with a small triangle
    // about the hit point in the object's x-y plane.
    static bool castRaySphere(iBgObject& object, const Vx::Vec3& origin, const Vx::Vec3& direction, float r,
                              bool inactive, Vx::cResourceCollisionGrid::RAY_RESULT_T& result);
    // Frustum culling of a point with a radius against the current camera's four side
    // planes (not near and far): culled when one distance falls below the limit.
    static bool cullAgainstSides(const iBgObject& object, float radius, float limit, float (&distances)[6]);

    cBoWater mWater{this};
    // The last culling's plane distances.
    float mPlaneDistances[6] = {};

protected:
    cBgObjectSphere(const cBgObjectSphere& other) : iBgObject(other) { mWater.copyFrom(other.mWater); }

private:
    void drawZone();
};
