/*
 * Keeps a yaw and pitch around a point at the player and eases the eye and look-at point towards
 * the view they give. reset() runs compute() with rates of 1 to land on the view at once, update()
 * with small rates scaled by the frame delta. mMutex guards the offsets and angles, which other
 * threads may touch; compute() takes no lock itself, so its callers hold it.
 */
#include "camera/cCameraComponentBehind.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "camera/tGameCamera.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "system/Hash.h"
#include "system/StringUtil.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegree = kPi / 180.0f;
constexpr float kPositionRate = 0.15f;
constexpr float kHeightRate = 0.05f;
// 3 degrees a frame at full input.
constexpr float kOrbitRate = 0.05235988f;
constexpr float kPitchLimit = kPi / 4.0f;
// Hops this high leave the camera where it is; from the full height on it follows.
constexpr float kHopIgnored = 50.0f;
constexpr float kHopFollowed = 300.0f;

// Eases in and out with flat ends: 0.25 gives about 0.16, 0.5 gives 0.5. It expects 0 to 1, so
// callers clamp first.
float smoothStep(float t) {
    return (3.0f - 2.0f * t) * t * t;
}

}  // namespace

cCameraComponentBehind::cCameraComponentBehind(tGameCamera* owner, const std::string& name,
                                               const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    if (const iCameraComponentData* data = acceptBlock(block, iCameraComponentData::KIND_BEHIND))
        mData = static_cast<const cCameraComponentBehindData&>(*data);
}

void cCameraComponentBehind::reset() {
    platform::ScopedLock lock(mMutex);
    mYaw = 0.0f;
    // Pitch and offsets must be settled before compute(), which builds the view from them.
    mPitch = mData.mDefaultAngleV * kDegree;
    mOffsets.clear();
    compute(1.0f, 1.0f);
    // Set here as well because compute() returns early when there is no player.
    mFov = mData.mFov;
    mTwist = 0.0f;
}

void cCameraComponentBehind::update() {
    if (mWeight >= kMinWeight) {
        const float delta = getDelta();
        platform::ScopedLock lock(mMutex);
        // At a delta of 1 this closes 15 percent of the horizontal gap and 5 percent of the
        // vertical one.
        compute(kPositionRate * delta, kHeightRate * delta);
    }
    mPrevWeight = mWeight;
}

void cCameraComponentBehind::describe(std::string& out) const {
    iCameraComponent::describe(out);
    float yaw;
    float pitch;
    {
        // The lock covers only the copies, so formatting does not hold up other threads.
        platform::ScopedLock lock(mMutex);
        yaw = mYaw;
        pitch = mPitch;
    }
    out = Vx::formatString("%s Angle%4.0f,%4.0f", out.c_str(), yaw / kDegree, pitch / kDegree);
}

void cCameraComponentBehind::addOffset(const std::string& name, const Vx::Vec3& offset, float distance) {
    const uint32_t hash = Vx::hashString(name);
    platform::ScopedLock lock(mMutex);
    for (const LOOKAT_OFFSET_T& entry : mOffsets) {
        // The first offset of a name wins; adding it again does not change its values. Names are
        // compared by hash alone.
        if (entry.mNameHash == hash) return;
    }
    mOffsets.push_back({hash, offset, distance});
}

void cCameraComponentBehind::removeOffset(const std::string& name) {
    const uint32_t hash = Vx::hashString(name);
    platform::ScopedLock lock(mMutex);
    std::erase_if(mOffsets, [hash](const LOOKAT_OFFSET_T& entry) { return entry.mNameHash == hash; });
}

size_t cCameraComponentBehind::getOffsetCount() const {
    platform::ScopedLock lock(mMutex);
    return mOffsets.size();
}

float cCameraComponentBehind::calcBehindYaw(const tCharacter& player) {
    // The third row points away from where she faces.
    const Vx::Vec4& f = player.mMatrix.r2;
    // Yields the yaw whose direction in compute() equals the third row: a row of (0, 0, 1) gives
    // 0, (1, 0, 0) gives 90 degrees.
    return std::atan2(f.z, -f.x) - kPi / 2.0f;
}

void cCameraComponentBehind::compute(float positionRate, float heightRate) {
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    if (!player) return;
    // Without weight a frame ago the old view is stale, so it jumps; a rate of 1 also puts the yaw
    // straight behind her below.
    if (mPrevWeight < kMinWeight) {
        positionRate = 1.0f;
        heightRate = 1.0f;
    }

    Vx::Vec3 offset = mData.mLookatOffset;
    float distance = mData.mDistance;
    for (const LOOKAT_OFFSET_T& entry : mOffsets) {
        offset += entry.mOffset;
        distance += entry.mDistance;
    }

    const Vx::Vec3 position = player->getPosition();
    Vx::Vec3 reference = position;
    if (player->mGroundKind != 0) {
        const Vx::Vec3& ground = player->mGroundPos;
        const float rise = position.y - ground.y;
        const float t = std::clamp((rise - kHopIgnored) / (kHopFollowed - kHopIgnored), 0.0f, 1.0f);
        // A rise of 175 gives t 0.5 and lifts the reference by 87.5; up to 50 it stays on the
        // ground, from 300 it has her full height.
        reference = Vx::Vec3(ground.x, ground.y + smoothStep(t) * rise, ground.z);
    }
    // The offset turns with the player but is not moved by her position, which reference already
    // holds.
    const Vx::Vec3 target = reference + Vx::Vec3::transformNormal(offset, player->mMatrix);

    const float behindYaw = calcBehindYaw(*player);
    if (positionRate >= 1.0f) {
        mYaw = behindYaw;
    } else {
        const Vx::Vec3& velocity = player->mPosDelta;
        if (player->mbMoving != 0 && velocity.x * velocity.x + velocity.z * velocity.z >= 1e-5f) {
            const Vx::Vec4& f = player->mMatrix.r2;
            Vx::Vec3 view(0.0f, 0.0f, 1.0f);
            if (const tGameCamera* camera = getOwner())
                view = Vx::getDirection(camera->mPosition, camera->mTarget);
            // The clamp keeps rounding from pushing acos out of its domain.
            const float c = std::clamp(view.x * f.x + view.z * f.z, -1.0f, 1.0f);
            // The angle is 180 degrees when she runs straight away from the view. Up to 90 there
            // is no swing, at 120 half, from 150 on the full one.
            const float u = std::clamp((std::acos(c) - kPi / 2.0f) / (kPi / 3.0f), 0.0f, 1.0f);
            float b = behindYaw;
            // Takes the shorter way round: from 170 degrees to -200, the goal becomes 160.
            if (std::fabs(b - mYaw) > kPi) b += b >= 0.0f ? -2.0f * kPi : 2.0f * kPi;
            mYaw += positionRate * smoothStep(u) * 0.2f * (b - mYaw);
        }
    }

    Vx::Vec2 rates(kOrbitRate, kOrbitRate);
    Vx::Vec2 orbit;
    readOrbitInput(&orbit, rates);
    if (orbit.x * orbit.x + orbit.y * orbit.y >= 1e-5f) {
        mYaw += orbit.x;
        mPitch = std::clamp(mPitch + orbit.y, -kPitchLimit, kPitchLimit);
    }

    // Brings the yaw back within half a turn either way, so 190 degrees becomes -170. The
    // shorter-way test above corrects by one turn only and relies on this. fmod keeps the sign of
    // its input, hence the two cases.
    const float w = mYaw + kPi;
    mYaw = w >= 0.0f ? std::fmod(w, 2.0f * kPi) - kPi : kPi - std::fmod(-w, 2.0f * kPi);

    // A negative pitch lifts the eye above the target.
    const Vx::Vec3 direction(std::sin(mYaw) * std::cos(mPitch), -std::sin(mPitch),
                             std::cos(mYaw) * std::cos(mPitch));
    Vx::Vec3 push;
    const float reach = castBack(target, direction, distance, &push);
    const Vx::Vec3 eye = target + direction * reach + push;

    mEye.x += (eye.x - mEye.x) * positionRate;
    mEye.z += (eye.z - mEye.z) * positionRate;
    // Height follows at its own, slower rate, so steps and hops shake the view less.
    mEye.y += (eye.y - mEye.y) * heightRate;
    mLookAt.x += (target.x - mLookAt.x) * positionRate;
    mLookAt.z += (target.z - mLookAt.z) * positionRate;
    mLookAt.y += (target.y - mLookAt.y) * heightRate;
    mFov += (mData.mFov - mFov) * heightRate;
}
