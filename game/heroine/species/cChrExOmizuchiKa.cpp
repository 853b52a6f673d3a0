/*
 * Ties effects and sounds started by scripts to the life of this head. Scripts append id pairs
 * through commandAddOwnedEffect, and the destructor looks each one up and kills what it still
 * finds. Ids are stored rather than pointers, so an effect that ended earlier is simply not found.
 */
#include "heroine/species/cChrExOmizuchiKa.h"

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/tCharacter.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "system/sLogger.h"

cChrExOmizuchiKa::cChrExOmizuchiKa(tCharacter& owner) : iChrExOmizuchiChild(owner) {}

cChrExOmizuchiKa::~cChrExOmizuchiKa() {
    Vx::sEffect* effects = Vx::sEffect::get();
    Vx::sAudio* audio = Vx::sAudio::get();
    for (const auto& [effect, sound] : mOwnedEffects) {
        if (effects) {
            if (Vx::cEftGroup* group = effects->findGroup(effect)) group->kill();
        }
        if (audio && sound != 0) {
            // The lock spans lookup and kill, so the channel is handled under the same hold that
            // found it.
            Vx::cScopedLock lock(audio);
            if (Vx::cAudioChannel* channel = audio->findChannel(static_cast<int32_t>(sound))) {
                if (channel->isLiveChannel()) channel->kill();
            }
        }
    }
}

const iChrExOmizuchiChild::PARENT_JOINT_T& cChrExOmizuchiKa::getParentJoint() const {
    static constexpr PARENT_JOINT_T kJoint{"Root_Neck_Hi"};
    return kJoint;
}

void cChrExOmizuchiKa::commandAddOwnedEffect(tCharacter& head, uint32_t effect, uint32_t sound) {
    auto* ka = dynamic_cast<cChrExOmizuchiKa*>(head.mChrEx.get());
    if (!ka) {
        VX_WARNING("cChrExOmizuchiKa::addOwnedEffect: %s is not the Ka head", head.getName().c_str());
        return;
    }
    // Pairs are not checked for duplicates and stay listed until the head is destroyed.
    ka->mOwnedEffects.emplace_back(effect, sound);
}
