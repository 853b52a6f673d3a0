/*
 * Turns the ids stored in a shot's owner into the character or stage object they name, looking it
 * up afresh on each call. An object that has gone comes back as null, which makes isAlive false.
 * Both isAlive overrides start from the base test on the bound shot, and applyPower leaves the
 * shot unchanged when its lookup fails.
 */
#include "combat/iShotOwner.h"

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/AttackAttribute.h"
#include "combat/iAttacker.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/sLogger.h"

bool iShotOwner::isAlive() const {
    if (mAttachedShotId == 0) return true;
    const sShot* shots = sShot::get();
    const iShot* shot = shots ? shots->findById(mAttachedShotId) : nullptr;
    return shot && shot->getState() <= Vx::Task::STATE_LIVE;
}

// --- characters ---

bool cShotOwnerCharacter::isSame(const iShotOwner& other) const {
    // The kind is checked before the cast, which is only valid for the same class. mPart and
    // mAction are not compared, so owners differing only in those count as the same.
    if (other.getKind() != KIND_CHARACTER) return false;
    const auto& o = static_cast<const cShotOwnerCharacter&>(other);
    return o.mCharacterId == mCharacterId && o.mAttachedShotId == mAttachedShotId;
}

tCharacter* cShotOwnerCharacter::getCharacter() const {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->findCharacter(mCharacterId) : nullptr;
}

Vx::Object* cShotOwnerCharacter::getObject() const {
    return getCharacter();
}

bool cShotOwnerCharacter::isAlive() const {
    if (!iShotOwner::isAlive()) return false;
    const tCharacter* character = getCharacter();
    if (!character || character->getState() > Vx::Task::STATE_LIVE || character->isRemoved()) return false;
    // kNoPart is tested first because, taken as an index, 255 would normally fail the size test.
    // With three target points, part 2 depends on its mbDisabled and part 3 counts as not alive.
    if (mPart == kNoPart) return true;
    return mPart < character->mTargetPoints.size() && !character->mTargetPoints[mPart].mbDisabled;
}

void cShotOwnerCharacter::applyPower(iShot& shot) {
    const tCharacter* character = getCharacter();
    const cAttackData* data = shot.mAttack.getCurrentData();
    if (!character || !data) return;
    shot.mPowerRate = 1.0f;
    shot.mOwnPower =
        chr_getAttackPower(*character, resolveAttackAttribute(*data, character), shot.mPowerRate);
}

// --- stage objects ---

bool cShotOwnerBg::isSame(const iShotOwner& other) const {
    if (other.getKind() != KIND_BG) return false;
    const auto& o = static_cast<const cShotOwnerBg&>(other);
    return o.mStageId == mStageId && o.mObjectIndex == mObjectIndex && o.mAttachedShotId == mAttachedShotId;
}

iBgObject* cShotOwnerBg::getBgObject() const {
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    // Object indices are only meaningful within one stage; without this test an object of the next
    // stage with the same index would pass for the owner.
    if (!stage || stage->getId() != mStageId) return nullptr;
    for (const auto& object : stage->getObjects()) {
        if (object->mIndex == mObjectIndex) return object.get();
    }
    return nullptr;
}

Vx::Object* cShotOwnerBg::getObject() const {
    return getBgObject();
}

bool cShotOwnerBg::isAlive() const {
    return iShotOwner::isAlive() && getBgObject() != nullptr;
}

void cShotOwnerBg::applyPower(iShot& shot) {
    if (getBgObject()) shot.mOwnPower = iAttacker::getStagePower();
}
