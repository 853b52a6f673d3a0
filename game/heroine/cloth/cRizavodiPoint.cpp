/*
 * Places one anchor each frame and derives a lagging tail from the body's earlier directions, as
 * seen from the owner's origin.
 */
#include "heroine/cloth/cRizavodiPoint.h"

#include "heroine/cloth/tRizavodi.h"

using Vx::Vec3;

cRizavodiPoint::cRizavodiPoint(tRizavodi& ribbon, const RIZAVODI_ANCHOR_T& anchor)
    : mRibbon(&ribbon),
      mAttachment(anchor.mAttachment),
      mDirection(anchor.mDirection),
      mStream(anchor.mStream),
      mFollowRate(anchor.mFollowRate) {}

void cRizavodiPoint::reset() {
    mPosition = mAttachment.getPosition();
    mTail = mPosition;
    for (Vec3& point : mTrail) point = mPosition;
    mSway = Vec3();
}

void cRizavodiPoint::update() {
    const Vx::Matrix& m = mRibbon->getMatrix();
    mPosition = mAttachment.getPosition();
    mWorldDirection = Vec3::transformNormal(mDirection, m);
    // A rigid anchor skips the smoothing and leaves the trail untouched.
    if (mFollowRate <= 0.0f) {
        mTail = mPosition;
        return;
    }
    const Vec3 origin(m.r3.x, m.r3.y, m.r3.z);
    const Vec3 body = Vec3::normalize(mPosition - origin);
    mBodyDirection = body;
    // Measured once and not cleared by reset; the tail keeps using this distance.
    if (mBodyDistance < 1e-5f) {
        mBodySmooth = body;
        mBodyDistance = Vec3::length(mPosition - origin);
    }
    // Read before the shift below, so this entry dates from four updates ago.
    const Vec3 trailing = Vec3::normalize(mTrail[3] - origin);
    const Vec3 s = Vec3::slerp(body, trailing, mFollowRate);
    // Covers a tenth of the way to the blended direction; a higher follow rate leans that blend
    // towards the old trail.
    mBodySmooth += (s - mBodySmooth) * 0.1f;
    mTail = origin + mBodySmooth * mBodyDistance;

    const float k = mRibbon->mWindStrength * mRibbon->mWindScale;
    const Vec3 forward(m.r2.x, m.r2.y, m.r2.z);
    mSway += (forward * k - mSway) * mRibbon->mWindRate;
    // Shifted from the oldest end, so each entry takes its neighbour's value before that is
    // overwritten.
    mTrail[3] = mTrail[2] + mSway;
    mTrail[2] = mTrail[1] + mSway;
    mTrail[1] = mTrail[0] + mSway;
    mTrail[0] = mPosition + mSway;
}
