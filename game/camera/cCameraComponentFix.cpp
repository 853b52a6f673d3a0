/*
 * Eases the eye, look-at point, field of view and twist towards the values of its block. reset()
 * and update() both go through compute(), which reads the weight that update() stored a frame
 * earlier.
 */
#include "camera/cCameraComponentFix.h"

#include "character/sCharacter.h"
#include "character/tCharacter.h"

namespace {

constexpr float kRate = 0.05f;
// The point of the player the camera pans towards, in her own frame.
constexpr Vx::Vec3 kPlayerPoint{0.0f, 70.0f, 0.0f};

}  // namespace

cCameraComponentFix::cCameraComponentFix(tGameCamera* owner, const std::string& name,
                                         const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    if (const iCameraComponentData* data = acceptBlock(block, iCameraComponentData::KIND_FIX))
        mData = static_cast<const cCameraComponentFixData&>(*data);
}

void cCameraComponentFix::reset() {
    compute(1.0f);
}

void cCameraComponentFix::update() {
    if (mWeight >= kMinWeight) compute(kRate * getDelta());
    mPrevWeight = mWeight;
}

void cCameraComponentFix::compute(float rate) {
    // A component that had no weight starts on its view instead of drifting in from an old one.
    if (mPrevWeight < kMinWeight) rate = 1.0f;
    const cCameraComponentFixData& d = mData;
    mEye += (d.mPosition - mEye) * rate;
    Vx::Vec3 target = d.mLookat;
    if (d.mPanRate >= kMinWeight) {
        const sCharacter* characters = sCharacter::get();
        if (const tCharacter* player = characters ? characters->getPlayer() : nullptr) {
            // A pan rate of 0.25 moves the look-at point a quarter of the way to the player;
            // without a player it stays at mLookat.
            target = d.mLookat + (player->localToWorld(kPlayerPoint) - d.mLookat) * d.mPanRate;
        }
    }
    mLookAt += (target - mLookAt) * rate;
    mFov += (d.mFov - mFov) * rate;
    mTwist += (d.mTwist - mTwist) * rate;
}
