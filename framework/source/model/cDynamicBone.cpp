#include "model/cDynamicBone.h"

#include <algorithm>
#include <cmath>

#include "device/Model.h"
#include "math/Quaternion.h"
#include "model/JointMath.h"
#include "system/sLogger.h"

namespace Vx {

namespace jm = joint_math;

namespace {

// Positions in a joint's twelve local values.
constexpr int kScale = 1;
constexpr int kRotation = 4;
constexpr int kTranslation = 8;

float dynamicWeight(const Zarnik::JOINT_INSTANCE_T& joint) {
    return joint.dynamicWeight ? *joint.dynamicWeight : 0.0f;
}

bool hasNan(const Vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

// Scale, stiffness and range of one swing component: below the minimum gives the minimum,
// anything else at most the maximum (so a minimum above its maximum still has a meaning).
float limitSwing(float swing, float stiffness, float minimum, float maximum) {
    const float s = (1.0f - stiffness) * swing;
    return s < minimum ? minimum : std::min(maximum, s);
}

}  // namespace

void cDynamicBone::setup(const Zarnik::JOINT_INSTANCE_T& child, int32_t parentBone) {
    mParent = parentBone;
    mRestOffset = child.local ? Vec3(child.local[kTranslation], child.local[kTranslation + 1],
                                     child.local[kTranslation + 2])
                              : Vec3(0.0f, 0.0f, 0.0f);
    mRestLength = mRestOffset.length();
    if (!(mRestLength > 0.0f) || !std::isfinite(mRestLength)) {
        // No direction to swing about: keep the default one so the pose stays finite. The
        // tip then sits at the joint's origin.
        VX_WARNING(
            "cDynamicBone::setup: the child joint sits at the joint's origin; the bone keeps the rest "
            "direction (1, 0, 0)");
        mRestDirection = Vec3(1.0f, 0.0f, 0.0f);
        mRest = Matrix::identity;
        mRestInverse = Matrix::identity;
        return;
    }
    mRestDirection = mRestOffset / mRestLength;
    if (mRestDirection.x >= 0.0f) {
        const Quaternion q = jm::shortestArc(Vec3(1.0f, 0.0f, 0.0f), mRestDirection);
        mRest = Quaternion::toMatrix(q);
        mRestInverse = Quaternion::toMatrix(jm::conjugate(q));
    } else {
        // A point reflection after the arc from -x: the frame is left-handed, and its y and z
        // swings are measured in it.
        const Quaternion q = jm::shortestArc(Vec3(-1.0f, 0.0f, 0.0f), mRestDirection);
        Matrix reflect;
        reflect.r0.x = reflect.r1.y = reflect.r2.z = -1.0f;
        mRest = reflect * Quaternion::toMatrix(q);
        mRestInverse = Quaternion::toMatrix(jm::conjugate(q)) * reflect;
    }
}

Vec3 cDynamicBone::getRestPosition(const Zarnik::JOINT_INSTANCE_T& joint, const Matrix& world) const {
    return jm::transformPoint(jm::transformPoint(mRestOffset, joint.world), world);
}

void cDynamicBone::reset(const Zarnik::JOINT_INSTANCE_T& joint, const Matrix& world) {
    mTip = getRestPosition(joint, world);
    mPrevTip = mTip;
    mVelocity = Vec3(0.0f, 0.0f, 0.0f);
}

bool cDynamicBone::integrate(const Zarnik::JOINT_INSTANCE_T& joint, const DYNAMIC_BONE_PARAM_T& param,
                             const Vec3& force, const Matrix& world) {
    mPrevTip = mTip;
    if (dynamicWeight(joint) >= 1.0f) {
        mTip = getRestPosition(joint, world);
        mVelocity = mTip - mPrevTip;
        return false;
    }
    if (hasNan(force)) {
        mVelocity = mVelocity * (1.0f - param.mDrag);
    } else {
        mVelocity = mVelocity + (force - mVelocity) * param.mDrag;
    }
    mVelocity.y -= param.mGravity;
    mTip = mTip + mVelocity;
    return true;
}

void cDynamicBone::constrain(Zarnik::JOINT_INSTANCE_T& joint, cDynamicBone* parentBone,
                             const DYNAMIC_BONE_PARAM_T& param, const Zarnik::JOINT_INSTANCE_T* parentJoint,
                             const Matrix& world, const Matrix& inverseWorld) {
    if (!joint.local) return;  // a fixed joint has no pose to turn
    const Vec3 incoming = mTip;

    // The tip's direction in the rest frame.
    const Vec3 local = jm::transformPoint(jm::transformPoint(mTip, inverseWorld), joint.inverse);
    const Vec3 n = Vec3::normalize(local);
    const Vec3 m = Vec3::transformNormal(n, mRestInverse);

    // Swing about the rest direction as a tangent-plane angle vector; a tip straight behind
    // has no defined swing and counts as none.
    float u = 0.0f;
    float v = 0.0f;
    const float r = std::sqrt(m.y * m.y + m.z * m.z);
    if (r > 0.0f) {
        // The angle from the rest direction; atan2 rather than acos(x), which loses the small
        // angles of a bone near rest to rounding and makes a resting chain jitter.
        const float theta = std::atan2(r, m.x);
        u = m.y * theta / r;
        v = m.z * theta / r;
    }
    // The limits act on each component by itself: a rectangle, not a cone.
    const float swingY = limitSwing(u, param.mStiffnessY, param.mMinY, param.mMaxY);
    const float swingZ = limitSwing(v, param.mStiffnessZ, param.mMinZ, param.mMaxZ);
    const float a = std::sqrt(swingY * swingY + swingZ * swingZ);
    Vec3 clamped(1.0f, 0.0f, 0.0f);
    if (a > 0.0f) {
        const float k = std::sin(a) / a;
        clamped = Vec3(std::cos(a), swingY * k, swingZ * k);
    }
    const Vec3 direction = Vec3::transformNormal(clamped, mRest);

    mTip = jm::transformPoint(jm::transformPoint(direction * mRestLength, joint.world), world);
    mVelocity = mTip - mPrevTip;

    // The swing first, then the animated rotation; blended back toward the animation by the
    // dynamic weight. The local pose in the value buffer keeps the animation's rotation.
    const float* values = joint.local;
    const Quaternion animated(values[kRotation], values[kRotation + 1], values[kRotation + 2],
                              values[kRotation + 3]);
    Quaternion q = jm::multiply(animated, jm::shortestArc(mRestDirection, direction));
    const float weight = dynamicWeight(joint);
    if (weight > 0.0f) q = Quaternion::slerp(q, animated, weight);

    Matrix model = Quaternion::toMatrix(q);
    const float scale[3] = {values[kScale], values[kScale + 1], values[kScale + 2]};
    Vec4* rows[3] = {&model.r0, &model.r1, &model.r2};
    for (int i = 0; i < 3; ++i) *rows[i] = *rows[i] * scale[i];
    model.r3 = Vec4(values[kTranslation], values[kTranslation + 1], values[kTranslation + 2], 1.0f);
    if (parentJoint) model = model * jm::toMatrix(parentJoint->world);
    joint.world = jm::fromMatrix(model);
    joint.inverse = jm::fromMatrix(inverseMatrix(model));

    if (parentBone) parentBone->mVelocity = parentBone->mVelocity + (incoming - mTip) * param.mReaction;
}

}  // namespace Vx
