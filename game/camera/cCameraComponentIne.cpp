/*
 * Orbits the heroine's work target in the paddy, with distance and look-at height blended by the
 * soil's dryness. The angles are taken from where she stands when the component gains weight or is
 * reset, and view input turns them from then on.
 */
#include "camera/cCameraComponentIne.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "camera/findActiveFarmHeroine.h"
#include "character/tYoruneFarm.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "state/sSpec.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// 20 degrees down.
constexpr float kStartPitch = -0.34906584f;

}  // namespace

cCameraComponentIne::cCameraComponentIne(tGameCamera* owner, const std::string& name,
                                         const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    acceptBlock(block, kNoBlock);
}

float cCameraComponentIne::getSoilLevel() {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* paddy = spec ? spec->getTanbo() : nullptr;
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    // Missing soil data counts as fully dry, which gives the far, high view.
    if (!soil) return 1.0f;
    return std::clamp(soil->mDry, 0.0f, 1.0f);
}

Vx::Vec3 cCameraComponentIne::calcWorkPoint(const tYoruneFarm* heroine, float level) const {
    // Without a heroine the look-at point stays where it is.
    if (!heroine) return mLookAt;
    const Vx::Vec4& hill = heroine->getWorkTargetMatrix().r3;
    return Vx::Vec3(hill.x, hill.y + kLowLook + (kHighLook - kLowLook) * level, hill.z);
}

void cCameraComponentIne::takeInitialAngles(const tYoruneFarm* heroine, float level) {
    mYaw = 0.0f;
    mPitch = 0.0f;
    if (!heroine) return;
    const Vx::Vec3 target = calcWorkPoint(heroine, level);
    const Vx::Vec3& contact = heroine->mGroundPos;
    Vx::Vec2 v(target.x - contact.x, target.z - contact.z);
    // Standing on the target gives no usable direction, so +z stands in.
    if (v.x * v.x + v.y * v.y < 1e-5f) v = Vx::Vec2(0.0f, 1.0f);
    // The first two terms point from the target back to her, and the last turns the camera 45
    // degrees to the side. With the target along +z the yaw is -225 degrees.
    mYaw = std::atan2(-v.y, v.x) - kPi / 2.0f - kPi / 4.0f;
    mPitch = kStartPitch;
}

void cCameraComponentIne::reset() {
    takeInitialAngles(findActiveFarmHeroine(), getSoilLevel());
    compute(1.0f);
    mTwist = 0.0f;
}

void cCameraComponentIne::update() {
    if (mWeight >= kMinWeight) compute(kRate * getDelta());
    mPrevWeight = mWeight;
}

void cCameraComponentIne::compute(float rate) {
    const tYoruneFarm* heroine = findActiveFarmHeroine();
    // A negative target hill leaves the whole view as it was.
    if (!heroine || heroine->mTargetHill < 0) return;
    const float level = getSoilLevel();
    if (mPrevWeight < kMinWeight) {
        // Taken anew, so angles from an earlier use do not carry over; it has to precede the
        // input, which adds to them.
        takeInitialAngles(heroine, level);
        rate = 1.0f;
    }
    applyFarmOrbitInput(*this, mYaw, mPitch);

    const Vx::Vec3 direction(std::sin(mYaw) * std::cos(mPitch), -std::sin(mPitch),
                             std::cos(mYaw) * std::cos(mPitch));
    const float distance = kNearDistance + (kFarDistance - kNearDistance) * level;
    const Vx::Vec3 target = calcWorkPoint(heroine, level);
    mEye += (target + direction * distance - mEye) * rate;
    mLookAt += (target - mLookAt) * rate;
}
