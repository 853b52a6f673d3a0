#pragma once
#include <cstdint>

#include "collision/iCollision.h"

namespace Vx {

// A capsule: a radius around the segment from the first attachment (start) to the second
// (end).
class cCollisionCapsule : public iCollision {
public:
    // GJK stops after this many steps without a decision and reports a miss.
    static constexpr int kGjkIterations = 50;

    cCollisionCapsule() : iCollision(TYPE_CAPSULE) {}

    uint8_t getType() const override { return TYPE_CAPSULE; }
    bool testObb(const iCollision& other, HIT_T* hit) const override;
    bool testPlane(const iCollision& other, HIT_T* hit) const override;
    bool testCapsule(const iCollision& other, HIT_T* hit) const override;
    bool testSphere(const iCollision& other, HIT_T* hit) const override;
    // The end position.
    Vec3 getPosition() const override { return getEndPosition(); }
    Vec3 getStartPosition() const override;
    Vec3 getEndPosition() const override;
    float getBoundingRadius() const override;
    void draw(const Color& color, uint8_t primFlags, uint32_t cameraMask) const override;

    // The capsule's farthest point along d (unprojected ends).
    Vec3 getSupportPoint(const Vec3& d) const;

    cAttachment mAttachment2;
    float mRadius = 0.0f;
};

// One GJK simplex step. points holds count (2 to 4) points, oldest first, the newest last.
// Reduces the simplex to the feature nearest the origin and writes the next search
// direction; when the simplex encloses the origin, count becomes 0 and the direction zero.
void gjkDoSimplex(Vec3 points[4], uint32_t* count, Vec3* direction);

}  // namespace Vx
