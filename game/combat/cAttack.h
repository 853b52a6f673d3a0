#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "collision/cCollisionCapsule.h"
#include "collision/cCollisionObb.h"
#include "collision/cCollisionSphere.h"
#include "combat/cAttackData.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cAttachment.h"

class cChrLifeGroup;
class iChrLife;
class tCharacter;

// One live attack of one owner (a character's blow, a shot's body, an event hazard): a
// parameter block, the hit volumes that follow the owner, the delay and life timers, and
// which targets it has hit and when.
class cAttack {
public:
    enum : uint8_t { OWNER_CHARACTER = 1, OWNER_SHOT = 2, OWNER_EVENT = 3 };
    enum : uint8_t { STATE_IDLE = 0, STATE_WAIT = 1, STATE_ACTIVE = 2, STATE_END = 3 };
    static constexpr uint32_t FLAG_ACTIVE = 0x1;       // volumes active
    static constexpr uint32_t FLAG_NO_ACTIVATE = 0x2;  // the delay's end leaves the volumes idle
    static constexpr uint32_t FLAG_OWN_DATA = 0x10;    // the own copy is the current block
    // Life values below 0: run out, endless, reset.
    static constexpr float kLifeEnded = -0.1f;
    static constexpr float kLifeEndless = -0.2f;
    static constexpr float kLifeReset = -1.0f;

    // A hit volume: a shape and its world position as of the last refresh.
    class iCollision {
    public:
        virtual ~iCollision() = default;
        virtual void refresh() { mPosition = getCollision().getPosition(); }
        virtual Vx::iCollision& getCollision() = 0;
        virtual const Vx::iCollision& getCollision() const = 0;

        Vx::Vec3 mPosition;
    };

    template <class SHAPE>
    class cCollision;

    struct HIT_RECORD_T {
        const void* mTarget = nullptr;
        uint16_t mCount = 0;
        float mTime = 0.0f;  // since the last hit
    };

    cAttack(uint8_t ownerKind, uint32_t ownerId);
    virtual ~cAttack();
    cAttack(const cAttack&) = delete;
    cAttack& operator=(const cAttack&) = delete;

    void reset();
    // A null block leaves the attack idle. elapsed is how much of the move has passed
    // already; it shortens the delay.
    void start(const cAttackData* data, uint16_t ownerValue, float elapsed);

    void addCollision(iCollision* collision);
    void addCollisionSphere(const Vx::cAttachment& attachment, float radius);
    void addCollisionCapsule(const Vx::cAttachment& a, const Vx::cAttachment& b, float radius);
    // A capsule from where the attachment was at the last refresh to where it is now.
    void addCollisionSweep(const Vx::cAttachment& attachment, float radius);
    void deleteCollisions();
    void refreshCollisions();
    void update(float elapsed);

    // The attack's own editable copy of its block, made at the first call after a start.
    cAttackData* getOwResource();
    uint32_t hasAttributeFlag(uint32_t mask) const;
    bool canHit(const void* target) const;
    // The first volume that touches the target fills hit. Hit3D attacks test unprojected.
    bool testCollision(const Vx::iCollision& target, Vx::iCollision::HIT_T* hit) const;
    void registerHit(const void* target);
    // The life of the target's group this attack hits best, or null: the group must pass the
    // hit limits; the target's enabled hurt volumes near the sphere (centre, radius) are
    // tested, and among the lives they touch the smallest priority byte wins, then the
    // greatest summed depth. Contact: the mean contact point (PosObject: the deepest volume's
    // position); direction: the normalised sum of the contact normals, (1, 0, 0) when it
    // vanishes.
    iChrLife* testHurtGroup(const Vx::Vec3& centre, float radius, const tCharacter& target,
                            const cChrLifeGroup& group, Vx::Vec3& contact, Vx::Vec3& direction) const;
    // The unit direction of a hit on the target position, turned at random about the
    // current camera's view when the block asks for it.
    Vx::Vec3 getHitDirection(const Vx::Matrix& attacker, const Vx::Vec3& target) const;
    // The level against shots and crash objects.
    uint8_t getAttackLevel() const;

    const cAttackData* getCurrentData() const {
        return (mFlags & FLAG_OWN_DATA) && mpOwnData ? mpOwnData.get() : mpData;
    }
    const cAttackData* getData() const { return mpData; }
    // Switches the block the attack refers to without restarting it (an event attack picks
    // its block per target).
    void setCurrentData(const cAttackData* data) { mpData = data; }
    uint8_t getOwnerKind() const { return mOwnerKind; }
    uint32_t getOwnerId() const { return mOwnerId; }
    // Hands the attack to another owner (a struck object's hazard becomes its striker's).
    void setOwner(uint8_t kind, uint32_t id) {
        mOwnerKind = kind;
        mOwnerId = id;
    }
    uint8_t getState() const { return mState; }
    uint32_t getSerial() const { return mSerial; }
    uint32_t getFlags() const { return mFlags; }
    void setFlags(uint32_t flags) { mFlags = flags; }
    float getDelay() const { return mDelay; }
    float getLife() const { return mLife; }
    float getActiveTime() const { return mActiveTime; }
    float getTimeAfterEnd() const { return mTimeAfterEnd; }
    uint16_t getTotalHits() const { return mTotalHits; }
    uint16_t getOwnerValue() const { return mOwnerValue; }
    const std::vector<HIT_RECORD_T>& getHitRecords() const { return mHits; }
    const std::vector<std::unique_ptr<iCollision>>& getCollisions() const { return mCollisions; }

private:
    uint8_t mOwnerKind;
    uint32_t mOwnerId;
    const cAttackData* mpData = nullptr;
    std::unique_ptr<cAttackData> mpOwnData;
    std::vector<HIT_RECORD_T> mHits;
    std::vector<std::unique_ptr<iCollision>> mCollisions;
    uint8_t mState = STATE_IDLE;
    uint32_t mSerial = 0;
    uint32_t mFlags = 0;
    float mDelay = 0.0f;
    float mLife = kLifeReset;
    float mActiveTime = 0.0f;
    float mTimeAfterEnd = 0.0f;
    uint16_t mTotalHits = 0;
    uint16_t mOwnerValue = 0xFFFF;

    static std::atomic<uint32_t> sSerial;
};

template <>
class cAttack::cCollision<Vx::cCollisionSphere> : public cAttack::iCollision {
public:
    cCollision(const Vx::cAttachment& attachment, float radius) {
        mShape.mAttachment = attachment;
        mShape.mRadius = radius;
        mShape.mbEnabled = mShape.mbActive = true;
    }
    Vx::iCollision& getCollision() override { return mShape; }
    const Vx::iCollision& getCollision() const override { return mShape; }

    Vx::cCollisionSphere mShape;
};

template <>
class cAttack::cCollision<Vx::cCollisionCapsule> : public cAttack::iCollision {
public:
    // End A on a, end B on b. Swept: end A is a free point that each refresh moves to end
    // B, so between refreshes the capsule covers the path end B took; it starts at end B.
    cCollision(const Vx::cAttachment& a, const Vx::cAttachment& b, float radius, bool swept)
        : mbSwept(swept) {
        mShape.mAttachment = swept ? Vx::cAttachment(b.getPosition()) : a;
        mShape.mAttachment2 = b;
        mShape.mRadius = radius;
        mShape.mbEnabled = mShape.mbActive = true;
    }
    void refresh() override {
        if (mbSwept) mShape.mAttachment = Vx::cAttachment(mShape.mAttachment2.getPosition());
        iCollision::refresh();
    }
    Vx::iCollision& getCollision() override { return mShape; }
    const Vx::iCollision& getCollision() const override { return mShape; }
    bool isSwept() const { return mbSwept; }

    Vx::cCollisionCapsule mShape;

private:
    bool mbSwept;
};

// Built by its owner, which sets the box (Vx::cCollisionObb::setBox) before adding it.
template <>
class cAttack::cCollision<Vx::cCollisionObb> : public cAttack::iCollision {
public:
    cCollision() = default;
    Vx::iCollision& getCollision() override { return mShape; }
    const Vx::iCollision& getCollision() const override { return mShape; }

    Vx::cCollisionObb mShape;
};

// The name of the attack or shot resource element the block belongs to (an attack's own copy
// keeps its element); null for a block of neither.
const char* attack_getResourceName(const cAttackData* data);
