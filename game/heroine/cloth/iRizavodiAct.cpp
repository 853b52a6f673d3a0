/*
 * Holds what the heroine's cloth actions share: access to the owner, the tip and its hit through
 * the component, the one-time caught reaction, and the squaring up when an action ends. Lookups go
 * through the component on each call, so a missing tip or hit shows up as null and callers must
 * check for it.
 */
#include "heroine/cloth/iRizavodiAct.h"

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "flow/iGame.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/iRizavodiHit.h"
#include "math/ScalarMath.h"

bool cloth_isSideView() {
    const iGame* game = iGame::get();
    return game && game->mMoveMode == 0;
}

iRizavodiAct::iRizavodiAct(cChrRizavodi& rizavodi, uint32_t hitId) : mHitId(hitId), mRizavodi(&rizavodi) {}

iRizavodiAct::~iRizavodiAct() {
    // The owner is reached through the component even here, so both must outlive the action.
    tCharacter& owner = getOwner();
    if (cloth_isSideView()) {
        Vx::Vec3 position = owner.getPosition();
        position.z = 0.0f;
        owner.setPosition(position);
    }
    // The sign of the wrapped yaw picks the side: -160 becomes -90, 35 becomes 90, and exactly 0
    // also goes to 90.
    owner.mAngle = Vx::Vec3(0.0f, Vx::wrapAngleDeg(owner.mAngle.y) < 0.0f ? -90.0f : 90.0f, 0.0f);
}

tCharacter& iRizavodiAct::getOwner() const {
    return *mRizavodi->mOwner;
}

cRizavodiTopEx* iRizavodiAct::getTip() const {
    return mRizavodi->getTip();
}

iRizavodiHit* iRizavodiAct::getHit() const {
    const cRizavodiTopEx* tip = getTip();
    return tip ? tip->getHit() : nullptr;
}

tCharacter* iRizavodiAct::getHeldCharacter() const {
    return mRizavodi->getHeldCharacter();
}

float iRizavodiAct::getFrameDelta() const {
    return getOwner().getFrameDelta();
}

void iRizavodiAct::updateB() {
    if (!mbCaughtSent) sendCaught();
    // Set even when sendCaught gave up, so the first call decides for the whole action.
    mbCaughtSent = true;
}

void iRizavodiAct::sendCaught() {
    const iRizavodiHit* hit = getHit();
    if (!hit || !hit->isCharacter()) return;
    tCharacter* target = getHeldCharacter();
    if (!target) return;
    if (target->mAbility && (target->mAbility->getFlagsB() & cChrAbility::FLAG_B_NO_DAMAGE_THROW)) return;
    if (target->isArmored(true)) return;
    const bool damaged = (target->getFlagWord(1) & tCharacter::ACT_FLAG_DAMAGE) ||
                         (target->getFlagWord(2) & tCharacter::STATE_FLAG_DAMAGE);
    if (!damaged) return;
    const tCharacter& owner = getOwner();
    // A target already playing the caught action with this owner as its partner is not thrown
    // again.
    if (target->mAction == kCaughtAction && target->mThrowPartner == owner.getId()) return;
    const sCharacter* characters = sCharacter::get();
    tChrPostProcess* post = characters ? characters->getPostProcess() : nullptr;
    if (!post) return;
    cChrThrowManager::THROW_REQUEST_T request;
    request.mThrowerId = owner.getId();
    request.mThrownId = target->getId();
    request.mThrowerAction = -1;
    request.mThrownAction = kCaughtAction;
    request.ThrowF = kThrowFlags;
    post->mThrowManager.request(request);
}
