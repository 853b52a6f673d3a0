#include "character/tCharacter.h"

Vx::cAttachment tCharacter::createJointAttachment(const char* joint, const Vx::Vec3& offset) const {
    (void)joint;
    return Vx::cAttachment::onJoint(&mMatrix, nullptr, &mMatrix, offset);
}

float tCharacter::calcAttackPower(const tCharacter& character, uint8_t attribute, float& rate) {
    character.mLastPowerAttribute = attribute;
    rate *= character.mAttackRateScale;
    return character.mAttackPower;
}

void tCharacter::countHit(tCharacter* attacking, iAttacker& attacker, const cAttackData* data,
                          tCharacter& target) {
    HIT_CALL_T call;
    call.mCall = HIT_CALL_T::COUNT;
    call.mpAttacker = &attacker;
    call.mpAttacking = attacking;
    call.mpData = data;
    target.mHitCalls.push_back(call);
}

void tCharacter::afterHitTaken(iChrLife* life, tCharacter* attacking, const cAttackData* data,
                               const Vx::Vec3& contact, const Vx::Vec3& direction) {
    HIT_CALL_T call;
    call.mCall = HIT_CALL_T::AFTER;
    call.mpAttacking = attacking;
    call.mpData = data;
    call.mpLife = life;
    call.mContact = contact;
    call.mDirection = direction;
    mHitCalls.push_back(call);
}

Vx::Vec3 tCharacter::localToWorld(const Vx::Vec3& offset, bool worldAxes) const {
    if (worldAxes) return mPosition + offset;
    return mPosition + Vx::Vec3::transformNormal(offset, mMatrix);
}

void tCharacter::setPosition(const Vx::Vec3& position) {
    mPosition = position;
    mMatrix.r3.x = position.x;
    mMatrix.r3.y = position.y;
    mMatrix.r3.z = position.z;
}

bool chrMove_applyAnimationRequest(const CHR_ANM_REQUEST_T& request, tCharacter& character) {
    if (request.mKey == 0xFFFFFFFFu) return false;
    character.mAnmRequest = 0xFFFFFFFFu;
    character.mAnmRequestBlend = 6;
    character.mAnmPlaying = request;
    ++character.mAnmPlayCount;
    if (request.mNextKey != 0xFFFFFFFFu) {
        character.mAnmRequest = request.mNextKey;
        character.mAnmRequestBlend = request.mNextBlend;
    }
    return true;
}
