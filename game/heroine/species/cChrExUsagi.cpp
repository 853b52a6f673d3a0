/*
 * Fills the hare's move target with two points for each leg of its trip: the way point and a stop
 * near the owner, or the way point and the spawn point. Both stored points must be set after
 * reset() and before a walk. Without an owner walkToOwner leaves the move target untouched.
 */
#include "heroine/species/cChrExUsagi.h"

#include <cmath>
#include <limits>

#include "character/sCharacter.h"
#include "character/tCharacter.h"

namespace {
constexpr float kEpsilon = 1e-5f;
// The walk animation covers this many units a frame at rate 1.
constexpr float kAnimationStride = 14.5f;
}  // namespace

cChrExUsagi::cChrExUsagi(tCharacter& owner) : iChrEx(owner) {}

cChrExUsagi::~cChrExUsagi() = default;

void cChrExUsagi::reset() {
    mSpawnPoint = Vx::Vec3();
    mWayPoint = Vx::Vec3();
}

float cChrExUsagi::walkToOwner(float duration, float forward, float stop) {
    const sCharacter* characters = sCharacter::get();
    const tCharacter* owner = characters ? characters->findCharacter(mOwner.mParentId) : nullptr;
    if (!owner || mOwner.mParentId == 0) return 1.0f;

    const Vx::Vec3 ahead(owner->mMatrix.r2.x, owner->mMatrix.r2.y, owner->mMatrix.r2.z);
    const Vx::Vec3 target = owner->mGroundPos + ahead * forward;
    const Vx::Vec3 d = target - mWayPoint;
    const float length = Vx::Vec3::length(d);
    // Steps back from the target along the line from the way point: with length 200 and stop 50 a
    // quarter of d is taken off, so the end lies 150 from the way point.
    const Vx::Vec3 end =
        length >= kEpsilon ? target - d * (stop / length) : target - Vx::Vec3(0.0f, stop, 0.0f);

    cChrMoveTarget& move = *mOwner.getMoveTarget();
    move.addPoint(mWayPoint);
    move.addPoint(end);
    move.setIndex(0);
    move.mFinalYaw = std::numeric_limits<float>::quiet_NaN();

    const float a = duration < kEpsilon ? 1.0f : duration;
    const float path = Vx::Vec3::distance(mOwner.getPosition(), move.getPoints()[0]) +
                       Vx::Vec3::distance(move.getPoints()[0], move.getPoints()[1]);
    move.mSpeed = path / a;
    // A path of 870 over 60 frames gives speed 14.5 and rate 1.
    return path / kAnimationStride / a;
}

void cChrExUsagi::walkBack() {
    cChrMoveTarget& move = *mOwner.getMoveTarget();
    move.addPoint(mWayPoint);
    move.addPoint(mSpawnPoint);
    move.setIndex(0);
    move.mSpeed = kWalkBackSpeed;
    move.mFinalYaw = std::numeric_limits<float>::quiet_NaN();
}
