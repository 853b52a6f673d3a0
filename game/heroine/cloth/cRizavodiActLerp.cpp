/*
 * Eases the heroine from her position at construction to a goal just short of the hit, adding a
 * quickly fading share of the movement she had before.
 */
#include "heroine/cloth/cRizavodiActLerp.h"

#include <algorithm>

#include "character/cChrDatabase.h"
#include "character/tCharacter.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/iRizavodiHit.h"

using Vx::Vec3;

cRizavodiActLerp::cRizavodiActLerp(cChrRizavodi& rizavodi, uint32_t hitId) : iRizavodiAct(rizavodi, hitId) {
    const tCharacter& owner = getOwner();
    mStart = owner.getPosition();
    const float dt = getFrameDelta();
    // A near-zero frame step would blow up this division, so the default drift velocity stays in
    // that case.
    if (dt >= 1e-5f) mDriftVelocity = owner.mPosDelta / dt;
    mDriftAcceleration = mDriftVelocity * -0.75f;
}

void cRizavodiActLerp::updateMove() {
    const iRizavodiHit* hit = getHit();
    if (!hit) return;
    if (mbStarted && !mProgress.isActive()) return;
    tCharacter& owner = getOwner();
    const cRizavodiTopEx& tip = *getTip();
    const float radius = owner.mDatabase ? static_cast<float>(owner.mDatabase->mFieldRadius) : 0.0f;
    // Worked out anew on each call, so a moving hit is followed. The last term makes her centre,
    // not her origin, stop the field radius short of the point.
    const Vec3 goal = hit->mPosition - tip.mStretchDirection * radius + (owner.getPosition() - owner.mCenter);
    if (!mbStarted) {
        // A smoothstep of the distance: at 200 units f is 0.5 and the pull takes 6 + 4 = 10
        // frames.
        const float f = std::clamp(Vec3::distance(mStart, goal) / 400.0f, 0.0f, 1.0f);
        mProgress.play(1, (3.0f - 2.0f * f) * f * f * 12.0f + 4.0f, 1, 2.0f, 0.0f, 1.0f, true);
    }
    const float dt = getFrameDelta();
    mProgress.update(dt);
    const float e = mProgress.mCurrent;

    mDriftOffset = mDriftOffset + mDriftVelocity * dt;
    // Not scaled by dt: each update keeps a quarter of the velocity (8, 2, 0.5), and the renewed
    // deceleration below keeps that ratio.
    mDriftVelocity = mDriftVelocity + mDriftAcceleration;
    if (Vec3::lengthSq(mDriftVelocity) >= 1e-5f && Vec3::lengthSq(mDriftAcceleration) >= 1e-5f &&
        Vec3::dot(Vec3::normalize(mDriftVelocity), Vec3::normalize(mDriftAcceleration)) < 0.0f)
        mDriftAcceleration = mDriftVelocity * -0.75f;

    owner.setPosition(mStart + (goal - mStart) * e + mDriftOffset);
    mbStarted = true;
}
