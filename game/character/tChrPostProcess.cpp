/*
 * Closes the frame for the characters in a fixed order: attack hits, attachments and throws, then
 * body contacts and ground jobs, then each character's own post update, its target and its hit
 * chain. Work on pairs of characters runs one after another here, while ground checks go through
 * the Vx::sTask job queue when it exists. Flags on the characters carry state between the steps,
 * so moving a step changes what later ones read.
 */
#include "character/tChrPostProcess.h"

#include <BulletCollision/CollisionShapes/btConvexInternalShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "state/sSpec.h"
#include "system/sTask.h"
#include "village/cSpecFood.h"

namespace {

using C = tCharacter;

cSpecFood* currentFood() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getFood() : nullptr;
}

template <class Fn>
void forEachCharacter(Fn&& fn) {
    sCharacter* characters = sCharacter::get();
    if (!characters) return;
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        for (tCharacter* member : characters->getTeam(team).getMembers()) fn(*member);
    }
}

bool isNoActive(const tCharacter& character) {
    return (character.getFlagWord(0) & C::CHR_FLAG_NO_ACTIVE) != 0;
}

// The ground-and-wall job of one character: it touches only that character.
void groundJob(void* object) {
    // The job carries its object as a void pointer, so it must be handed a tCharacter pointer, as
    // runGroundJobs does, for this cast to be valid.
    auto* character = static_cast<tCharacter*>(object);
    character->probeGround();
    character->updateStageStep();
}

}  // namespace

void tChrPostProcess::updateB() {
    forEachCharacter([](tCharacter& character) { character.resolveAttackHits(); });
    mAttachManager.update();
    mThrowManager.update();
    updateContacts();
    forEachCharacter([](tCharacter& character) { character.postUpdate(); });
    forEachCharacter([](tCharacter& character) {
        character.mTarget->update(character);
        // The chain is tested only while hits are counted, and the air count and damage are reset
        // with the hit count so that the three end together.
        if (character.mHitCount != 0 && isHitChainBroken(character)) {
            character.mHitCount = 0;
            character.mAirHitCount = 0;
            character.mDamageDealt = 0.0f;
        }
    });
    forEachCharacter([](tCharacter& character) {
        if (isNoActive(character)) return;
        character.mSysFlag |= C::SYS_FLAG_EVENT_CONTACT;
        // updateContacts has already read this flag, so a character carrying it sits out this
        // frame's contacts and can join the next ones unless it is set again.
        character.mSysFlag &= ~C::SYS_FLAG_NOT_HITTABLE;
        character.setFlag(0, C::CHR_FLAG_SETUP);
    });
    if (mMouthRequest.load() != 0) {
        rebuildMouthPoints();
        // Cleared after the list is filled, so a thread that sees the request return to zero also
        // sees the finished points.
        mMouthRequest.store(0);
    }
    // The dinner table follows its diners once they have moved.
    if (cSpecFood* food = currentFood()) food->updateDinner();
}

// Follows the attacker's first attack info to its victim and judges by the victim's flags; when no
// victim is found the chain is over. TDOWN on the victim keeps it alive whatever the other flags
// say.
bool tChrPostProcess::isHitChainBroken(const tCharacter& character) {
    const cAttackInfo& info = *character.mAttackInfos[0];
    const sCharacter* characters = sCharacter::get();
    const tCharacter* victim = info.mState == 1 && info.mVictimId != 0 && characters
                                   ? characters->findCharacter(info.mVictimId)
                                   : nullptr;
    if (!victim) return true;
    const uint32_t act = victim->getFlagWord(1);
    const uint32_t state = victim->getFlagWord(2);
    if (act & C::ACT_FLAG_TDOWN) return false;
    if ((state & C::STATE_FLAG_DAMAGE) && (state & C::STATE_FLAG_RESUME_STIFF) &&
        (character.getFlagWord(2) & C::STATE_FLAG_HIT_FRAME))
        return true;
    if (!(state & C::STATE_FLAG_DAMAGE) && !(act & C::ACT_FLAG_DAMAGE)) return true;
    // At least one damage flag is set by now. With ACT_FLAG_DAMAGE alone, no DOWN, no NO_EVADE and
    // a stiff time of 0 the chain ends; a stiff time of 5 or STATE_FLAG_DAMAGE keeps it going.
    return (act & C::ACT_FLAG_DAMAGE) && !(act & C::ACT_FLAG_DOWN) && !(state & C::STATE_FLAG_DAMAGE) &&
           std::fabs(victim->mStiffTime[1]) < C::kMinDelta && !(victim->getFlagWord(4) & C::EX_FLAG_NO_EVADE);
}

bool tChrPostProcess::takesPartInContacts(const tCharacter& character, bool bodyTest) {
    if (isNoActive(character)) return false;
    if (character.mSysFlag & (C::SYS_FLAG_NOT_HITTABLE | C::SYS_FLAG_NO_GROUND_STEP)) return false;
    if (character.getFrameDelta() < C::kMinDelta) return false;
    const uint32_t switches = character.getFlagWord(3);
    if (switches & C::SWITCH_FLAG_DISP) return false;
    if (!bodyTest) return true;
    return !(switches & C::SWITCH_FLAG_TOUCH) && !(character.getFlagWord(2) & C::STATE_FLAG_SCREEN_OUT);
}

void tChrPostProcess::followRigidBody(tCharacter& character) {
    btRigidBody* body = character.mpRigidBody;
    if (!body) return;
    auto* shape = dynamic_cast<btConvexInternalShape*>(body->getCollisionShape());
    if (!shape) return;
    btVector3 extents = shape->getImplicitShapeDimensions();
    const float height = character.mHeight;
    const float radius = extents.x();
    const Vx::Vec3& position = character.getPosition();
    float centre = 0.0f;
    if (character.getFlagWord(1) & C::ACT_FLAG_FLOAT) {
        extents.setY(height - radius);
        centre = position.y + height;
    } else {
        // With height 160, radius 20 and position y 0, the y extent becomes 125 and the centre
        // 180; the floating branch gives 140 and 160. The clamp stops a height below 15 plus the
        // radius from giving a negative size.
        extents.setY(std::max(0.0f, height - 15.0f - radius));
        centre = position.y + height + 30.0f - radius * 0.5f;
    }
    shape->setImplicitShapeDimensions(extents);
    btTransform transform = body->getWorldTransform();
    transform.setOrigin(btVector3(position.x, centre, position.z));
    body->setWorldTransform(transform);
}

void tChrPostProcess::updateContacts() {
    forEachCharacter(
        [](tCharacter& character) { character.clearFlag(2, C::STATE_FLAG_BODY | C::STATE_FLAG_FIELD); });
    std::vector<tCharacter*> all;
    forEachCharacter([&all](tCharacter& character) { all.push_back(&character); });
    for (tCharacter* a : all) {
        if (!takesPartInContacts(*a, true)) continue;
        // Called for both orders of a pair and also for a character with itself, and b is not
        // filtered here, so pushBody has to cope with both.
        for (tCharacter* b : all) a->pushBody(*b);
    }
    runGroundJobs(all);
    for (tCharacter* character : all) character->updateScreenState();
}

void tChrPostProcess::runGroundJobs(const std::vector<tCharacter*>& characters) {
    Vx::sTask* tasks = Vx::sTask::get();
    for (tCharacter* character : characters) {
        // Reset ahead of the filter, so a character that sits out does not keep last frame's
        // ground results.
        character->resetGroundResults();
        if (!takesPartInContacts(*character, false)) continue;
        followRigidBody(*character);
        const bool noWall = (character->getFlagWord(3) & C::SWITCH_FLAG_WALL) ||
                            (character->mAbility->getFlagsB() & cChrAbility::FLAG_B_NO_WALL);
        if (noWall) continue;
        // The queue runs itself when its slots are full, so any number of characters fits.
        if (tasks) {
            tasks->addJob(character, &groundJob);
        } else {
            groundJob(character);
        }
    }
    if (tasks) tasks->runJobs(false);
}

void tChrPostProcess::rebuildMouthPoints() {
    mMouthPoints.clear();
    forEachCharacter([this](tCharacter& character) {
        if (isNoActive(character) || (character.getFlagWord(2) & C::STATE_FLAG_SCREEN_OUT)) return;
        if (character.getFlagWord(3) & (C::SWITCH_FLAG_TARGET | C::SWITCH_FLAG_VISIBLE | C::SWITCH_FLAG_DISP))
            return;
        const cChrDatabase* database = character.mDatabase;
        if (!database || !database->mModel || database->mModel->mMouth.mName.empty() || !character.mModel)
            return;
        const cChrDbModel::JOINT_T& mouth = database->mModel->mMouth;
        // Skipped characters leave no gap in the list, so an index does not tell whose mouth a
        // point is.
        mMouthPoints.push_back(
            Vx::Vec3::transform(mouth.mOffset, character.getJointMatrix(mouth.mName.c_str())));
    });
}
