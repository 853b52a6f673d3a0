/*
 * Turns one joint of a model toward a target and shifts the scroll of an eye material by the angle
 * that is left. update finds the eye point from the joint's current matrix, lets updateTarget move
 * the smoothed target and the fade, then writes the turn into the joint's local rotation and
 * recomputes its matrices before the eyes are placed. The caller must have computed the joint's
 * matrices for this frame, because both the eye point and the forward axis are read from them. The
 * fade scales the head and the eyes alike, so both return together when the target goes.
 */
#include "model/cLookat.h"

#include <algorithm>
#include <cmath>

#include "math/ScalarMath.h"
#include "model/JointMath.h"
#include "model/cModel.h"

namespace Vx {

namespace jm = joint_math;

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr float kFadeFrames = 15.0f;
constexpr float kSmoothRate = 0.2f;
constexpr int kRotation = 4;

// The scroll phase for an eye angle: the range's ends at +-scale, centred past the limit.
float eyePhase(float angle, float limit, float scale, float minimum, float maximum) {
    // Written as a negated comparison so that a NaN angle also gives 0.
    if (!(std::fabs(angle) < limit)) return 0.0f;
    // With a range of -1 to 1 and a scale of 1.5707964, an angle of 0.7853982 gives (0.5 + 1) *
    // 0.5 * 2 - 1 = 0.5. Angles beyond the scale but within the limit stay at the range's end.
    return (std::clamp(angle / scale, -1.0f, 1.0f) + 1.0f) * 0.5f * (maximum - minimum) + minimum;
}

}  // namespace

cLookat::cLookat(cModel* model, uint16_t joint) : mpModel(model), mJoint(joint) {}

void cLookat::update(float dt) {
    if (!mbEnable) return;
    if (mJoint >= mpModel->getJointCount()) return;
    cModel::MATERIAL_SB_T* eyes = nullptr;
    if (mEyeMaterial >= 0 && static_cast<size_t>(mEyeMaterial) < mpModel->mMaterials.size()) {
        eyes = &mpModel->mMaterials[static_cast<size_t>(mEyeMaterial)];
        // Cleared before the target is tested, so the eyes rest at 0 when the look-at does not
        // act. This also drops what the material's own scrolling added on these two axes.
        eyes->mScroll[0] = 0.0f;
        eyes->mScroll[1] = 0.0f;
    }
    Zarnik::JOINT_INSTANCE_T& joint = mpModel->getJoint(mJoint);
    const Vec3 eye = jm::transformPoint(mEyePosition, joint.world);
    // Normalised so that a scaled joint still limits by true angles.
    const Vec3 forward = Vec3::normalize(jm::transformDirection(mForward, joint.world));
    if (!updateTarget(dt, eye)) return;

    if (joint.local && joint.kind != 2) {
        const Quaternion g = calcRotation(eye, forward);
        Quaternion parent;
        if (joint.parent < mJoint)
            parent = Quaternion::fromMatrix(jm::toMatrix(mpModel->getJoint(joint.parent).world));
        float* r = joint.local + kRotation;
        const Quaternion local(r[0], r[1], r[2], r[3]);
        // The model-space turn g expressed in the parent's frame, before the joint's own rotation.
        const Quaternion q =
            jm::multiply(jm::multiply(jm::multiply(jm::conjugate(parent), g), parent), local);
        r[0] = q.x;
        r[1] = q.y;
        r[2] = q.z;
        r[3] = q.w;
    }
    // updateEyes measures from the turned joint, so the matrices must follow the new rotation
    // first. The eyes then cover just the angle the head left over.
    mpModel->computeJointTransform(mJoint);
    if (eyes) updateEyes();
}

bool cLookat::updateTarget(float dt, const Vec3& eye) {
    bool target = !std::isnan(mTarget.x) && !std::isnan(mTarget.y) && !std::isnan(mTarget.z);
    Vec3 local;
    if (target) {
        local = jm::transformPoint(mTarget, inverseMatrix(mpModel->getMatrix()));
        // A target exactly at the eye has no direction and counts as none.
        target = !(local == eye);
    }
    if (target) {
        // While the look-at is faded out the smoothed target jumps straight to the new one;
        // otherwise the head would first sweep over from wherever it last looked. Once visible it
        // covers 0.2 of the remaining distance per frame, and the clamp keeps a dt above 5 from
        // overshooting.
        if (mFade.mCurrent >= kEpsilon && mbSmooth) {
            mSmoothedTarget += (local - mSmoothedTarget) * std::min(std::max(kSmoothRate * dt, 0.0f), 1.0f);
        } else {
            mSmoothedTarget = local;
        }
        // The fade's goal is tested, not its current value, so a fade starts once when the target
        // appears and is not restarted on the frames it runs.
        if (mFade.mEnd <= 1.0f - kEpsilon) {
            if (mbSmooth) {
                mFade.playFromCurrent(iEasing::Normal, kFadeFrames, iEasing::Parabolic, -1.0f, 1.0f, false);
            } else {
                mFade.setValue(1.0f);
            }
        }
    } else if (mFade.mEnd >= kEpsilon) {
        if (mbSmooth) {
            mFade.playFromCurrent(iEasing::Normal, kFadeFrames, iEasing::Parabolic, -1.0f, 0.0f, false);
        } else {
            mFade.setValue(0.0f);
        }
    }
    mFade.update(dt);
    return mFade.mCurrent >= kEpsilon;
}

Vec3 cLookat::clampToCone(const Vec3& axis, const Vec3& direction, float limit) {
    const float c = std::cos(limit);
    // For unit vectors this is the cosine of the angle between them, so a larger value means
    // closer to the axis. With a limit of 60 degrees c is 0.5; a direction at 90 degrees has f = 0
    // and becomes 0.866 of the side plus 0.5 of the axis.
    const float f = Vec3::dot(axis, direction);
    if (f >= c) return direction;
    const Vec3 side = (direction - axis * f) / std::sqrt(std::max(1.0f - f * f, 0.0f));
    // Straight behind there is no side to turn toward; any direction across the axis will do.
    if (!std::isfinite(side.x) || !std::isfinite(side.y) || !std::isfinite(side.z)) {
        // The helper must not be nearly parallel to the axis, or the cross product would have
        // almost no length to normalise.
        const Vec3 helper = std::fabs(axis.x) < 0.9f ? Vec3(1.0f, 0.0f, 0.0f) : Vec3(0.0f, 1.0f, 0.0f);
        const Vec3 across = Vec3::normalize(Vec3::cross(axis, helper));
        return across * std::sqrt(std::max(1.0f - c * c, 0.0f)) + axis * c;
    }
    return side * std::sqrt(std::max(1.0f - c * c, 0.0f)) + axis * c;
}

Quaternion cLookat::calcRotation(const Vec3& eye, const Vec3& forward) const {
    const Vec3 d = mSmoothedTarget - eye;
    const float length = d.length();
    if (!(length >= kEpsilon)) return {};
    float limit = mCone;
    // While a captured pose still weighs in, the cone narrows: at a blend rate of 1 the head stays
    // on its forward axis, at 0.25 a cone of 1.0471976 shrinks to 0.7853982.
    if (const cAnimation* player = mpModel->getAnimation()) limit *= 1.0f - player->getBlendRate();
    const Vec3 direction = clampToCone(forward, d / length, limit);
    const Quaternion full = jm::shortestArc(forward, direction);
    return Quaternion::slerp(Quaternion(), full, mFade.mCurrent * mHeadWeight * mWeight);
}

void cLookat::updateEyes() {
    cModel::MATERIAL_SB_T& eyes = mpModel->mMaterials[static_cast<size_t>(mEyeMaterial)];
    const Zarnik::JOINT_INSTANCE_T& joint = mpModel->getJoint(mJoint);
    const Vec3 d = mSmoothedTarget - jm::transformPoint(mEyePosition, joint.world);
    float u = 0.0f;
    float v = 0.0f;
    if (d.length() >= kEpsilon) {
        const Vec3 o = jm::transformDirection(mForward, joint.world);
        // The difference of two headings can pass half a turn: 3.0 - (-3.0) = 6.0 is the same turn
        // as about -0.28, and the range test needs the short one.
        const float yaw = wrapAngle(std::atan2(d.z, d.x) - std::atan2(o.z, o.x));
        const float pitch = wrapAngle(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) -
                                      std::atan2(o.y, std::sqrt(o.x * o.x + o.z * o.z)));
        const Vec2& lo = mEyeOffsetRange.mMin;
        const Vec2& hi = mEyeOffsetRange.mMax;
        u = eyePhase(yaw, mEyeYawRange, mEyeYawScale, lo.x, hi.x);
        v = eyePhase(pitch, mEyePitchRange, mEyePitchScale, lo.y, hi.y);
    }
    const float k = mFade.mCurrent * mEyeWeight * mWeight;
    // update has set the scroll to 0, so this amounts to u * k.
    eyes.mScroll[0] += (u - eyes.mScroll[0]) * k;
    eyes.mScroll[1] += (v - eyes.mScroll[1]) * k;
}

}  // namespace Vx
