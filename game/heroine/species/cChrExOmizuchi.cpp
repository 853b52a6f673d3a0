/*
 * Makes the boss's two heads as characters of their own and ties them to the body. The first
 * updateA after construction or a reset that finds a model runs spawnChildren, which then raises
 * mChildrenMade so that later updates skip it. The recorded ids outlive a reset, so heads that
 * still exist are kept and not doubled.
 */
#include "heroine/species/cChrExOmizuchi.h"

#include <algorithm>

#include "character/cChrStatus.h"
#include "character/cChrTeam.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "heroine/species/cOmizuchiExPlatoon.h"
#include "heroine/species/iChrExOmizuchiChild.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTask.h"

cChrExOmizuchi::cChrExOmizuchi(tCharacter& owner) : iChrEx(owner) {
    cOmizuchiExPlatoon::join(owner);
}

cChrExOmizuchi::~cChrExOmizuchi() = default;

void cChrExOmizuchi::reset() {
    mChildrenMade = 0;
}

void cChrExOmizuchi::updateA() {
    if (!mChildrenMade) spawnChildren();
}

void cChrExOmizuchi::spawnChildren() {
    // Returning here leaves mChildrenMade at 0, so the next updateA tries again.
    if (!mOwner.getModel()) return;
    sCharacter* characters = sCharacter::get();
    if (!characters) return;
    for (uint32_t i = 0; i < kHeadCount; ++i) {
        if (characters->findCharacter(mChildIds[i])) continue;
        // A missing record would otherwise be asked for, and refused, on every reset.
        if (!characters->findDatabase(Vx::hashString(kHeads[i]))) {
            VX_WARNING("cChrExOmizuchi::spawnChildren: no character record %s; that head is not made",
                       kHeads[i]);
            continue;
        }
        cChrCreateParamEnemy param(mOwner.mTeam ? mOwner.mTeam->getIndex() : 1, kHeads[i]);
        const uint8_t list = mOwner.getList();
        // A body on list n puts its heads on n + 1; the cap makes a body on the last list share it
        // with them.
        param.mTaskList = static_cast<uint8_t>(std::min<uint32_t>(
            (list < Vx::sTask::kListCount ? list : param.mTaskList) + 1u, Vx::sTask::kListCount - 1u));
        param.mGround = 3;
        param.mStatus.mLevelMode = 1;
        param.mStatus.mLevel = static_cast<int16_t>(mOwner.mStatus ? mOwner.mStatus->mLevel : 0);
        tCharacter* head = characters->createCharacterInstance(param);
        if (!head) continue;
        mChildIds[i] = head->getId();
        // The id is already recorded, so a character with another extension still counts as made.
        // The parent id is stored first because attachToParent is given no argument.
        if (auto* child = dynamic_cast<iChrExOmizuchiChild*>(head->mChrEx.get())) {
            child->mParentCharacterId = mOwner.getId();
            child->attachToParent();
        }
    }
    // Raised even when a head could not be made; that head waits for the next reset.
    mChildrenMade = 1;
}
