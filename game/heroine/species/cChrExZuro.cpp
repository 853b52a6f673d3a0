/*
 * Flies the Zuro along a half circle and keeps the player's carried object at its position on the
 * way. flyTo and flyBack pick the ends, startArc stores them with an orientation and starts the
 * progress, and each updateA turns the progress into a point through arcPoint. The same progress
 * decides when the Zuro is hidden and when the object's offset and spin go back to zero. Starting
 * a flight does not move the Zuro; the next updateA does.
 */
#include "heroine/species/cChrExZuro.h"

#include <cmath>

#include "character/cChrAccessory.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "math/Matrix.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kEpsilon = 1e-5f;
// The progress's curve.
constexpr uint8_t kProgressCurve = Vx::iEasing::QubicBezier;
constexpr float kProgressParam = 0.8f;

Vx::Vec3 row(const Vx::Vec4& r) {
    return Vx::Vec3(r.x, r.y, r.z);
}
}  // namespace

cChrExZuro::cChrExZuro(tCharacter& owner) : iChrEx(owner) {}

cChrExZuro::~cChrExZuro() = default;

void cChrExZuro::reset() {
    mHideHalfway = 1;
    mStart = Vx::Vec3();
    mEnd = Vx::Vec3();
    mOrient = Vx::Quaternion();
    mProgress.setValue(0.0f);
}

cChrAccessory* cChrExZuro::findCarried() {
    const sCharacter* characters = sCharacter::get();
    tCharacter* player = characters ? characters->getPlayer() : nullptr;
    return player ? player->findAccessory(kAccessorySlot) : nullptr;
}

void cChrExZuro::startArc(const Vx::Vec3& start, const Vx::Vec3& end, float duration) {
    mStart = start;
    mEnd = end;
    // Points from the end to the start, so the frame's Z row leads from the middle to the start,
    // as arcPoint needs at u = 0.
    const Vx::Vec3 d = start - end;
    // Coinciding ends leave no direction: the arc keeps the identity frame.
    mOrient = Vx::Vec3::lengthSq(d) < kEpsilon
                  ? Vx::Quaternion()
                  : Vx::Quaternion::fromMatrix(Vx::Matrix::fromDirection(Vx::AxisZ, Vx::Vec3::normalize(d)));
    mProgress.play(Vx::iEasing::Normal, duration, kProgressCurve, kProgressParam, 0.0f, 1.0f, true);
}

// Turns the frame's Z row about its Y row by u half turns and goes one radius that way from the
// middle. For a start at z = 10 and an end at z = -10 the radius is 10: u = 0.5 lies 10 units to
// the side, and u = 1 is the end.
Vx::Vec3 cChrExZuro::arcPoint(float u) const {
    const Vx::Vec3 middle = (mStart + mEnd) * 0.5f;
    const float radius = Vx::Vec3::distance(mStart, mEnd) * 0.5f;
    const Vx::Matrix frame = Vx::Quaternion::toMatrix(mOrient);
    const Vx::Vec3 axis =
        Vx::Vec3::transformNormal(row(frame.r2), Vx::Matrix::fromAxisAngle(row(frame.r1), u * kPi));
    return middle + axis * radius;
}

void cChrExZuro::updateA() {
    // After the last step position and display flag stay as they were left: hidden after flyTo,
    // shown after flyBack.
    if (!mProgress.isActive()) return;
    mProgress.update(mOwner.getFrameDelta());
    const float u = mProgress.mCurrent;
    mOwner.setPosition(arcPoint(u));

    cChrAccessory* carried = findCarried();
    if (carried) {
        // The carried object's offset puts it where the Zuro is: the position in the frame
        // the accessory hangs in.
        Vx::Matrix frame = carried->mbWorldSpace ? Vx::Matrix() : carried->mAttachment.getMatrix();
        if (carried->mParentMatrix) frame = *carried->mParentMatrix * frame;
        carried->mTranslation.setValue(Vx::Vec3::transform(mOwner.getPosition(), Vx::inverseMatrix(frame)));
    }
    if (mHideHalfway && u > 0.5f)
        mOwner.clearFlag(3, tCharacter::SWITCH_FLAG_DISP);
    else
        mOwner.setFlag(3, tCharacter::SWITCH_FLAG_DISP);

    // On the last step this replaces the offset written above and ends the spin, so the object
    // returns to its own place.
    if (!mProgress.isActive() && carried) {
        carried->mTranslation.setValue(Vx::Vec3());
        carried->mRotation.setValue(Vx::Vec3());
    }
}

void cChrExZuro::flyTo(const Vx::Vec3& target, float duration) {
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    cChrAccessory* carried = findCarried();
    Vx::Vec3 start;
    if (carried && carried->mModel && carried->mbVisible)
        start = carried->computeMatrix().getTranslation();
    else if (player)
        start = player->mCenter;
    startArc(start, target, duration);
    if (carried)
        carried->mRotation.play(Vx::iEasing::Repeat, kOutSpinFrames, Vx::iEasing::Linear, 0.0f, Vx::Vec3(),
                                Vx::Vec3(0.0f, kOutSpin, 0.0f), false);
    mHideHalfway = 1;
}

void cChrExZuro::flyBack(float duration) {
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    // Read once at the call: the arc does not follow a player who moves during the flight.
    const Vx::Vec3 end = player ? player->getJointMatrix("Sword").getTranslation() : Vx::Vec3();
    startArc(mOwner.getPosition(), end, duration);
    // The repeat period is the whole flight, so it makes three turns whatever the duration. In
    // flyTo the period is fixed, and the number of turns grows with the duration.
    if (cChrAccessory* carried = findCarried())
        carried->mRotation.play(Vx::iEasing::Repeat, duration, Vx::iEasing::Linear, 0.0f, Vx::Vec3(),
                                Vx::Vec3(0.0f, kBackSpin, 0.0f), false);
    mHideHalfway = 0;
}

// False before a flight and after its end too, so false alone does not prove that the value was
// passed.
bool cChrExZuro::isBeforeProgress(float progress) const {
    return mProgress.isActive() && mProgress.mCurrent <= progress;
}
