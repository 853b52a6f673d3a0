#pragma once
#include <cmath>
#include <cstdint>

#include "math/Color.h"
#include "math/Vector.h"
#include "math/cAttachment.h"

namespace Vx {

// Inline forms for the pair tests, which run many times a frame.
namespace collisionMath {
inline float lengthOf(const Vec3& v) {
    return std::sqrt(Vec3::lengthSq(v));
}
inline float distanceOf(const Vec3& a, const Vec3& b) {
    return lengthOf(a - b);
}
}  // namespace collisionMath

// A collision shape. Shapes hold no transform of their own: they are bound through an
// attachment and read their world position from it on every query. Pair tests are double
// dispatched: test() asks the other shape for its kind and runs this shape's test against
// that kind. The base answers every test with false and draws nothing.
class iCollision {
    static constexpr uint8_t kKindUnknown = 0xFF;
    // Copied with the shape, kept by an assignment: a shape assigned through a base
    // reference stays the kind it was made.
    struct KIND_T {
        uint8_t mValue = kKindUnknown;
        KIND_T() = default;
        KIND_T(uint8_t value) : mValue(value) {}
        KIND_T(const KIND_T&) = default;
        KIND_T& operator=(const KIND_T&) { return *this; }
    };

public:
    enum Type : uint8_t { TYPE_SPHERE = 0, TYPE_CAPSULE = 1, TYPE_PLANE = 2, TYPE_OBB = 3 };

    // Opaque red while the shape takes part in tests, opaque blue otherwise.
    static constexpr uint32_t kDebugColorLive = 0xFFFF0000u;
    static constexpr uint32_t kDebugColorIdle = 0xFF0000FFu;

    // Where and how deep two shapes overlap; the caller clears it before a test.
    struct HIT_T {
        // Bit 0: the geometry gave no direction and the normal is (0, 1, 0). Bit 1: a
        // sphere-capsule contact searched from the axis start.
        uint32_t mFlags = 0;
        Vec3 mPosition;
        Vec3 mNormal;
        float mDepth = 0.0f;
        uint64_t mReserved = 0;
    };

    iCollision() = default;
    iCollision(const iCollision&) = default;
    iCollision& operator=(const iCollision&) = default;
    virtual ~iCollision() = default;

    virtual uint8_t getType() const = 0;
    virtual bool testObb(const iCollision& other, HIT_T* hit) const;
    virtual bool testPlane(const iCollision& other, HIT_T* hit) const;
    virtual bool testCapsule(const iCollision& other, HIT_T* hit) const;
    virtual bool testSphere(const iCollision& other, HIT_T* hit) const;
    virtual Vec3 getPosition() const = 0;
    // The two ends of the shape's axis; both are the position for a shape without an axis.
    virtual Vec3 getStartPosition() const;
    virtual Vec3 getEndPosition() const;
    virtual float getBoundingRadius() const;
    // Queues the shape's debug primitive in the colour with the primitive flags and camera
    // mask (0: the current camera).
    virtual void draw(const Color& color, uint8_t primFlags, uint32_t cameraMask) const;
    // draw() in red when the shape is enabled and active, else in blue, with flags 0.
    virtual void drawDebug(uint32_t cameraMask) const;

    // The test against the other shape's kind; an unknown kind gives false. The kind is the
    // one the shape's constructor recorded, so a pair costs one virtual call, not two.
    bool test(const iCollision& other, HIT_T* hit) const {
        const uint8_t kind = other.mKind.mValue != kKindUnknown ? other.mKind.mValue : other.getType();
        switch (kind) {
            case TYPE_SPHERE:
                return testSphere(other, hit);
            case TYPE_CAPSULE:
                return testCapsule(other, hit);
            case TYPE_PLANE:
                return testPlane(other, hit);
            case TYPE_OBB:
                return testObb(other, hit);
            default:
                return false;
        }
    }

    // Has its geometry; set together with active by the shapes' set-up operations.
    bool mbEnabled = false;
    // Switched by the owner (an attack enables its hit volumes only while it is active).
    bool mbActive = false;
    // The positions this shape gives a pair test are first projected onto the collision plane.
    bool mbProjectToPlane = false;

private:
    // In the padding before the user value.
    KIND_T mKind;

public:
    uint32_t mUserValue = 0;
    cAttachment mAttachment;

protected:
    // For the shapes of this folder, which record their getType() here; a shape made
    // without one is asked through getType().
    explicit iCollision(Type kind) : mKind{kind} {}

public:
    // Both enabled and active: what every pair test but plane-box asks of both shapes.
    bool isLive() const { return mbEnabled && mbActive; }
    // p on the collision plane when this shape is flagged for it, else p.
    Vec3 projected(const Vec3& p) const { return mbProjectToPlane ? projectedToPlane(p) : p; }

private:
    Vec3 projectedToPlane(const Vec3& p) const;
};

}  // namespace Vx
