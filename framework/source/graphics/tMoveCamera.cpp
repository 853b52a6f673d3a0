/*
 * Moves a camera by letting easings drive its pose, in one of two ways. Switching to mode Move or
 * Roll seeds the easings from the present pose, and each update then advances them by the scaled
 * frame delta and writes the results back. In mode Move a stopped easing takes up the pose
 * instead, so direct changes hold; in mode Roll the easings overwrite the pose whether they run or
 * not.
 */
#include "graphics/tMoveCamera.h"

#include <cmath>

namespace Vx {

namespace {

// A running easing moves the value; a stopped one takes up the value, so whatever other
// code set directly stays in force.
template <class T>
void follow(cEasing<T>& easing, T& value, float dt) {
    if (easing.isActive()) {
        easing.update(dt);
        value = easing.mCurrent;
    } else {
        easing.setValue(value);
    }
}

}  // namespace

const char* tMoveCamera::getModeName(uint8_t mode) {
    static const char* const kNames[] = {"Fix", "Move", "Roll", "Path", "Other"};
    return mode < 5 ? kNames[mode] : "";
}

tMoveCamera::tMoveCamera(uint8_t id) : tCamera(id) {
    tMoveCamera::reset();
}

void tMoveCamera::reset() {
    tCamera::reset();
    mMode = MODE_MOVE;
    mTimeRate = 1.0f;
    mPositionEasing.setValue(mPosition);
    mTargetEasing.setValue(mTarget);
    mTwistEasing.setValue(mTwist);
    mFovEasing.setValue(mFov);
    mDistanceEasing.setValue(0.0f);
    mYawEasing.setValue(0.0f);
    mPitchEasing.setValue(0.0f);
}

void tMoveCamera::setMoveMode(uint8_t mode) {
    // Setting the present mode again must leave its running easings alone, so nothing is reseeded.
    if (mode == mMode) return;
    mMode = mode;
    if (mode == MODE_MOVE) {
        mPositionEasing.setValue(mPosition);
        mTargetEasing.setValue(mTarget);
    } else if (mode == MODE_ROLL) {
        // The orbit starts where the eye is.
        mPositionEasing.setValue(Vec3{});
        mTargetEasing.setValue(mTarget);
        mDistanceEasing.setValue(Vec3::distance(mPosition, mTarget));
        mYawEasing.setValue(getYaw());
        mPitchEasing.setValue(getPitch());
    }
    // A twist or fov easing that still runs goes on across the switch; a stopped one takes up the
    // present value.
    if (!mFovEasing.isActive()) mFovEasing.setValue(mFov);
    if (!mTwistEasing.isActive()) mTwistEasing.setValue(mTwist);
}

void tMoveCamera::updateMove(bool keepUpdating) {
    (void)keepUpdating;
    if (mMode == MODE_MOVE) {
        const float dt = getStepDelta();
        follow(mPositionEasing, mPosition, dt);
        follow(mTargetEasing, mTarget, dt);
        follow(mTwistEasing, mTwist, dt);
        follow(mFovEasing, mFov, dt);
    } else if (mMode == MODE_ROLL) {
        updateRoll();
    }
}

void tMoveCamera::updateRoll() {
    const float dt = getStepDelta();
    mPositionEasing.update(dt);
    mTargetEasing.update(dt);
    mTwistEasing.update(dt);
    mFovEasing.update(dt);
    mDistanceEasing.update(dt);
    mYawEasing.update(dt);
    mPitchEasing.update(dt);
    mTarget = mTargetEasing.mCurrent;
    const float p = mPitchEasing.mCurrent * kDegToRad;
    const float y = mYawEasing.mCurrent * -kDegToRad;
    // Yaw 0 and pitch 0 give (0, 0, -1), so at distance 500 the eye sits 500 from the target along
    // -z. A pitch of 90 gives (0, -1, 0) instead.
    const Vec3 offset{std::sin(y) * std::cos(p), -std::sin(p), -std::cos(y) * std::cos(p)};
    mPosition = mTarget + mPositionEasing.mCurrent + offset * mDistanceEasing.mCurrent;
    mTwist = mTwistEasing.mCurrent;
    mFov = mFovEasing.mCurrent;
}

bool tMoveCamera::isMoving() const {
    switch (mMode) {
        case MODE_FIX:
            // This mode's update advances no easing, so one left active must not count as
            // movement.
            return false;
        case MODE_MOVE:
            return mPositionEasing.isActive() || mTargetEasing.isActive() || isTwistFovMoving();
        case MODE_ROLL:
            return mPositionEasing.isActive() || mTargetEasing.isActive() || mDistanceEasing.isActive() ||
                   mYawEasing.isActive() || mPitchEasing.isActive() || isTwistFovMoving();
        default:
            return isTwistFovMoving();
    }
}

}  // namespace Vx
