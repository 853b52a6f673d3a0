/*
 * Drives the tip directly from a joint: each update builds a rotation about the axis, lays the tip
 * along its up row at the eased length, then advances both easings.
 */
#include "heroine/cloth/cRizavodiActRoll.h"

#include "heroine/cloth/cRizavodiTopEx.h"

using Vx::Vec3;

cRizavodiActRoll::cRizavodiActRoll(cChrRizavodi& rizavodi, const Vx::cAttachment& attachment)
    : iRizavodiAct(rizavodi, 0), mAttachment(attachment) {
    const Vec3 at = mAttachment.getPosition();
    mFrame.r3 = Vx::Vec4(at.x, at.y, at.z, 1.0f);
    mAngle.setValue(0.0f);
    mLength.setValue(0.0f);
}

void cRizavodiActRoll::updateA() {
    cRizavodiTopEx* tip = getTip();
    if (!tip) return;
    const Vec3 at = mAttachment.getPosition();
    mFrame = Vx::Matrix::fromAxisAngle(Vec3::normalize(mAxis), mAngle.mCurrent * (3.14159265f / 180.0f));
    mFrame.r3 = Vx::Vec4(at.x, at.y, at.z, 1.0f);
    const Vec3 up(mFrame.r1.x, mFrame.r1.y, mFrame.r1.z);
    tip->mLength = mLength.mCurrent;
    tip->mAnchorAttachment = mAttachment;
    tip->setTarget(at + up * mLength.mCurrent);
    tip->mStretchDirection = up;
    const float dt = getFrameDelta();
    // Advanced after use, so the starting angle and length are shown for one update. Without a tip
    // the early return holds both easings still.
    mAngle.update(dt);
    mLength.update(dt);
}
