#pragma once
#include "collision/iCollision.h"

namespace Vx {

// An oriented box. Its axes are the rows of the attachment's world matrix as they are (a
// scaled matrix scales the box); its centre is the attachment's position plus the centre
// offset, added in world axes.
class cCollisionObb : public iCollision {
public:
    cCollisionObb() : iCollision(TYPE_OBB) {}

    // The box between corners a and b of the attachment's frame; makes the box enabled and
    // active.
    void setBox(const cAttachment& attachment, const Vec3& a, const Vec3& b);
    Vec3 getCenter() const;
    // Exact: through the inverse of the box's frame; otherwise by projections on the rows.
    bool containsPoint(const Vec3& point, bool exact) const;
    Vec3 getClosestPoint(const Vec3& point) const;
    Vec3 getSupportPoint(const Vec3& d) const;

    uint8_t getType() const override { return TYPE_OBB; }
    bool testPlane(const iCollision& other, HIT_T* hit) const override;
    bool testCapsule(const iCollision& other, HIT_T* hit) const override;
    bool testSphere(const iCollision& other, HIT_T* hit) const override;
    Vec3 getPosition() const override;
    float getBoundingRadius() const override;
    void draw(const Color& color, uint8_t primFlags, uint32_t cameraMask) const override;

    Vec3 mHalfExtents;
    Vec3 mCenterOffset;
};

}  // namespace Vx
