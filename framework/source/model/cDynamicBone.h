#pragma once
#include <cstdint>

#include "math/Matrix.h"
#include "math/Vector.h"

namespace Zarnik {
struct JOINT_INSTANCE_T;
}

namespace Vx {

// A joint's dynamic-bone parameters as the model file stores them (52 bytes). Angles are
// radians; velocities are world units per step.
struct DYNAMIC_BONE_PARAM_T {
    int32_t mKind = 0;  // 0: not simulated
    float mGravity = 0.0f;
    // Share of the way the velocity moves toward the force (or toward rest without one) per step.
    float mDrag = 0.0f;
    float mStiffnessZ = 0.0f;
    float mStiffnessY = 0.0f;
    float mMinZ = 0.0f;
    float mMaxZ = 0.0f;
    float mMinY = 0.0f;
    float mMaxY = 0.0f;
    // Share of this bone's correction added to its parent bone's velocity.
    float mReaction = 0.0f;
    float mCollisionRadius = 0.0f;
    float mWindInfluence = 0.0f;       // of the bone manager's own wind
    float mModelWindInfluence = 0.0f;  // of the model's wind
};
static_assert(sizeof(DYNAMIC_BONE_PARAM_T) == 52);

// One simulated joint: a tip standing where the joint's first child would be, moved by
// inertia, gravity and wind, held at the bone's length and within its swing limits, and the
// joint turned so that its child follows the tip. Positions and velocities are in world
// space; the simulation counts steps, not time.
class cDynamicBone {
public:
    virtual ~cDynamicBone() = default;

    // Rest offset, length and rest frame from the child joint's present local translation.
    void setup(const Zarnik::JOINT_INSTANCE_T& child, int32_t parentBone);
    // Tip and previous tip at the rest position, no velocity.
    void reset(const Zarnik::JOINT_INSTANCE_T& joint, const Matrix& world);
    // Moves the tip by one step. False when the animation holds the joint (its dynamic weight
    // is 1 or more): the tip then follows the rest position and the caller skips the
    // collision and constrain. A force with a NaN component means no force.
    bool integrate(const Zarnik::JOINT_INSTANCE_T& joint, const DYNAMIC_BONE_PARAM_T& param,
                   const Vec3& force, const Matrix& world);
    // Holds the tip at the bone's length within the stiffness and swing limits, turns the joint
    // toward it (its model matrices are rewritten, its local pose is not) and passes the
    // reaction share of the correction to the parent bone.
    void constrain(Zarnik::JOINT_INSTANCE_T& joint, cDynamicBone* parentBone,
                   const DYNAMIC_BONE_PARAM_T& param, const Zarnik::JOINT_INSTANCE_T* parentJoint,
                   const Matrix& world, const Matrix& inverseWorld);

    // The rest offset through the joint's model matrix and the world matrix.
    Vec3 getRestPosition(const Zarnik::JOINT_INSTANCE_T& joint, const Matrix& world) const;

    int32_t mParent = -1;
    Vec3 mRestOffset{1.0f, 0.0f, 0.0f};
    Vec3 mRestDirection{1.0f, 0.0f, 0.0f};
    float mRestLength = 1.0f;
    // Turns (1, 0, 0) onto the rest direction (upper 3 x 3 used); the inverse undoes it.
    Matrix mRest;
    Matrix mRestInverse;
    Vec3 mTip{0.0f, 0.0f, 0.0f};
    Vec3 mPrevTip{0.0f, 0.0f, 0.0f};
    Vec3 mVelocity{0.0f, 0.0f, 0.0f};
};

}  // namespace Vx
