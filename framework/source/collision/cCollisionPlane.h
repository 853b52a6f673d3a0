#pragma once
#include "collision/iCollision.h"
#include "math/Vector.h"

namespace Vx {

// A plane through its attachment's position, optionally bounded to a rectangle. The
// distance term, corners and edges are captured when the plane is set, so planes are set
// right before they are tested.
class cCollisionPlane : public iCollision {
public:
    cCollisionPlane() : iCollision(TYPE_PLANE) {}

    // Copies the attachment, normalises the normal and captures the plane where the
    // attachment is now. A half size of (0, 0) leaves the plane unbounded. Makes the plane
    // enabled and active.
    void setPlane(const cAttachment& attachment, const Vec2& halfSize, const Vec3& normal);
    const Vec3& getNormal() const { return mNormal; }
    void getEdges(Vec3 corners[4], Vec3 edges[4]) const;
    bool isBounded() const { return mHalfSize.x * mHalfSize.x + mHalfSize.y * mHalfSize.y >= 1e-5f; }
    // Whether a point of the plane lies in its rectangle (edges included); always true for an
    // unbounded plane.
    bool isInside(const Vec3& q) const;

    uint8_t getType() const override { return TYPE_PLANE; }
    bool testObb(const iCollision& other, HIT_T* hit) const override;
    bool testCapsule(const iCollision& other, HIT_T* hit) const override;
    bool testSphere(const iCollision& other, HIT_T* hit) const override;
    Vec3 getPosition() const override;
    float getBoundingRadius() const override;
    void draw(const Color& color, uint8_t primFlags, uint32_t cameraMask) const override;

    Vec2 mHalfSize;
    Vec3 mNormal;
    // -n . (the position when set).
    float mDistance = 0.0f;
    Vec3 mCorners[4];
    Vec3 mEdges[4];
};

}  // namespace Vx
