#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "collision/cCollisionCapsule.h"
#include "collision/cCollisionSphere.h"
#include "math/Vector.h"
#include "math/cAttachment.h"

class iChrLife;

// A named volume of a character, a sphere or a capsule bound to its joints: hurt volumes take
// hits for the life they belong to, field volumes meet the stage.
class iChrCollision {
public:
    // mFlags bits.
    static constexpr uint32_t FLAG_DISABLED = 0x1;

    virtual ~iChrCollision() = default;
    virtual Vx::iCollision& getShape() = 0;
    virtual const Vx::iCollision& getShape() const = 0;
    // The radius of the sphere about the volume's position that holds the whole volume.
    virtual float getBoundingRadius() const = 0;

    bool isEnabled() const { return (mFlags & FLAG_DISABLED) == 0 && getShape().mbEnabled; }
    Vx::Vec3 getPosition() const { return getShape().getPosition(); }

    std::string mName;
    uint32_t mId = 0;
    uint32_t mFlags = 0;
    // The life a hit on the volume lands on; null: the character's main life.
    iChrLife* mpLife = nullptr;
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
    float getBoundingRadius() const override { return mShape.mRadius; }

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
    // The capsule's position is one of its ends.
    float getBoundingRadius() const override {
        return Vx::Vec3::length(mShape.mAttachment2.getPosition() - mShape.mAttachment.getPosition()) +
               mShape.mRadius;
    }

    Vx::cCollisionCapsule mShape;
};

// A field volume: shots that are beams stop at it when it has no record or its record
// carries FLAG_CLIPS_SHOTS.
struct CHR_FIELD_VOLUME_T {
    static constexpr uint32_t FLAG_CLIPS_SHOTS = 0x2;

    std::unique_ptr<iChrCollision> mpVolume;
    bool mbHasRecord = false;
    uint32_t mRecordFlags = 0;
};
