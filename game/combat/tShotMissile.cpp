/*
 * Steers a homing missile before each straight move. An update retargets if the element allows it,
 * measures the angle to the target, asks mayTurn() whether the homing windows permit a turn, and
 * bends the rotation and velocity. Each path ends in move(0), so a missile without a target or
 * outside its windows keeps flying.
 */
#include "combat/tShotMissile.h"

#include <algorithm>
#include <cmath>

#include "character/tCharacter.h"

using Vx::Vec3;

namespace {

constexpr float kEpsilon = 0.00001f;
constexpr float kRadToDeg = 57.295776f;

}  // namespace

bool tShotMissile::mayTurn(float angle) const {
    // The cast relies on moveStep() having checked the element's type first.
    const auto* data = static_cast<const cShotDataMoveMissile*>(mpElement->getMove());
    const int32_t age = static_cast<int32_t>(mAge);
    const bool allRound =
        age >= data->mAllroundHomingBegin && (data->mAllroundHomingEnd < 0 || age < data->mAllroundHomingEnd);
    if (allRound) return true;
    // The angle is cut to whole degrees, so 30.9 still passes a limit of 30. A negative end time
    // leaves the window open.
    return static_cast<uint32_t>(angle) <= data->mHomingAngle && age >= data->mHomingTimeBegin &&
           (data->mHomingTimeEnd < 0 || age < data->mHomingTimeEnd);
}

void tShotMissile::moveStep() {
    // The movement block's class follows the element's type; an element of another type flies
    // straight.
    const auto* data =
        mpElement ? moveBlockOf<cShotDataMoveMissile>(*mpElement, cShotDataBasic::TYPE_MISSILE) : nullptr;
    if (!data) {
        move(0);
        return;
    }
    const Vec3 position = getPosition();
    if ((mpElement->getBasic().Flag & cShotDataBasic::FLAG_NO_UPDATE_TARGET) == 0 &&
        mTarget.mKind != cAttackTarget::KIND_NONE) {
        const tCharacter* owner = getOwnerCharacter();
        const tCharacter* nearest = owner ? owner->findNearestTarget(position, owner->mTeam) : nullptr;
        if (nearest && !nearest->mTargetPoints.empty()) {
            mTarget.mKind = cAttackTarget::KIND_CHARACTER;
            mTarget.mpTarget = &nearest->mTargetPoints.front();
        }
    }
    Vec3 target;
    if (!mTarget.getPosition(target)) {
        move(0);
        return;
    }
    const Vec3 toTarget = target - position;
    const float distance = Vec3::length(toTarget);
    // On top of the target there is no direction to aim at, and the division below would be by
    // zero.
    if (distance < kEpsilon) {
        move(0);
        return;
    }
    const Vec3 aim = toTarget * (1.0f / distance);
    const Vec3 forward = getForward();
    // Rounding can push the dot product just past 1, where acos gives NaN.
    const float angle = std::acos(std::clamp(Vec3::dot(forward, aim), -1.0f, 1.0f)) * kRadToDeg;
    if (!mayTurn(angle)) {
        move(0);
        return;
    }
    float turn = data->mHomingTurn;
    const float radius = data->mStrongHomingRadius;
    if (radius >= kEpsilon && distance <= radius) {
        const float u = distance / radius;
        // Radius 100, distance 50 and mHomingTurn 0.1 give 1 - 0.25 + 0.1 = 0.85; at the centre
        // the turn is capped at 1.
        turn = std::min(1.0f, 1.0f - u * u + data->mHomingTurn);
    }
    mRotation = orientationOf(Vec3::slerp(forward, aim, turn));
    applyRotation();
    // Turns the velocity to the new forward axis and keeps its speed.
    mVelocity = getForward() * Vec3::length(mVelocity);
    move(0);
}
