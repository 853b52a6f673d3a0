/*
 * Puts the laser back on its attachment, advances it with move(1), caps its length and stores the
 * tip; the hit capsules then run from their muzzle offsets along the forward axis for that same
 * mLength.
 */
#include "combat/tShotLaser.h"

#include <algorithm>

#include "collision/sCollision.h"

using Vx::Vec3;

void tShotLaser::moveStep() {
    placeOnAttachment(mAttachment, mAxis, mRoll);
    move(1);
    const auto* data =
        mpElement ? moveBlockOf<cShotDataMoveLaser>(*mpElement, cShotDataBasic::TYPE_LASER) : nullptr;
    // A maximum below 0.00001 sets no cap.
    if (data && data->mLengthMax >= 0.00001f) mLength = std::min(mLength, data->mLengthMax);
    mTip = getPosition() + getForward() * mLength;
}

void tShotLaser::updateSegments() {
    const cShotDataMove* move = mpElement ? mpElement->getMove() : nullptr;
    if (!move) return;
    const Vec3 forward = getForward();
    // Outside 3D both capsule ends are projected to the collision plane; mTip is not.
    const Vx::sCollision* collision = is3D() ? nullptr : Vx::sCollision::get();
    for (SEGMENT_T& segment : mSegments) {
        if (segment.mIndex >= move->Collisions.size()) continue;
        segment.mStart = Vec3::transform(move->Collisions[segment.mIndex].mOffset, mMatrix);
        segment.mEnd = segment.mStart + forward * mLength;
        if (collision) {
            segment.mStart = collision->projectToPlane(segment.mStart);
            segment.mEnd = collision->projectToPlane(segment.mEnd);
        }
    }
}
