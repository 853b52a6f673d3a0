#pragma once
#include <cstdint>
#include <string>

#include <picojson.h>

#include "math/Matrix.h"
#include "math/Vector.h"

class btRigidBody;
class iBgObject;

// A stage object's rigid body, made from its "Physics" block: a box of the object's half
// extents. A body with mass is simulated: after each physics step its pose goes back into the
// object and the object's collision entry follows; sharp turns of the object's motion play an
// impact sound. A body without mass is a static obstacle. Sleeping bodies wake when a wake
// point lies near them.
class cBoPhysics {
public:
    static constexpr float kMinMass = 1e-5f;
    static constexpr float kImpactAngle = 0.17453292f;
    static constexpr float kWakeDistanceSq = 1000000.0f;
    static constexpr float kSoundDistance = 1000.0f;
    static constexpr uint16_t kSoundHard = 918;
    static constexpr uint16_t kSoundSoftA = 919;
    static constexpr uint16_t kSoundSoftB = 920;
    static constexpr float kHardSpeed = 10.0f;
    static constexpr int32_t kGroupDynamic = 2;
    static constexpr int32_t kGroupStatic = 1;
    static constexpr int32_t kMaskCharacters = 4;

    explicit cBoPhysics(iBgObject* owner) : mpOwner(owner) {}
    // The settings of the other; no body, no id, no run-time values.
    cBoPhysics(const cBoPhysics& other, iBgObject* owner);
    cBoPhysics& operator=(const cBoPhysics&) = delete;
    // Hands the body to the physics manager's removal queue.
    virtual ~cBoPhysics();

    void readJson(const picojson::object& object);
    // The whole "Physics" block at depth; only keys that differ from their defaults.
    void writeJson(std::string& out, uint8_t depth) const;

    // Makes the body (once): into the world now on the current stage, else queued.
    btRigidBody* createRigidBody();
    // Every frame: the owner's velocity, impacts and their sound, and waking.
    void update();
    // After each physics step: the body's pose into the owner, then its collision entry.
    void onPhysicsStep();
    static void onPhysicsStepCallback(void* component);

    // The length of the body's linear velocity; 0 without a body.
    float getLinearSpeed() const;
    bool hasMass() const { return mMass >= kMinMass; }
    int32_t getGroup() const { return hasMass() ? kGroupDynamic : kGroupStatic; }
    int32_t getMask() const;
    // The rotation the object's world matrix uses for its angles (degrees), without scale.
    static Vx::Matrix rotationOf(const Vx::Vec3& degrees, bool xyz);
    // The angles (degrees) whose rotation is the basis, in the same order; the basis rows may
    // carry a scale, which is taken out first.
    static Vx::Vec3 anglesOf(const Vx::Matrix& rotation, bool xyz);
    // Whether the turn from u to v (both at least unit speed) counts as an impact.
    static bool isImpact(const Vx::Vec3& u, const Vx::Vec3& v);

    iBgObject* mpOwner;
    float mRestitution = 0.0f;
    float mFriction = 0.5f;
    float mMass = 0.0f;
    Vx::Vec3 mBoxScale{1.0f, 1.0f, 1.0f};
    float mGravity = -980.0f;
    float mDampingLinear = 0.0f;
    float mDampingAngle = 0.0f;
    uint8_t mEnableAxis = 7;
    bool mbHitCharacter = true;
    btRigidBody* mpBody = nullptr;
    uint32_t mBodyId = 0;
    Vx::Vec3 mPrevPosition;
    Vx::Vec3 mVelocity;
    bool mbImpact = false;
    bool mbHasPrevious = false;

private:
    bool usesXyzOrder() const;
};
