/*
 * Settles the characters at the start of a frame and takes them out in stages through their
 * mRemove value. The queue is served after removeMembers, so a queued id needs several frames:
 * mRemove becomes 2 in the first, the character vanishes and goes to 3 in the second, and is
 * killed and leaves its team in the third. Only the id queue is guarded by the mutex.
 */
#include "character/tChrPreProcess.h"

#include <algorithm>

#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"

namespace {

template <class Fn>
void forEachCharacter(sCharacter& characters, Fn&& fn) {
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        for (tCharacter* member : characters.getTeam(team).getMembers()) fn(*member);
    }
}

}  // namespace

void tChrPreProcess::updateA() {
    sCharacter* characters = sCharacter::get();
    // The steps below use sCharacter without a null check of their own and rely on this one.
    if (!characters) return;
    forEachCharacter(*characters, [](tCharacter& character) { character.preUpdate(); });
    applyDayNightChange();
    removeMembers();
    serveRemoveQueue();
}

void tChrPreProcess::requestRemove(uint32_t id) {
    std::lock_guard lock(mMutex);
    mRemoveIds.push_back(id);
}

// Reaches only ids still in the queue; once serveRemoveQueue has set mRemove, the removal goes on.
void tChrPreProcess::cancelRemove(uint32_t id) {
    std::lock_guard lock(mMutex);
    std::erase(mRemoveIds, id);
}

size_t tChrPreProcess::getQueuedCount() const {
    std::lock_guard lock(mMutex);
    return mRemoveIds.size();
}

bool tChrPreProcess::isEventBusy(const tCharacter& character) {
    const cEventObject* event = character.mStageEvent ? character.mStageEvent->mpEventObject : nullptr;
    if (!event) return false;
    const auto* script = static_cast<const cEvComScript*>(event->findComponent(iEventComponent::TYPE_SCRIPT));
    return script && script->isRunning();
}

void tChrPreProcess::applyDayNightChange() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date || !(date->mFlags & cSpecDate::FLAG_DAYNIGHT_CHANGED)) return;
    const bool daytime = date->isDaytime();
    forEachCharacter(*sCharacter::get(), [daytime](tCharacter& character) {
        if (character.isPlayer()) return;
        character.mStatus->applyParameters();
        const cChrDatabase* database = character.mDatabase;
        // The parameters above are applied at both changes, but the night eyes start only at
        // nightfall and only for a database with the flag and a model that has eyes.
        if (daytime || !database || !(database->mFlag & cChrDatabase::FLAG_NIGHT_EYE_BRIGHT)) return;
        if (!database->mModel || database->mModel->mEyes.empty()) return;
        // The contents end by themselves once daytime returns.
        if (cChrAbilityContents* night = character.startNightEyes())
            night->mFlagsA |= cChrAbilityContents::FLAG_END_AT_DAYTIME;
    });
}

void tChrPreProcess::removeMembers() {
    sCharacter* characters = sCharacter::get();
    for (size_t index = 0; index < sCharacter::kTeamCount; ++index) {
        cChrTeam& team = characters->getTeam(index);
        team.mCounter = 0;
        for (tCharacter* member : team.getMembers()) {
            // A member already dying by another route only leaves the team; it is not killed
            // again.
            if (member->getState() >= Vx::Task::STATE_DYING) {
                team.erase(member);
                continue;
            }
            switch (member->mRemove) {
                case 1:
                    member->vanish();
                    // The value is checked again because vanish may have changed it, and a
                    // stronger request must not be wiped.
                    if (member->mRemove == 1) member->mRemove = 0;
                    break;
                case 2:
                    member->vanish();
                    member->mRemove = 3;
                    break;
                case 3:
                    member->kill();
                    team.erase(member);
                    break;
                default:
                    break;
            }
        }
    }
}

void tChrPreProcess::serveRemoveQueue() {
    const sCharacter* characters = sCharacter::get();
    std::lock_guard lock(mMutex);
    std::erase_if(mRemoveIds, [characters](uint32_t id) {
        tCharacter* character = characters->findCharacter(id);
        if (!character) return true;
        if (isEventBusy(*character)) return false;
        // Raises 0 or 1 to 2 but leaves 3 alone, since lowering it would repeat the vanish and put
        // off the kill by a frame. A duplicate id therefore changes nothing.
        if (character->mRemove < 2) character->mRemove = 2;
        return true;
    });
}
