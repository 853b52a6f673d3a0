#pragma once
#include "collision/iCollision.h"

namespace Vx {

// A sphere around its attachment's position.
class cCollisionSphere : public iCollision {
public:
    cCollisionSphere() : iCollision(TYPE_SPHERE) {}

    uint8_t getType() const override { return TYPE_SPHERE; }
    bool testObb(const iCollision& other, HIT_T* hit) const override;
    bool testPlane(const iCollision& other, HIT_T* hit) const override;
    bool testCapsule(const iCollision& other, HIT_T* hit) const override;
    bool testSphere(const iCollision& other, HIT_T* hit) const override;
    Vec3 getPosition() const override;
    float getBoundingRadius() const override { return mRadius; }
    void draw(const Color& color, uint8_t primFlags, uint32_t cameraMask) const override;

    float mRadius = 0.0f;

private:
    // Against a sphere of the capsule's radius on its end; kept out of line so that the
    // common path stays small.
    [[gnu::noinline]] bool testShortCapsule(const class cCollisionCapsule& capsule, HIT_T* hit) const;
};

}  // namespace Vx
