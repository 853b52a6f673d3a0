/*
 * Frames the player character from the side, mixing a standard view that leads her run with a
 * lowered view over falling ground and a view towards the boss. compute derives three targets from
 * the situation, lets approach ease mDown, mEnemy and mLead towards them, and weights the block's
 * offsets and angles by the results. The look-at point then eases by rate, the eye is set from it,
 * and keepInView may shift both. mPrevWeight, stored at the end of update, tells compute that the
 * view has just come in and must snap.
 */
#include "camera/cCameraComponentSide.h"

#include <algorithm>
#include <cmath>

#include "camera/tGameCamera.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "graphics/sCamera.h"
#include "particle/sEffect.h"
#include "stage/sBg.h"
#include "stage/tBg.h"

namespace {

constexpr float kSpringSpeed = 1.0f / 120.0f;
constexpr float kSpringResponse = 0.05f;
// Every surface kind the stage's static collision knows.
constexpr uint16_t kGroundMask = 511;
// How far behind her the three rays look for the ground.
constexpr float kDownRayDistances[3] = {150.0f, 350.0f, 600.0f};
// Ground this much lower (or less) keeps the view; from this much on it drops fully.
constexpr float kDropFull = 200.0f;
constexpr float kDropRange = 190.0f;
// The boss view weighs in from this distance and holds fully from 500 units nearer.
constexpr float kBossNear = 300.0f;
constexpr float kBossRange = 500.0f;
constexpr float kFocusFollowRate = 0.02f;
// Her velocity x at this many units a frame (times delta) is full speed.
constexpr float kFullSpeed = 7.0f;
constexpr float kLeadDistance = 250.0f;
// The share of the vertical half view that her centre may sit below the look-at point.
constexpr float kKeepInView = 0.9f;
constexpr float kDofLowering = 0.01f;

const tCharacter* findPlayer() {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->getPlayer() : nullptr;
}

// The unit vector of the rotation by yaw about y after pitch about x, applied to (0, 0, 1).
Vx::Vec3 viewColumn(float yaw, float pitch) {
    return Vx::Vec3(std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch));
}

}  // namespace

cCameraComponentSide::cCameraComponentSide(tGameCamera* owner, const std::string& name,
                                           const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    // The kind check in acceptBlock is what makes the static_cast valid.
    if (const iCameraComponentData* data = acceptBlock(block, iCameraComponentData::KIND_SIDE))
        mData = static_cast<const cCameraComponentSideData&>(*data);
    mFov = kFov;
}

// From rest, with maxSpeed 1/120, responsiveness 0.05 and delta 1, the first velocity is about
// 0.0004, so going from 0 to 1 takes more than 120 frames. When the target changes sides, the
// value coasts on the old way until the velocity has turned.
void cCameraComponentSide::approach(SPRING_T& spring, float target, float maxSpeed, float responsiveness,
                                    float delta, bool snap) {
    if (snap) {
        spring.mValue = target;
        spring.mVelocity = 0.0f;
        return;
    }
    float desired = 0.0f;
    if (!(std::fabs(spring.mValue - target) < 1e-5f)) desired = target < spring.mValue ? -maxSpeed : maxSpeed;
    spring.mVelocity += responsiveness * delta * (desired - spring.mVelocity);
    // The velocity has already been eased towards 0 here, so a spring resting on its target
    // gradually loses its old speed.
    if (target == spring.mValue) return;
    const float next = spring.mValue + spring.mVelocity * delta;
    const bool passes = spring.mValue < target ? next > target : next < target;
    spring.mValue = passes ? target : next;
}

// The springs jump to their targets here if mPrevWeight is below kMinWeight; otherwise they take
// one normal step from 0, and only the look-at point arrives at once.
void cCameraComponentSide::reset() {
    mDown = SPRING_T{};
    mEnemy = SPRING_T{};
    mLead = SPRING_T{};
    mFocus = Vx::Vec3();
    compute(1.0f);
    mFov = kFov;
}

void cCameraComponentSide::update() {
    if (mWeight >= kMinWeight) compute(kRate * getDelta());
    // Stored after compute, which compares last frame's weight with kMinWeight; stored earlier,
    // the snap on coming in would be lost.
    mPrevWeight = mWeight;
}

float cCameraComponentSide::calcDownTarget(const tCharacter& player) const {
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    if (!stage) return 0.0f;
    const Vx::Vec3 position = player.getPosition();
    float sum = 0.0f;
    int hits = 0;
    for (float d : kDownRayDistances) {
        tBg::RAY_QUERY_T query;
        // Starting two of her heights up lets the ray also meet ground that rises behind her, up
        // to that height.
        query.mOrigin = player.localToWorld(Vx::Vec3(0.0f, 0.0f, -d)) + Vx::Vec3(0.0f, 2.0f * player.mHeight, 0.0f);
        query.mDirection = Vx::Vec3(0.0f, -1.0f, 0.0f);
        query.mLength = 0.0f;  // unlimited
        query.mMask = kGroundMask;
        tBg::RAY_RESULT_T result;
        if (!stage->castRay(query, result)) continue;
        sum += result.mPosition.y;
        ++hits;
    }
    if (hits == 0) return 0.0f;
    const float average = sum / static_cast<float>(hits);
    // Hits 100 and 110 below her, with the third ray missing, average -105: (-105 + 200) / 190 =
    // 0.5, so the weight is 0.5. Ground at most 10 lower gives 0, and 200 or more lower gives 1.
    return 1.0f - std::clamp((average - position.y + kDropFull) / kDropRange, 0.0f, 1.0f);
}

void cCameraComponentSide::compute(float rate) {
    const bool snap = mPrevWeight < kMinWeight;
    if (snap) rate = 1.0f;
    const tCharacter* player = findPlayer();
    if (!player) {
        mLookAt = Vx::Vec3(0.0f, 100.0f, 0.0f);
        mEye = Vx::Vec3(0.0f, 100.0f, -1000.0f);
        return;
    }
    const float delta = getDelta();
    const Vx::Vec3 position = player->getPosition();
    const cCameraComponentSideData& d = mData;

    const float downTarget = calcDownTarget(*player);

    float enemyTarget = 0.0f;
    const auto* heroine = dynamic_cast<const tPlayer*>(player);
    if (heroine && heroine->hasBossFocus()) {
        const Vx::Vec3& bossPoint = heroine->mBattleCenter;
        // While the boss weight is still 0 the focus jumps to the boss, so the view does not sweep
        // in from an old point. Once the boss focus ends, mFocus stays where it is while the
        // weight fades.
        if (mEnemy.mValue < 1e-5f) {
            mFocus = bossPoint;
        } else {
            mFocus += (bossPoint - mFocus) * (kFocusFollowRate * delta);
        }
        const Vx::Vec3 head(position.x, position.y + player->mHeight, position.z);
        const float distance = Vx::Vec3::distance(head, mFocus);
        // A distance of 300 or less gives 1, 550 gives 0.5, and 800 or more gives 0.
        enemyTarget = 1.0f - std::clamp((distance - kBossNear) / kBossRange, 0.0f, 1.0f);
    }
    approach(mDown, downTarget, kSpringSpeed, kSpringResponse, delta, snap);
    approach(mEnemy, enemyTarget, kSpringSpeed, kSpringResponse, delta, snap);

    // Dividing by delta makes the speed independent of the frame's length, and a delta near 0
    // counts as standing still. A step of 3.5 at delta 1 gives 0.5.
    const float speed = delta < 1e-5f ? 0.0f : std::clamp(player->mPosDelta.x / (kFullSpeed * delta), -1.0f, 1.0f);
    // A reversal at speed catches up faster.
    const float g = std::clamp((std::fabs(mLead.mValue - speed) - 0.8f) / 0.4f, 0.0f, 1.0f);
    // Turning from full speed one way to full speed the other is a gap of 2, so g is 1 and the
    // limits rise to 1/30 and 0.2. A gap of 0.8 or less keeps 1/120 and 0.05.
    approach(mLead, speed, 0.025f * g + kSpringSpeed, 0.15f * g + 0.05f, delta, snap);

    float front = d.mStandard_OffsetFront;
    if (player->checkCameraFacing()) front = -front;
    const float lead = mLead.mValue;
    Vx::Vec3 target = player->localToWorld(
        Vx::Vec3(lead * kLeadDistance * d.mStandard_VelocityRate + front, d.mStandard_OffsetHeight, 0.0f), true);
    float yaw = d.mStandard_VelocityAngle.x * lead;
    float pitch = d.mStandard_VelocityAngle.y;
    float depth = d.mStandard_OffsetDepth;

    const float down = mDown.mValue;
    if (down >= 1e-5f) {
        const Vx::Vec3 q = player->localToWorld(Vx::Vec3(0.0f, d.mDown_OffsetHeight, 0.0f));
        target.y += (q.y - target.y) * down;
        pitch += (d.mDown_OffsetAngleY - pitch) * down;
    }

    const float enemy = mEnemy.mValue;
    // Blended after the drop, so at full weight the boss view replaces the target, yaw, pitch and
    // depth, whatever the drop made of them.
    if (enemy >= 1e-5f) {
        const Vx::Vec3 h = player->localToWorld(Vx::Vec3(0.0f, d.mStandard_OffsetHeight, 0.0f));
        const Vx::Vec3 v = mFocus - h;
        const float length = Vx::Vec3::length(v);
        if (length >= 1e-5f) {
            // Halfway to the boss, but at most 300 from her: a boss 400 away gives 200, one 1000
            // away gives 300.
            const Vx::Vec3 middle = h + v * (std::min(length * 0.5f, 300.0f) / length);
            target += (middle - target) * enemy;
            yaw += (std::clamp(v.x / 500.0f, -1.0f, 1.0f) * d.mEnemy_OffsetAngle.x - yaw) * enemy;
            pitch += (std::clamp(v.y / 250.0f, -1.0f, 1.0f) * d.mEnemy_OffsetAngle.y - pitch) * enemy;
            depth += (d.mEnemy_OffsetDepth - depth) * enemy;
        }
    }

    // Rate eases the look-at point alone. The eye is set rigidly from it, so changes of angle and
    // depth get their smoothness from the springs.
    mLookAt += (target - mLookAt) * rate;
    if (yaw * yaw + pitch * pitch < 1e-5f) {
        mEye = mLookAt + Vx::Vec3(0.0f, 0.0f, depth);
    } else {
        mEye = mLookAt + viewColumn(yaw, pitch) * depth;
    }

    keepInView(*player);

    if (sEffect* effects = sEffect::get()) {
        cDofUtility& dof = effects->mDof;
        dof.mNearLimit = std::min(dof.mNearLimit, dof.mTargets[cDofUtility::NEAR] - enemy * kDofLowering);
    }
}

// The look-at point's distance to the top plane serves as the half height of the view. With d0 =
// 400 her centre may be 360 below the look-at point; at 500 below, the view comes down by 140.
void cCameraComponentSide::keepInView(const tCharacter& player) {
    const tGameCamera* owner = getOwner();
    if (!owner) return;
    const Vx::Vec3 up = owner->getUp();
    const Vx::Matrix view = Vx::Matrix::lookAt(mEye, Vx::getDirection(mEye, mLookAt), up);
    Vx::Vec4 planes[6];
    Vx::calcFrustumPlanes(planes, view, owner->getProjectionMatrix(), owner->getViewport());
    const Vx::Vec4& top = planes[0];
    const float d0 = top.x * mLookAt.x + top.y * mLookAt.y + top.z * mLookAt.z + top.w;
    // A view without a projection yet has no planes to keep her inside.
    if (!std::isfinite(d0)) return;
    const float centreY = player.mCenter.y;
    if (centreY < mLookAt.y - kKeepInView * d0) {
        const float y = centreY + kKeepInView * d0;
        // The eye moves first because the shift is measured from the old mLookAt.y. Moving both by
        // the same amount keeps the viewing angle.
        mEye.y += y - mLookAt.y;
        mLookAt.y = y;
    }
}
