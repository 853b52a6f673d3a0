/*
 * Runs one attack from its delay through its active time to its end, and remembers whom it has
 * hit. start clears everything and takes the data block, the addCollision methods then supply the
 * volumes, and update moves the state on by elapsed time. To land a hit, canHit is asked first, a
 * collision test follows and registerHit records it; testHurtGroup joins the first two but leaves
 * the recording to its caller. Most methods read the block through getCurrentData, so changes to
 * the attack's own copy take effect there.
 */
#include "combat/cAttack.h"

#include <algorithm>
#include <cmath>

#include "character/iChrLife.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "collision/sCollision.h"
#include "combat/cResourceAttack.h"
#include "combat/cResourceShot.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "math/Quaternion.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

std::atomic<uint32_t> cAttack::sSerial{0};

namespace {

constexpr float kDelayEpsilon = 0.00001f;
// A negative life at or above this floor counts as ended in update; a lower one leaves the attack
// active.
constexpr float kEndedLifeFloor = -0.19999f;
constexpr float kRadiansPerDegree = 0.017453292f;

// The view direction (eye to target) and right vector of the current camera. The right
// vector is the camera's own: it follows the twist and stays defined for a vertical view.
bool currentCameraAxes(Vx::Vec3& view, Vx::Vec3& right) {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCameraByMask(0) : nullptr;
    if (!camera) return false;
    const Vx::Vec3 d = camera->mTarget - camera->mPosition;
    // With the eye on its target there is no view direction to normalize, so +y stands in.
    view = Vx::Vec3::isNearlyZero(d) ? Vx::Vec3(0.0f, 1.0f, 0.0f) : Vx::Vec3::normalize(d);
    right = camera->getRight();
    return true;
}

Vx::Vec3 rotate(const Vx::Vec3& v, const Vx::Quaternion& q) {
    return Vx::Vec3::transformNormal(v, Vx::Quaternion::toMatrix(q));
}

}  // namespace

cAttack::cAttack(uint8_t ownerKind, uint32_t ownerId) : mOwnerKind(ownerKind), mOwnerId(ownerId) {
    reset();
}

cAttack::~cAttack() = default;

void cAttack::reset() {
    mState = STATE_IDLE;
    mSerial = 0;
    // Clearing the flags also gives up the own copy of the data, but its memory is kept for
    // getOwResource to fill again.
    mFlags = 0;
    mpData = nullptr;
    mDelay = 0.0f;
    mLife = kLifeReset;
    mActiveTime = 0.0f;
    mTimeAfterEnd = 0.0f;
    mTotalHits = 0;
    mOwnerValue = 0xFFFF;
    mCollisions.clear();
    mHits.clear();
}

void cAttack::start(const cAttackData* data, uint16_t ownerValue, float elapsed) {
    // The reset drops the volumes as well, so they have to be added after start.
    reset();
    mpData = data;
    if (!data) return;
    mState = STATE_WAIT;
    mSerial = sSerial.fetch_add(1) + 1;
    mOwnerValue = ownerValue;
    // Time already passed shortens the delay: 10 with 4 elapsed leaves 6, with 12 it leaves 0, and
    // the excess is not taken from the life.
    mDelay = std::max(0.0f, static_cast<float>(data->mDelay) - elapsed);
    mLife = data->mLife == 0 ? kLifeEndless : static_cast<float>(data->mLife);
}

void cAttack::addCollision(iCollision* collision) {
    if (!collision) return;
    Vx::iCollision& shape = collision->getCollision();
    // update switches volumes on only at the moment of activation, so one added to a running
    // attack has to take the active state here.
    if (shape.mbEnabled) shape.mbActive = (mFlags & FLAG_ACTIVE) != 0;
    mCollisions.emplace_back(collision);
}

void cAttack::addCollisionSphere(const Vx::cAttachment& attachment, float radius) {
    addCollision(new cCollision<Vx::cCollisionSphere>(attachment, radius));
}

void cAttack::addCollisionCapsule(const Vx::cAttachment& a, const Vx::cAttachment& b, float radius) {
    addCollision(new cCollision<Vx::cCollisionCapsule>(a, b, radius, false));
}

void cAttack::addCollisionSweep(const Vx::cAttachment& attachment, float radius) {
    // Both ends sit on the same attachment; the last argument is what sets this apart from the
    // plain capsule.
    addCollision(new cCollision<Vx::cCollisionCapsule>(attachment, attachment, radius, true));
}

void cAttack::deleteCollisions() {
    mCollisions.clear();
}

void cAttack::refreshCollisions() {
    if (!getCurrentData()) return;
    for (const auto& collision : mCollisions) collision->refresh();
}

void cAttack::update(float elapsed) {
    const cAttackData* data = getCurrentData();
    if (!data) return;
    // The call that uses up the delay still returns as waiting. With a delay of 1 and steps of 1,
    // the first call waits and the second activates.
    if (mDelay >= kDelayEpsilon) {
        mState = STATE_WAIT;
        mDelay -= elapsed;
        return;
    }
    mState = STATE_ACTIVE;
    // Switches the volumes on once. FLAG_NO_ACTIVATE keeps them off while the state and the times
    // still advance.
    if ((mFlags & (FLAG_ACTIVE | FLAG_NO_ACTIVATE)) == 0) {
        mFlags |= FLAG_ACTIVE;
        for (const auto& collision : mCollisions) {
            Vx::iCollision& shape = collision->getCollision();
            if (shape.mbEnabled) shape.mbActive = true;
        }
    }
    // canHit compares these times with the block's interval, so they must advance on every active
    // update.
    for (HIT_RECORD_T& record : mHits) record.mTime += elapsed;
    mActiveTime += elapsed;
    if (mLife >= 0.0f) {
        mLife -= elapsed;
        // Ending is only marked here; the next update sees the negative life, sets STATE_END and
        // drops the volumes.
        if (mLife <= 0.0f || (data->mVanishCombo != 0 && mTotalHits >= data->mVanishCombo))
            mLife = kLifeEnded;
        return;
    }
    if (mLife >= kEndedLifeFloor) {
        mState = STATE_END;
        if (mFlags & FLAG_ACTIVE) {
            mCollisions.clear();
            mFlags &= ~FLAG_ACTIVE;
        }
        if ((data->AttackF & cAttackData::ATTACK_F_CONTINUE) == 0) mTimeAfterEnd += elapsed;
    }
}

cAttackData* cAttack::getOwResource() {
    if (!mpData) {
        VX_ERROR("cAttack::getOwResource: 参照リソースが未設定");
        return nullptr;
    }
    // The shared block is copied on the first request after a start. Later calls return the same
    // copy with its changes, and the shared block stays as it was.
    if ((mFlags & FLAG_OWN_DATA) == 0) {
        if (!mpOwnData)
            mpOwnData = std::make_unique<cAttackData>(*mpData);
        else
            *mpOwnData = *mpData;
        mFlags |= FLAG_OWN_DATA;
    }
    return mpOwnData.get();
}

uint32_t cAttack::hasAttributeFlag(uint32_t mask) const {
    const cAttackData* data = getCurrentData();
    return data ? data->AttributeF & mask : 0;
}

// An interval of 0 allows one hit per target. With an interval of 10 and a max combo of 3, a
// target can be hit again once 10 has passed since its last hit, but not a fourth time; a max
// combo of 0 sets no limit.
bool cAttack::canHit(const void* target) const {
    const cAttackData* data = getCurrentData();
    for (const HIT_RECORD_T& record : mHits) {
        if (record.mTarget != target) continue;
        if (!data || data->mInterval == 0) return false;
        if (data->mMaxCombo != 0 && record.mCount >= data->mMaxCombo) return false;
        return record.mTime >= static_cast<float>(data->mInterval);
    }
    return true;
}

bool cAttack::testCollision(const Vx::iCollision& target, Vx::iCollision::HIT_T* hit) const {
    Vx::sCollision* collision = Vx::sCollision::get();
    const cAttackData* data = getCurrentData();
    // The switch lives in the shared collision manager, so it must go back to false after the
    // loop; that is why a touch breaks out and does not return.
    if (collision) collision->mbNoProjection = data && (data->AttackF & cAttackData::ATTACK_F_HIT_3D) != 0;
    bool touched = false;
    for (const auto& volume : mCollisions) {
        if (volume->getCollision().test(target, hit)) {
            touched = true;
            break;
        }
    }
    if (collision) collision->mbNoProjection = false;
    return touched;
}

void cAttack::registerHit(const void* target) {
    ++mTotalHits;
    // The pointer is the key and must be the one canHit was asked with, which for testHurtGroup is
    // the group's address. A repeated hit restarts its interval.
    for (HIT_RECORD_T& record : mHits) {
        if (record.mTarget == target) {
            ++record.mCount;
            record.mTime = 0.0f;
            return;
        }
    }
    mHits.push_back({target, 1, 0.0f});
}

iChrLife* cAttack::testHurtGroup(const Vx::Vec3& centre, float radius, const tCharacter& target,
                                 const cChrLifeGroup& group, Vx::Vec3& contact, Vx::Vec3& direction) const {
    if (group.mLives.empty() || !canHit(&group)) return nullptr;
    const cAttackData* data = getCurrentData();
    const bool posObject = data && (data->AttackF & cAttackData::ATTACK_F_POS_OBJECT) != 0;
    iChrLife* mainLife = target.getMainLife();
    iChrLife* best = nullptr;
    float bestDepth = 0.0f;
    for (const auto& life : group.mLives) {
        if (!life->takesHits()) continue;
        uint32_t count = 0;
        Vx::Vec3 points;
        Vx::Vec3 normals;
        float depth = 0.0f;
        // Starts below zero so that a touch with depth 0 still records a position.
        float deepest = -1.0f;
        Vx::Vec3 deepestPosition;
        for (const auto& volume : target.mHitList) {
            if (!volume->isEnabled()) continue;
            // A volume without a life of its own counts for the target's main life.
            const iChrLife* owner = volume->mpLife ? volume->mpLife : mainLife;
            if (owner != life) continue;
            const Vx::Vec3 position = volume->getPosition();
            // A cheap sphere test before the exact one; centre and radius must therefore enclose
            // all the attack's volumes, or real touches are missed.
            if (Vx::Vec3::length(position - centre) > volume->getBoundingRadius() + radius) continue;
            Vx::iCollision::HIT_T hit;
            if (!testCollision(volume->getShape(), &hit)) continue;
            ++count;
            points += hit.mPosition;
            normals += hit.mNormal;
            depth += hit.mDepth;
            if (hit.mDepth > deepest) {
                deepest = hit.mDepth;
                deepestPosition = position;
            }
        }
        if (count == 0) continue;
        // The lower priority number wins whatever the depth: priority 1 with depth 5 beats
        // priority 2 with depth 30. Equal priorities go to the larger summed depth, and a full tie
        // keeps the earlier life.
        if (best && (best->mHitPriority < life->mHitPriority ||
                     (best->mHitPriority == life->mHitPriority && bestDepth >= depth)))
            continue;
        best = life;
        bestDepth = depth;
        contact = posObject ? deepestPosition : points * (1.0f / static_cast<float>(count));
        // Normals that cancel out cannot be normalized, so +x is used. When no life is hit,
        // contact and direction keep the caller's values.
        direction =
            Vx::Vec3::length(normals) < 0.00001f ? Vx::Vec3(1.0f, 0.0f, 0.0f) : Vx::Vec3::normalize(normals);
    }
    return best;
}

Vx::Vec3 cAttack::getHitDirection(const Vx::Matrix& attacker, const Vx::Vec3& target) const {
    const cAttackData* data = getCurrentData();
    const Vx::Vec3 origin = Vx::Vec3::transform(data ? data->mDirectionOffset : Vx::Vec3(), attacker);
    const Vx::Vec3 d = target - origin;
    const Vx::Vec3 result =
        Vx::Vec3::length(d) < 0.00001f ? Vx::Vec3(0.0f, 1.0f, 0.0f) : Vx::Vec3::normalize(d);
    if (!data || data->mDirectionRandom == 0) return result;
    Vx::Vec3 v;
    Vx::Vec3 right;
    // Without a camera there is no view to turn about.
    if (!currentCameraAxes(v, right)) return result;
    const float limit = static_cast<float>(data->mDirectionRandom);
    const float angle = Vx::randomFloat(-limit, limit) * kRadiansPerDegree;
    const Vx::Quaternion q2 = Vx::Quaternion::fromAxisAngle(v, angle);
    // The arc normally leads to the direction facing the viewer. If the result already points
    // there the arc would be empty, so the camera's right vector is taken.
    const Vx::Vec3 r = result == -v && !Vx::Vec3::isNearlyZero(right) ? right : -v;
    // Exactly opposite directions have no shortest arc: the direction itself is turned.
    if (Vx::Vec3::isNearlyZero(Vx::Vec3::cross(result, r)) && Vx::Vec3::dot(result, r) < 0.0f) {
        return Vx::Vec3::normalize(rotate(result, q2));
    }
    const Vx::Quaternion q1 = Vx::Quaternion::fromArc(result, r);
    return Vx::Vec3::normalize(rotate(rotate(Vx::Vec3(0.0f, 0.0f, 1.0f), q1), q2));
}

uint8_t cAttack::getAttackLevel() const {
    if (!mpData) return 0;
    // The Crash attribute counts on the block that is in force, the attack's own copy when
    // it has one; the level comes from the block it refers to.
    const cAttackData* active = getCurrentData();
    // Returns before the player's bonus, so Crash gives 12 for every owner.
    if (active && (active->AttributeF & cAttackData::ATTRIBUTE_F_CRASH)) return 12;
    // A block level of 2 gives 3, and 6 for a player whose accessory state is 1.
    uint8_t level = static_cast<uint8_t>(mpData->mLevel + 1);
    if (mOwnerKind == OWNER_CHARACTER) {
        const sCharacter* characters = sCharacter::get();
        const tCharacter* owner = characters ? characters->findCharacter(mOwnerId) : nullptr;
        const auto* player = owner && owner->isPlayer() ? dynamic_cast<const tPlayer*>(owner) : nullptr;
        if (player && player->getAccessoryState() == 1) level = static_cast<uint8_t>(level + 3);
    }
    return level;
}

// The name comes from the resource element that owns the block, an attack's or a shot's; another
// owner gives null, which callers must test.
const char* attack_getResourceName(const cAttackData* data) {
    if (!data) return nullptr;
    const iInternalDataOwner* owner = data->getOwner();
    if (const auto* attack = dynamic_cast<const cResourceAttackElem*>(owner)) return attack->getName().c_str();
    if (const auto* shot = dynamic_cast<const cResourceShotElem*>(owner)) return shot->getName().c_str();
    return nullptr;
}
