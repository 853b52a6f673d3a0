/*
 * Answers, for three kinds of attack owner, who is hitting, from where, which way and how hard.
 * The base class holds the shared rules for power and knock direction and calls the virtual
 * getters for the facts. The character, shot and event component classes supply these by reading
 * the object they refer to at each call, so that object must outlive the attacker.
 */
#include "combat/iAttacker.h"

#include <cmath>
#include <limits>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/AttackAttribute.h"
#include "combat/cAttack.h"
#include "combat/iShot.h"
#include "event/cEvComAttack.h"
#include "event/cEventObject.h"
#include "flow/iGame.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "system/sLogger.h"

using Vx::Vec2;
using Vx::Vec3;

namespace {

constexpr float kEpsilon = 0.00001f;
constexpr float kDegToRad = 0.017453292f;

// Only the sign of x counts: (0.6, 0.8) becomes (1, 0), while an x of zero goes to the negative
// side.
Vec2 snapToX(const Vec2& d) {
    return d.x >= kEpsilon ? Vec2(1.0f, 0.0f) : Vec2(-1.0f, 0.0f);
}

}  // namespace

const cAttackData* iAttacker::getBlock() const {
    return mpBlockOverride ? mpBlockOverride : getAttack().getCurrentData();
}

// Works out at 3 power per enemy level, so level 10 gives 30; without a current stage the level
// counts as 0.
float iAttacker::getStagePower() {
    const sBg* stages = sBg::get();
    const cBgDatabase* stage = stages ? stages->getCurrentDatabase() : nullptr;
    const float level = stage ? static_cast<float>(stage->getEnemyLevel()) : 0.0f;
    return level * 0.1f * 20.0f * 1.5f;
}

// The rate is handed on only when a character is found; the stage power and the 0 leave it as the
// caller set it. A block with the player power flag does not fall back to the attacker's own
// character when there is no player.
float iAttacker::calcBasePower(const cAttackData& block, float& rate) const {
    tCharacter* character = nullptr;
    if (block.AttributeF & cAttackData::ATTRIBUTE_F_PLAYER_POWER) {
        const sCharacter* characters = sCharacter::get();
        character = characters ? characters->getPlayer() : nullptr;
    } else {
        character = getCharacter();
    }
    if (character) {
        return chr_getAttackPower(*character, resolveAttackAttribute(block, character), rate);
    }
    return getStageOwner() ? getStagePower() : 0.0f;
}

Vec2 iAttacker::getDirectionAlongX(const Vec3& p) const {
    const float dx = p.x - getPosition().x;
    // The square is compared, so a distance below about 0.003 counts as level.
    if (dx * dx < kEpsilon) return {1.0f, 0.0f};
    return dx > 0.0f ? Vec2(1.0f, 0.0f) : Vec2(-1.0f, 0.0f);
}

// The flags rank position, velocity, front: the first one set wins. The chosen direction is then
// snapped and, last of all, reversed.
Vec2 iAttacker::getKnockDirection(const Vec3& p, const Vec2& r, const cAttackData* block) const {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN marks that no direction was chosen, which happens for a null block or one without a
    // direction flag; the attacker's own facing then fills in.
    Vec2 d(nan, nan);
    if (block) {
        if (block->AttackF & cAttackData::ATTACK_F_DIR_POSITION) {
            d = getDirectionAlongX(p);
        } else if (block->AttackF & cAttackData::ATTACK_F_DIR_VELOCITY) {
            const Vec3 v = getVelocity();
            // An attacker that hardly moves has no usable direction of travel and takes the same
            // -r as the front flag.
            d = v.x * v.x + v.y * v.y < kEpsilon ? -r : Vec2(v.x, v.y);
        } else if (block->AttackF & cAttackData::ATTACK_F_DIR_FRONT) {
            d = -r;
        }
    }
    if (std::isnan(d.x) || std::isnan(d.y)) d = getDirectionTo(p);
    // Comes after the fallback, so outside 3D movement even the attacker's facing ends up as plain
    // left or right.
    if (!iGame::is3DMoveNow()) d = snapToX(d);
    const cAttackData* own = getAttack().getCurrentData();
    // The reverse flag is read from the attack's current block, not from the block passed in, so
    // it still applies when an override supplies the hit.
    if (own && (own->AttackF & cAttackData::ATTACK_F_DIR_REVERSE)) d = -d;
    return d;
}

// --- a character's own attack ---

cChrTeam* cAttackerCharacter::getTeam() const {
    return mCharacter.mTeam;
}

Vec3 cAttackerCharacter::getPosition() const {
    return mCharacter.getPosition();
}

// The point is ignored, since a character hits the way it faces: yaw 0 gives (0, -1) and yaw 90
// gives (-1, 0).
Vec2 cAttackerCharacter::getDirectionTo(const Vec3&) const {
    const float yaw = mCharacter.mAngle.y * kDegToRad;
    return {-std::sin(yaw), -std::cos(yaw)};
}

Vec3 cAttackerCharacter::getVelocity() const {
    return mCharacter.mPosDelta;
}

// --- a shot's attack ---

cAttackerShot::cAttackerShot(iShot& shot) : mShot(shot) {}

cAttack& cAttackerShot::getAttack() {
    return mShot.mAttack;
}

const cAttack& cAttackerShot::getAttack() const {
    return mShot.mAttack;
}

cChrTeam* cAttackerShot::getTeam() const {
    return mShot.mpTeam;
}

tCharacter* cAttackerShot::getCharacter() const {
    return mShot.getOwnerCharacter();
}

// The kind test must come before the cast, which is valid only for an owner that is a
// cShotOwnerBg.
iBgObject* cAttackerShot::getStageOwner() const {
    const iShotOwner* owner = mShot.getOwner();
    return owner && owner->getKind() == iShotOwner::KIND_BG
               ? static_cast<const cShotOwnerBg*>(owner)->getBgObject()
               : nullptr;
}

Vec3 cAttackerShot::getPosition() const {
    return mShot.mMatrix.getTranslation();
}

// A shot faces where it moves; a standing one faces +x.
Vec2 cAttackerShot::getDirectionTo(const Vec3&) const {
    const Vec2 d(mShot.mVelocity.x, mShot.mVelocity.z);
    const float lengthSq = d.x * d.x + d.y * d.y;
    if (lengthSq < kEpsilon) return {1.0f, 0.0f};
    return d / std::sqrt(lengthSq);
}

// The distance really covered since the previous position, unlike the facing above, which reads
// mVelocity.
Vec3 cAttackerShot::getVelocity() const {
    return mShot.mMatrix.getTranslation() - mShot.mPrevPosition;
}

float cAttackerShot::calcPower(const cAttackData& block, float& rate) const {
    const float power = calcBasePower(block, rate);
    // The magnitude is tested, so a negative base power is kept. Only a power of about 0 switches
    // to the shot's own, and then the rate is overwritten as well.
    if (std::fabs(power) >= kEpsilon) return power;
    rate = mShot.mPowerRate;
    return mShot.mOwnPower;
}

// --- the attack of an event component ---

cAttack& cAttackerEvCom::getAttack() {
    return mComponent.mAttack;
}

const cAttack& cAttackerEvCom::getAttack() const {
    return mComponent.mAttack;
}

// The team is reached through the character, so a component without one has no team, even when a
// stage object stands behind it.
cChrTeam* cAttackerEvCom::getTeam() const {
    const tCharacter* character = getCharacter();
    return character ? character->mTeam : nullptr;
}

tCharacter* cAttackerEvCom::getCharacter() const {
    const cEventObject* object = mComponent.getObject();
    return object ? object->getCharacter() : nullptr;
}

iBgObject* cAttackerEvCom::getStageOwner() const {
    const cEventObject* object = mComponent.getObject();
    return object ? object->getBgObject() : nullptr;
}

Vec3 cAttackerEvCom::getPosition() const {
    const cEventObject* object = mComponent.getObject();
    return object ? object->mAttachment.getPosition() : Vec3();
}

float cAttackerEvCom::calcPower(const cAttackData& block, float& rate) const {
    const cEventObject* object = mComponent.getObject();
    if (!object) return 0.0f;
    // The owner kind decides before the block is looked at: a stage object gets the stage power
    // even if the block asks for the player's, and the rate stays untouched.
    switch (object->mOwnerKind) {
        case cEventObject::OWNER_BG:
            return getStagePower();
        case cEventObject::OWNER_CHARACTER:
            return calcBasePower(block, rate);
        default:
            return 0.0f;
    }
}
