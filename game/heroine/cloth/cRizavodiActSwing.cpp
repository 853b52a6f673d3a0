/*
 * Carries the heroine around the struck point on a rotating arm. The constructor derives axis,
 * radius, angle and turning sense from the hit and her position; updateMove places her from those
 * values and then advances them for the next call. finish turns her last movement into separate
 * horizontal and vertical speeds. Without a hit, updateMove and finish do nothing.
 */
#include "heroine/cloth/cRizavodiActSwing.h"

#include <algorithm>
#include <cmath>

#include "character/tCharacter.h"
#include "graphics/tCamera.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/iRizavodiHit.h"
#include "math/Matrix.h"

using Vx::Vec3;

namespace {

constexpr float kRadToDeg = 57.2957764f;

// The unit vector from the point to the heroine, straight up when they coincide.
Vec3 outwardOf(const tCharacter& owner, const Vec3& point, Vec3* offset) {
    Vec3 v = owner.getPosition() - point;
    // A zero vector cannot be normalised; the substitute also gives the caller an offset of length
    // 1.
    if (Vec3::lengthSq(v) < 1e-5f) v = Vec3(0.0f, 1.0f, 0.0f);
    if (offset) *offset = v;
    return Vec3::normalize(v);
}

}  // namespace

cRizavodiActSwing::cRizavodiActSwing(cChrRizavodi& rizavodi, uint32_t hitId) : iRizavodiAct(rizavodi, hitId) {
    const iRizavodiHit* hit = getHit();
    const tCharacter& owner = getOwner();
    if (!hit) return;
    if (hit->isCharacter()) {
        mAxis = Vec3(0.0f, 1.0f, 0.0f);
    } else {
        const Vx::tCamera* camera = owner.getCamera();
        mAxis = camera ? -camera->getDirection() : Vec3(0.0f, 0.0f, 1.0f);
    }
    Vec3 v;
    const Vec3 n = outwardOf(owner, hit->mPosition, &v);
    // The share of her height runs from 0 when she is straight below the point, through half
    // beside it, to all of it straight above.
    mRadius = Vec3::length(v) + owner.mHeight * (n.y + 1.0f) * 0.5f;
    const Vec3 d = owner.mCenter - hit->mPosition;
    mAngle =
        hit->isCharacter() ? std::atan2(-d.z, d.x) * kRadToDeg : std::atan2(-d.y, d.x) * kRadToDeg - 270.0f;
    // With the fallback axis (0, 0, 1), a heroine on the positive x side gets -0.1, otherwise
    // +0.1. A creature's vertical axis makes this y zero, hence +0.1.
    mAngularAcceleration = Vec3::cross(n, mAxis).y >= 0.0f ? 0.1f : -0.1f;
}

void cRizavodiActSwing::updateMove() {
    const iRizavodiHit* hit = getHit();
    if (!hit) return;
    tCharacter& owner = getOwner();
    const Vx::Matrix m = Vx::Matrix::fromAxisAngle(Vec3::normalize(mAxis), mAngle * 0.0174532924f);
    const Vec3 r0(m.r0.x, m.r0.y, m.r0.z);
    const Vec3 r1(m.r1.x, m.r1.y, m.r1.z);
    const Vec3 r2(m.r2.x, m.r2.y, m.r2.z);
    owner.setPosition(hit->mPosition + r1 * mRadius);
    Vec3 angle(-std::atan2(r1.x, r0.x) * kRadToDeg,
               -std::asin(std::clamp(-r2.x, -1.0f, 1.0f)) * kRadToDeg - 90.0f,
               -std::atan2(r2.y, r2.z) * kRadToDeg);
    if (mAngularAcceleration >= 0.0f)
        angle.z -= 180.0f;
    else
        angle.x -= 180.0f;
    owner.mAngle = angle;

    const float dt = getFrameDelta();
    // Closes 5% of the gap to the rest radius per frame: 450 becomes 445 at dt 1.
    mRadius += 0.05f * dt * (kRestRadius - mRadius);
    mAngle += mAngularVelocity * dt;
    // From rest at dt 1, the speed limit is reached after 80 frames.
    mAngularVelocity =
        std::clamp(mAngularVelocity + mAngularAcceleration * dt, -kMaxAngularSpeed, kMaxAngularSpeed);
}

void cRizavodiActSwing::finish(const Vx::Vec2& param) {
    const iRizavodiHit* hit = getHit();
    if (!hit) return;
    tCharacter& owner = getOwner();
    const Vec3 n = outwardOf(owner, hit->mPosition, nullptr);
    Vec3 position = owner.getPosition();
    // Takes off the same height share that the constructor added to the radius.
    position.y -= (n.y + 1.0f) * 0.5f * owner.mHeight;
    owner.setPosition(position);
    const Vec3 m = owner.mPosDelta;
    owner.mAngle.y = std::atan2(-m.y, m.x) * kRadToDeg - 90.0f;
    // The parameter's x scales ground speed and its y vertical speed: a movement of (3, 5, 4) with
    // (2, 1) gives 10 and 5.
    owner.mVelocity3.setSpeed(std::sqrt(m.x * m.x + m.z * m.z) * param.x);
    owner.mVelocity3.mAngle = owner.mAngle.y;
    owner.mVelocity1.setSpeed(m.y * param.y);
    owner.mVelocity1.setAcceleration(-0.98f);
}
