/*
 * Runs a boss made of three characters that meet in a named platoon and change stage together. The
 * constructor joins the platoon, installs the shared combination as its update callback if none is
 * there, and creates the part object that fits the owner's body; reset, both updates and draw go
 * on to that part. The callback adds up the members' HP ratios and hands all three their next
 * actions at once. The command functions at the end take a character, look up its extension or
 * part, and log a warning when what they need isn't there.
 */
#include "heroine/species/cChrExKikoudouji.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "character/cChrEnemy.h"
#include "character/cChrPlatoon.h"
#include "character/cChrTarget.h"
#include "character/iChrLife.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "heroine/species/cKikoudoujiBody.h"
#include "heroine/species/cKikoudoujiBodyKagami.h"
#include "system/Hash.h"
#include "system/sLogger.h"

// --- Combination.

uint8_t cKikoudoujiCombination::stageForHp(float sum) {
    // Counting stops at the first threshold the sum doesn't exceed, so kThresholds has to be in
    // ascending order. It may not hold more entries than kLastStage either, or the subtraction
    // would wrap. A sum at or below the first threshold gives kLastStage.
    uint8_t passed = 0;
    for (const float threshold : kThresholds) {
        if (!(sum > threshold)) break;
        ++passed;
    }
    return static_cast<uint8_t>(kLastStage - passed);
}

cKikoudoujiCombination* cKikoudoujiCombination::find(cChrPlatoon& platoon) {
    // The callback itself holds the combination, so it is recognised by its stored type: an empty
    // callback or one of another type gives null.
    const CALLBACK_T* callback = platoon.mUpdateCallback.target<CALLBACK_T>();
    return callback ? callback->mCombination.get() : nullptr;
}

bool cKikoudoujiCombination::onPlatoonUpdate(cChrPlatoon& platoon) {
    const std::vector<uint32_t> ids = platoon.getMembers();
    // With more or fewer than three members the HP isn't even read. Each way out of this function
    // answers true.
    if (ids.size() != 3) return true;
    const sCharacter* characters = sCharacter::get();
    if (!characters) return true;

    float sum = 0.0f;
    std::vector<tCharacter*> members;
    for (const uint32_t id : ids) {
        tCharacter* member = characters->findCharacter(id);
        // A member that can't be found adds nothing and so lowers the sum, but it can't set off a
        // stage by that: it is missing from members too, and fewer than three can then be ready.
        if (!member) continue;
        if (const iChrLife* life = member->getMainLife()) sum += life->getHpRate();
        members.push_back(member);
    }
    const uint8_t wanted = stageForHp(sum);
    // The stage only goes up here, so regained HP doesn't replay an earlier one. A large loss can
    // skip stages, and then a single round of actions is sent.
    if (mStage >= wanted) return true;

    // The three start together or not at all: one still reeling from a hit, or gone, makes
    // the set wait for the next frame.
    std::vector<tCharacter*> ready;
    for (tCharacter* member : members) {
        if (member->mBody >= 3) continue;
        if (member->getFlagWord(1) & tCharacter::ACT_FLAG_DAMAGE) continue;
        ready.push_back(member);
    }
    if (ready.size() != 3) return true;
    // The order must not depend on who joined first: with bodies 0, 1 and 2, j equals the body
    // number.
    std::stable_sort(ready.begin(), ready.end(),
                     [](const tCharacter* a, const tCharacter* b) { return a->mBody < b->mBody; });
    for (size_t j = 0; j < ready.size(); ++j) {
        ready[j]->mActionRequest.mKind = 1;
        // The old stage shifts the table by one entry per stage: with mStage at 1, the three take
        // entries 1, 2 and 3, wrapped at the table's end.
        ready[j]->mActionRequest.mAction = static_cast<int16_t>(kActions[(mStage + j) % std::size(kActions)]);
    }
    // Set after the loop, which still needs the old value, and only once the actions are out; the
    // early return above leaves the stage unchanged, so the next update tries again.
    mStage = wanted;
    return true;
}

// --- Extension.

cChrExKikoudouji::cChrExKikoudouji(tCharacter& owner) : iChrEx(owner) {
    if (sCharacter* characters = sCharacter::get()) {
        if (cChrPlatoon* platoon = characters->getNamedPlatoon(kPlatoonName)) {
            platoon->addMember(owner, cChrPlatoon::MEMBER_NAMED);
            // The lock covers both the look-up and the assignment. Without it two members created
            // at the same time could each find nothing, and the second would replace the first's
            // combination and its stage.
            std::lock_guard lock(platoon->getMutex());
            if (!cKikoudoujiCombination::find(*platoon))
                platoon->mUpdateCallback =
                    cKikoudoujiCombination::CALLBACK_T{std::make_shared<cKikoudoujiCombination>()};
        }
    }
    // The part is chosen once, from the body the owner has at this moment. Other bodies get none
    // and still count in the platoon, so mBody may be null and the calls below test it.
    if (owner.mBody == BODY_MAGATAMA)
        mBody = std::make_unique<cKikoudoujiBodyMagatama>(*this);
    else if (owner.mBody == BODY_KAGAMI)
        mBody = std::make_unique<cKikoudoujiBodyKagami>(*this);
    if (mBody) mBody->reset();
}

cChrExKikoudouji::~cChrExKikoudouji() = default;

void cChrExKikoudouji::reset() {
    if (mBody) mBody->reset();
}

void cChrExKikoudouji::updateA() {
    if (mBody) mBody->updateA();
}

void cChrExKikoudouji::updateB() {
    if (mBody) mBody->updateB();
}

void cChrExKikoudouji::draw() {
    if (mBody) mBody->draw();
}

Vx::Vec3 cChrExKikoudouji::getFormationPoint(uint8_t kind) const {
    static constexpr const char* kLocators[4] = {"Locator_FormationU", nullptr, "Locator_FormationL",
                                                 "Locator_FormationR"};
    // Kind 1 has no locator name and kinds from 4 on lie outside the table; these, and a stage
    // lacking the named locator, use the computed point below.
    if (kind < std::size(kLocators) && kLocators[kind]) {
        if (const auto* locator = iKikoudoujiBody::findStageLocator(Vx::hashString(kLocators[kind])))
            return locator->mPosition;
    }
    Vx::Vec3 base;
    // The target's centre comes first, then the enemy's entry target; with neither, base keeps its
    // default value.
    const cChrTarget* target = mOwner.mTarget.get();
    if (target && target->mKind != cChrTarget::KIND_NONE)
        base = target->mCenterPoint;
    else if (mOwner.mEnemy)
        base = mOwner.mEnemy->mEntryTarget;
    // The offsets follow the world's axes, not the boss's facing: kind 0 lies above the base, 2
    // toward negative x and 3 toward positive x.
    switch (kind) {
        case 0:
            return base + Vx::Vec3(0.0f, kFormationDistance, 0.0f);
        case 2:
            return base - Vx::Vec3(kFormationDistance, 0.0f, 0.0f);
        case 3:
            return base + Vx::Vec3(kFormationDistance, 0.0f, 0.0f);
        default:
            return base;
    }
}

// --- Script operations.

cChrExKikoudouji* cChrExKikoudouji::find(tCharacter& boss, const char* command) {
    // The cast gives null both for a character without an extension and for one of another
    // species, so the two cases share one warning.
    auto* ex = dynamic_cast<cChrExKikoudouji*>(boss.mChrEx.get());
    if (!ex) VX_WARNING("cChrExKikoudouji::%s: %s is not a Kikoudouji", command, boss.getName().c_str());
    return ex;
}

iKikoudoujiBody* cChrExKikoudouji::findBody(tCharacter& boss, const char* command) {
    cChrExKikoudouji* ex = find(boss, command);
    // find has already logged this case, so a failed command leaves one warning, not two.
    if (!ex) return nullptr;
    if (!ex->mBody)
        VX_WARNING("cChrExKikoudouji::%s: body %u of %s has none to act on", command,
                   static_cast<unsigned>(boss.mBody), boss.getName().c_str());
    return ex->mBody.get();
}

cKikoudoujiBodyMagatama* cChrExKikoudouji::findMagatama(tCharacter& boss, const char* command) {
    iKikoudoujiBody* body = findBody(boss, command);
    auto* jewel = dynamic_cast<cKikoudoujiBodyMagatama*>(body);
    // Warns only for a part of the wrong kind; a missing one was reported by findBody. The result
    // is null in both cases.
    if (body && !jewel)
        VX_WARNING("cChrExKikoudouji::%s: body %u of %s is not the Magatama", command,
                   static_cast<unsigned>(boss.mBody), boss.getName().c_str());
    return jewel;
}

cKikoudoujiBodyKagami* cChrExKikoudouji::findKagami(tCharacter& boss, const char* command) {
    iKikoudoujiBody* body = findBody(boss, command);
    auto* mirror = dynamic_cast<cKikoudoujiBodyKagami*>(body);
    if (body && !mirror)
        VX_WARNING("cChrExKikoudouji::%s: body %u of %s is not the Kagami", command,
                   static_cast<unsigned>(boss.mBody), boss.getName().c_str());
    return mirror;
}

void cChrExKikoudouji::commandStopAll(tCharacter& boss, bool fade) {
    if (iKikoudoujiBody* body = findBody(boss, "stopAll")) body->stopAll(fade);
}

Vx::Vec3 cChrExKikoudouji::commandGetFormationPoint(tCharacter& boss, uint8_t kind) {
    // Asks for the extension alone, so a body without a part object can get its formation point as
    // well.
    const cChrExKikoudouji* ex = find(boss, "getFormationPoint");
    return ex ? ex->getFormationPoint(kind) : Vx::Vec3();
}

Vx::cEftGroup* cChrExKikoudouji::commandSpawnEffect(tCharacter& boss, const char* name,
                                                    const Vx::Vec3& offset) {
    iKikoudoujiBody* body = findBody(boss, "spawnEffect");
    // Callers have to expect null, which comes back after the warning when the character has no
    // part.
    return body ? body->spawnEffect(name, offset) : nullptr;
}

Vx::cAudioChannel* cChrExKikoudouji::commandPlaySound(tCharacter& boss, uint16_t index,
                                                      const Vx::Vec3& offset) {
    iKikoudoujiBody* body = findBody(boss, "playSound");
    return body ? body->playSound(index, offset) : nullptr;
}

void cChrExKikoudouji::commandClearPath(tCharacter& boss) {
    // On a body other than the Magatama the path calls end with the warning and change nothing.
    if (cKikoudoujiBodyMagatama* jewel = findMagatama(boss, "clearPath")) jewel->clearPath();
}

void cChrExKikoudouji::commandStartPath(tCharacter& boss, int32_t frames, uint8_t curveKind,
                                        float curveParam) {
    if (cKikoudoujiBodyMagatama* jewel = findMagatama(boss, "startPath"))
        jewel->startPath(frames, curveKind, curveParam);
}

void cChrExKikoudouji::commandAddPathPoint(tCharacter& boss, const Vx::Vec3& offset) {
    if (cKikoudoujiBodyMagatama* jewel = findMagatama(boss, "addPathPoint")) jewel->addPathPoint(offset);
}

void cChrExKikoudouji::commandAimLaser(tCharacter& boss, const uint8_t* record, size_t size) {
    if (cKikoudoujiBodyKagami* mirror = findKagami(boss, "aimLaser")) mirror->aimLaser(record, size);
}

void cChrExKikoudouji::commandStartLaser(tCharacter& boss, uint32_t effect0, uint32_t effect1) {
    if (cKikoudoujiBodyKagami* mirror = findKagami(boss, "startLaser")) mirror->startLaser(effect0, effect1);
}

void cChrExKikoudouji::commandStopLaser(tCharacter& boss) {
    if (cKikoudoujiBodyKagami* mirror = findKagami(boss, "stopLaser")) mirror->stopLaser();
}

const Vx::Matrix* cChrExKikoudouji::commandGetLaserMatrix(tCharacter& boss) {
    cKikoudoujiBodyKagami* mirror = findKagami(boss, "getLaserMatrix");
    // Points into the part itself, so it may be used only while that part exists.
    return mirror ? &mirror->mLaser.mLaserMatrix : nullptr;
}

void cChrExKikoudouji::commandReposition(tCharacter& boss) {
    // Goes through the common part interface, so both kinds of part take it, unlike the path and
    // laser commands.
    if (iKikoudoujiBody* body = findBody(boss, "reposition")) body->reposition();
}
