/*
 * Derives one zoom value from how far the team has spread and blends the look-at point and field
 * of view with it, then adds height offsets that follow the player. reset() and update() share
 * compute(), at full rate or eased.
 */
#include "camera/cCameraComponentHanasaka.h"

#include <algorithm>
#include <cmath>

#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"

namespace {

// The flower-wave characters' team.
constexpr size_t kWaveTeam = 1;

float smoothStep(float t) {
    return (3.0f - 2.0f * t) * t * t;
}

}  // namespace

cCameraComponentHanasaka::cCameraComponentHanasaka(tGameCamera* owner, const std::string& name,
                                                   const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    if (const iCameraComponentData* data = acceptBlock(block, iCameraComponentData::KIND_HANASAKA))
        mData = static_cast<const cCameraComponentHanasakaData&>(*data);
}

void cCameraComponentHanasaka::reset() {
    mHeightOffset = Vx::Vec2(0.0f, 0.0f);
    compute(1.0f);
}

void cCameraComponentHanasaka::update() {
    if (mWeight >= kMinWeight) compute(kRate * getDelta());
    mPrevWeight = mWeight;
}

void cCameraComponentHanasaka::compute(float rate) {
    if (mPrevWeight < kMinWeight) rate = 1.0f;
    const sCharacter* characters = sCharacter::get();

    // The widest distance from x 0 on either side counts; an empty team leaves 0.
    float spread = 0.0f;
    if (characters) {
        for (const tCharacter* character : characters->getTeam(kWaveTeam).getMembers())
            spread = std::max(spread, std::fabs(character->mCenter.x));
    }
    const cCameraComponentHanasakaData& d = mData;
    const float low = d.mZoomRange.mMin;
    const float high = d.mZoomRange.mMax;
    float v;
    // Kept apart because the division below would be by zero.
    if (high == low) {
        // A range without width is a step at its end.
        v = spread >= high ? 1.0f : 0.0f;
    } else {
        // With a range of 200 to 600, a spread of 300 gives 0.25, which smoothStep turns into
        // about 0.16.
        v = std::clamp((spread - low) / (high - low), 0.0f, 1.0f);
    }
    const float u = smoothStep(v);
    const Vx::Vec3 look = d.mLookat.mMin + (d.mLookat.mMax - d.mLookat.mMin) * u;
    const float eyeZ = look.z + d.mDepth;

    if (const tCharacter* player = characters ? characters->getPlayer() : nullptr) {
        const float e = smoothStep(std::clamp(player->mCenter.y / kTopHeight, 0.0f, 1.0f));
        // The low offsets fade out by half height and the high ones fade in from there. At 330
        // both are zero, so the change of case makes no jump.
        const Vx::Vec2 target = e < 0.5f ? d.mHeightLow * (1.0f - 2.0f * e) : d.mHeightHigh * (2.0f * e - 1.0f);
        // Without a player the last offset stays.
        mHeightOffset += (target - mHeightOffset) * rate;
    }

    mEye += (Vx::Vec3(look.x, look.y + mHeightOffset.x, eyeZ) - mEye) * rate;
    mLookAt += (Vx::Vec3(look.x, look.y + mHeightOffset.y, look.z) - mLookAt) * rate;
    mFov += (d.mFov.mMin + (d.mFov.mMax - d.mFov.mMin) * u - mFov) * rate;
}
