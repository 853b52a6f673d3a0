/*
 * Shifts the camera temporarily towards a character or an event object by blending its position,
 * target and field of view with adjusted ones. A weight sets the strength: fadeIn() raises it,
 * release() lowers it, and apply() uses it and then advances it by the frame delta. apply() also
 * watches the target and starts the release itself once that is lost. The subclasses supply the
 * target, the angle and any values that must be refreshed before each blend.
 */
#include "camera/iCameraTempAdjust.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "camera/tGameCamera.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"

namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
constexpr float kMinWeight = 1e-5f;

const tCharacter* findCharacter(int32_t id) {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->findCharacter(static_cast<uint32_t>(id)) : nullptr;
}

const tCharacter* findPlayer() {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->getPlayer() : nullptr;
}

}  // namespace

std::unique_ptr<iCameraTempAdjust> iCameraTempAdjust::create(uint8_t kind, int32_t id) {
    switch (kind) {
        case KIND_CHARACTER:
            return std::make_unique<cCTAdjust_Character>(id);
        case KIND_EVENT:
            return std::make_unique<cCTAdjust_Event>(id);
        default:
            return nullptr;
    }
}

float iCameraTempAdjust::getAngle() const {
    const tCharacter* player = findPlayer();
    return player ? player->mAngle.y : mAngle;
}

void iCameraTempAdjust::fadeIn(uint16_t frames) {
    mWeight.playFromCurrent(Vx::iEasing::Normal, frames, Vx::iEasing::Parabolic, -1.0f, 1.0f, false);
}

void iCameraTempAdjust::release(uint16_t frames) {
    // A second release is ignored, so it cannot restart or shorten a fade-out already running.
    if (isReleased()) return;
    mFlags |= FLAG_RELEASED;
    if (frames > 0) {
        mWeight.playFromCurrent(Vx::iEasing::Normal, frames, Vx::iEasing::Parabolic, -1.0f, 0.0f, false);
    } else {
        mWeight.setValue(0.0f);
    }
}

void iCameraTempAdjust::enterArea() {
    // A lost target is dropped at once here, whereas apply() fades it out over kLostFrames.
    if (!isReleased() && !isValid()) release(0);
}

void iCameraTempAdjust::copyFrom(const iCameraTempAdjust& other) {
    // The flags and mAngle travel together: FLAG_APPLIED tells apply() that a kept angle has
    // already been taken.
    mFlags = other.mFlags;
    mId = other.mId;
    mFront = other.mFront;
    mUp = other.mUp;
    mFar = other.mFar;
    mFov = other.mFov;
    mWeightScale = other.mWeightScale;
    mWeight = other.mWeight;
    mAngle = other.mAngle;
}

void iCameraTempAdjust::apply(tGameCamera& camera) {
    // A weight near 0 that is still active must go on, because the update at the end is what
    // raises it.
    if (!mWeight.isActive() && mWeight.mCurrent < kMinWeight) return;
    if (!isReleased() && !isValid()) release(kLostFrames);
    prepare();

    // Both points are copied first, so the offsets below are measured from the unadjusted view.
    const Vx::Vec3 eye = camera.mPosition;
    const Vx::Vec3 look = camera.mTarget;
    Vx::Vec3 lookTarget;
    if (mFlags & FLAG_FRONT_ABSOLUTE) {
        lookTarget.x = mFront;
        lookTarget.z = look.z;
    } else {
        // The angle is read again every frame unless FLAG_KEEP_ANGLE is set; even then the first
        // apply reads it once.
        if ((mFlags & (FLAG_APPLIED | FLAG_KEEP_ANGLE)) != (FLAG_APPLIED | FLAG_KEEP_ANGLE))
            mAngle = getAngle();
        const float angle = mAngle * kDegree;
        // The front offset is subtracted along the facing: with mFront 100, angle 0 moves the
        // target by -100 in z, and angle 90 by -100 in x.
        lookTarget.x = look.x - std::sin(angle) * mFront;
        lookTarget.z = look.z - std::cos(angle) * mFront;
    }
    lookTarget.y = (mFlags & FLAG_UP_ABSOLUTE) ? mUp : look.y + mUp;

    Vx::Vec3 eyeTarget;
    // A relative offset moves the eye as far as the target, which keeps the viewing direction; an
    // absolute one lines the eye up with the target on that axis.
    eyeTarget.x = (mFlags & FLAG_FRONT_ABSOLUTE) ? lookTarget.x : eye.x + (lookTarget.x - look.x);
    eyeTarget.y = (mFlags & FLAG_UP_ABSOLUTE) ? lookTarget.y : eye.y + (lookTarget.y - look.y);
    eyeTarget.z = (mFlags & FLAG_FAR_ABSOLUTE) ? mFar : eye.z + mFar;
    const float fovTarget = std::max((mFlags & FLAG_FOV_ABSOLUTE) ? mFov : camera.mFov + mFov, kMinFov);

    // At weight 0.5 and scale 1, a field of view of 40 with a target of 60 becomes 50.
    const float r = mWeight.mCurrent * mWeightScale;
    camera.mPosition += (eyeTarget - eye) * r;
    camera.mTarget += (lookTarget - look) * r;
    camera.mFov += (fovTarget - camera.mFov) * r;

    mWeight.update(camera.getFrameDelta());
    mFlags |= FLAG_APPLIED;
}

const void* cCTAdjust_Character::getTarget() const {
    return findCharacter(mId);
}

bool cCTAdjust_Character::isValid() const {
    if (!getTarget()) return false;
    return mOtherId == 0 || findCharacter(mOtherId) != nullptr;
}

void cCTAdjust_Character::prepare() {
    if (mJoint.empty()) return;
    const tCharacter* target = findCharacter(mId);
    // With the character gone, the last joint position stays in mFront and mUp, so the fade-out
    // continues from there.
    if (!target) return;
    mFlags |= FLAG_FRONT_ABSOLUTE | FLAG_UP_ABSOLUTE;
    const Vx::Vec3 p = Vx::Vec3::transform(mJointOffset, target->getJointMatrix(mJoint.c_str()));
    mFront = p.x;
    mUp = p.y;
    mFar = 0.0f;
}

float cCTAdjust_Character::getAngle() const {
    // The target's own facing comes first, then the player's, and last the angle already held.
    if (const tCharacter* target = findCharacter(mId)) return target->mAngle.y;
    return iCameraTempAdjust::getAngle();
}

const void* cCTAdjust_Event::getTarget() const {
    const sEvent* events = sEvent::get();
    return events ? events->findObject(static_cast<uint32_t>(mId)) : nullptr;
}
