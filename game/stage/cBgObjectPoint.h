#pragma once
#include <memory>

#include "stage/iBgObject.h"

// A marker point of a stage (type 4): no extent and no drawing of its own; a ray passing
// within 25 units finds it, and it may carry an event object without a volume.
class cBgObjectPoint : public iBgObject {
public:
    static constexpr float kRayRadius = 25.0f;

    cBgObjectPoint() { mKind = KIND_POINT; }
    ~cBgObjectPoint() override = default;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectPoint(*this));
    }
    uint8_t getType() const override { return KIND_POINT; }
    Vx::Vec3 getHalfExtents() const override { return {100.0f, 100.0f, 100.0f}; }
    void drawDebug() override;
    bool castRay(const Vx::Vec3& origin, const Vx::Vec3& direction, float length,
                 Vx::cResourceCollisionGrid::RAY_RESULT_T& result) override;
    bool castRayQuery(const Vx::Vec3& origin, const Vx::Vec3& direction, float length, uint8_t flags,
                      Vx::cResourceCollisionGrid::RAY_RESULT_T& result) override;
    void draw(uint8_t layer) override { (void)layer; }
    bool isCulled() override;
    std::unique_ptr<cEventObject> createEventVolume() override;

    float mPlaneDistances[6] = {};

protected:
    cBgObjectPoint(const cBgObjectPoint& other) = default;
};
