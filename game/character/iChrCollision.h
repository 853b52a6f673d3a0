#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "collision/cCollisionCapsule.h"
#include "collision/cCollisionSphere.h"
#include "math/Vector.h"
#include "math/cAttachment.h"

class iChrLife;
class iChrCollision;
class tCharacter;

// A ray with a thickness, for aiming at volumes: the origin, a unit direction, how far it
// reaches and its own radius.
struct CHR_RAY_T {
    Vx::Vec3 mOrigin;
    Vx::Vec3 mDirection{0.0f, 0.0f, 1.0f};
    float mReach = 0.0f;
    float mRadius = 0.0f;
};

// The best volume a cone test found so far: its point nearest the ray, the angle between the
// ray and the direction to that point, the volume and its character. A search over many
// characters passes one record through all of them; the angle starts at pi.
struct CHR_CONE_HIT_T {
    Vx::Vec3 mPoint;
    float mAngle = 3.14159265f;
    const iChrCollision* mpVolume = nullptr;
    tCharacter* mpCharacter = nullptr;
};

// A named volume of a character, a sphere or a capsule bound to its joints. The hit list's
// volumes take hits for the life they belong to; the body list's keep characters apart.
class iChrCollision {
public:
    // mFlags bits; the script commands own the bits above these.
    static constexpr uint32_t FLAG_DISABLED = 1u << 0;
    // Projected onto the collision plane unless the character asks for it itself.
    static constexpr uint32_t FLAG_PROJECT = 1u << 1;
    // A body push against this volume keeps its vertical part.
    static constexpr uint32_t FLAG_PUSH_VERTICAL = 1u << 2;
    // A body push against this volume starts at the contact point, not its character.
    static constexpr uint32_t FLAG_PUSH_FROM_CONTACT = 1u << 3;
    // A body push against this volume runs along the contact normal.
    static constexpr uint32_t FLAG_PUSH_ALONG_NORMAL = 1u << 4;

    iChrCollision() = default;
    iChrCollision(const iChrCollision&) = default;
    iChrCollision& operator=(const iChrCollision&) = delete;
    virtual ~iChrCollision() = default;

    // The world position (the first point of the shape) and the projected position.
    virtual void update();
    virtual Vx::iCollision& getShape() = 0;
    virtual const Vx::iCollision& getShape() const = 0;
    // The shape's projection switch.
    virtual void setProjection(uint8_t on) { getShape().mbProjectToPlane = on != 0; }
    // The volume's point nearest to the ray, from the projected position; NaN when there is
    // none (a ray without a direction, a position that is not a number).
    virtual Vx::Vec3 nearestPoint(const CHR_RAY_T& ray) const = 0;
    // The radius of the sphere about the volume's position that holds the whole volume: the
    // sphere's radius, a capsule's segment length plus its radius.
    virtual float getBoundingRadius() const = 0;
    // A volume of the same kind, name, id, flags, life, attachments and radius.
    virtual std::unique_ptr<iChrCollision> clone() const = 0;

    // Takes part in tests: not disabled by its flags and its shape enabled.
    bool isEnabled() const { return (mFlags & FLAG_DISABLED) == 0 && getShape().mbEnabled; }
    // The shape's live position (for a capsule its end).
    Vx::Vec3 getPosition() const { return getShape().getPosition(); }

    std::string mName;
    uint32_t mId = 0;
    uint32_t mFlags = 0;
    // The life a hit on the volume lands on; null: the character's main life.
    iChrLife* mpLife = nullptr;
    // Refreshed by update.
    Vx::Vec3 mWorldPosition;
    Vx::Vec3 mProjectedPosition;

protected:
    // The point of a sphere (centre, radius) nearest to the ray, moved in by the ray's
    // radius; NaN without a direction or a centre.
    static Vx::Vec3 nearestSpherePoint(const Vx::Vec3& centre, float radius, const CHR_RAY_T& ray);
    Vx::Vec3 projectPoint(const Vx::Vec3& p) const;
};

class cChrCollisionSphere : public iChrCollision {
public:
    cChrCollisionSphere(const Vx::cAttachment& attachment, float radius) {
        mShape.mAttachment = attachment;
        mShape.mRadius = radius;
        mShape.mbEnabled = mShape.mbActive = true;
    }
    Vx::iCollision& getShape() override { return mShape; }
    const Vx::iCollision& getShape() const override { return mShape; }
    Vx::Vec3 nearestPoint(const CHR_RAY_T& ray) const override;
    float getBoundingRadius() const override { return mShape.mRadius; }
    std::unique_ptr<iChrCollision> clone() const override { return std::make_unique<cChrCollisionSphere>(*this); }

    Vx::cCollisionSphere mShape;
};

class cChrCollisionCapsule : public iChrCollision {
public:
    cChrCollisionCapsule(const Vx::cAttachment& a, const Vx::cAttachment& b, float radius) {
        mShape.mAttachment = a;
        mShape.mAttachment2 = b;
        mShape.mRadius = radius;
        mShape.mbEnabled = mShape.mbActive = true;
    }
    Vx::iCollision& getShape() override { return mShape; }
    const Vx::iCollision& getShape() const override { return mShape; }
    // Of the two ends, the one whose direction from the ray's origin is nearer the ray's.
    Vx::Vec3 nearestPoint(const CHR_RAY_T& ray) const override;
    float getBoundingRadius() const override {
        return Vx::Vec3::length(mShape.mAttachment2.getPosition() - mShape.mAttachment.getPosition()) +
               mShape.mRadius;
    }
    std::unique_ptr<iChrCollision> clone() const override { return std::make_unique<cChrCollisionCapsule>(*this); }

    Vx::cCollisionCapsule mShape;
};

// A body volume: shots that are beams stop at it when it has no record or its record
// carries FLAG_CLIPS_SHOTS.
struct CHR_FIELD_VOLUME_T {
    static constexpr uint32_t FLAG_CLIPS_SHOTS = 0x2;

    std::unique_ptr<iChrCollision> mpVolume;
    bool mbHasRecord = false;
    uint32_t mRecordFlags = 0;
};
