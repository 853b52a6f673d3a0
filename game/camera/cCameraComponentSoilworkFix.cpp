/*
 * Orbits the active farm heroine at a distance that walls can shorten. compute takes its starting
 * angles from her heading when the view comes in, adds the player's input, turns yaw and pitch
 * into a direction from the orbit's centre, and eases eye, look-at point and field of view towards
 * the result. update must store mPrevWeight after compute, which uses it to detect that first
 * frame.
 */
#include "camera/cCameraComponentSoilworkFix.h"

#include <cmath>
#include <numbers>

#include "camera/findActiveFarmHeroine.h"
#include "character/tYoruneFarm.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// 20 degrees down.
constexpr float kStartPitch = -0.34906584f;
// The orbit's centre: this far up and back from her.
constexpr float kCentreUp = 50.0f;
constexpr float kCentreBack = 50.0f;

Vx::Vec3 rotate(const Vx::Quaternion& q, const Vx::Vec3& v) {
    return Vx::Vec3::transformNormal(v, Vx::Quaternion::toMatrix(q));
}

Vx::Vec3 row(const Vx::Vec4& r) {
    return Vx::Vec3(r.x, r.y, r.z);
}

}  // namespace

cCameraComponentSoilworkFix::cCameraComponentSoilworkFix(tGameCamera* owner, const std::string& name,
                                                         const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    acceptBlock(block, kNoBlock);
}

void cCameraComponentSoilworkFix::reset() {
    // These angles hold if mPrevWeight has reached kMinWeight; below it, compute replaces the yaw
    // with one taken from her heading.
    mYaw = 0.0f;
    mPitch = kStartPitch;
    compute(1.0f);
    mTwist = 0.0f;
}

void cCameraComponentSoilworkFix::update() {
    if (mWeight >= kMinWeight) compute(kRate * getDelta());
    mPrevWeight = mWeight;
}

void cCameraComponentSoilworkFix::compute(float rate) {
    const tYoruneFarm* heroine = findActiveFarmHeroine();
    if (!heroine) return;
    const Vx::Matrix& m = heroine->mMatrix;
    if (mPrevWeight < kMinWeight) {
        rate = 1.0f;
        const Vx::Vec4& f = m.r2;
        // A row 2 of (0, 0, -1) gives yaw 0, and (0, 0, 1) gives pi.
        mYaw = std::atan2(f.z, -f.x) + kPi / 2.0f;
        mPitch = kStartPitch;
    }
    applyFarmOrbitInput(*this, mYaw, mPitch);

    const Vx::Vec3 centre = heroine->getPosition() + row(m.r1) * kCentreUp - row(m.r2) * kCentreBack;

    // At yaw and pitch 0 the view runs along the horizontal line from the reference point to
    // her; standing on the reference point itself, along +z.
    Vx::Vec3 v(centre.x - kReferenceX, 0.0f, centre.z - kReferenceZ);
    // Normalising a zero vector would give no usable direction, hence the fixed +z.
    v = Vx::Vec3::lengthSq(v) < 1e-10f ? Vx::Vec3(0.0f, 0.0f, 1.0f) : Vx::Vec3::normalize(v);
    const Vx::Vec3 down(0.0f, -1.0f, 0.0f);
    // The quarter turn that takes v to down also takes down to -v, so the unturned direction
    // points from her to the reference point.
    const Vx::Quaternion q0 = Vx::Quaternion::fromArc(v, down);
    const Vx::Quaternion q1 = Vx::Quaternion::fromAxisAngle(Vx::Vec3(-v.z, 0.0f, v.x), mPitch);
    const Vx::Quaternion q2 = Vx::Quaternion::fromAxisAngle(Vx::Vec3(0.0f, 1.0f, 0.0f), mYaw);
    // Pitch comes before yaw because its axis is built from the unturned v. At the starting pitch
    // and full distance the eye is about 154 above the centre and 423 out from it.
    const Vx::Vec3 direction = rotate(q2, rotate(q1, rotate(q0, down)));

    Vx::Vec3 push;
    const float reach = castBack(centre, direction, kDistance, &push);
    const Vx::Vec3 eye = centre + direction * reach + push;
    mEye += (eye - mEye) * rate;
    mLookAt += (centre - mLookAt) * rate;
    mFov += (kFov - mFov) * rate;
}
