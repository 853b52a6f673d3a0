/*
 * Looks up managers and resources on each call and gives up quietly when one is absent.
 */
#include "heroine/cloth/ClothFx.h"

#include <cfloat>

#include "audio/cAudioChannel.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "math/cAttachment.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "system/Hash.h"

uint32_t cloth_spawnEffect(const char* path, const Vx::Vec3& at, const Vx::Vec3& direction) {
    const ::sEffect* resources = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    // Two different managers are needed: the global one finds the resource, the Vx one spawns it.
    if (!resources || !effects) return 0;
    const Vx::cEftResChain* resource = resources->findResource(Vx::hashString(path));
    if (!resource) return 0;
    const Vx::cEftGroup* group = effects->spawnToward(resource, Vx::cAttachment(at), direction);
    return group ? group->mId : 0;
}

void cloth_playSound(uint16_t id, const Vx::Vec3& at, float range) {
    ::sAudio* audio = ::sAudio::get();
    if (!audio) return;
    // FLT_MIN is the smallest positive normal float, not a negative limit. play may return null,
    // hence the check.
    if (Vx::cAudioChannel* channel = audio->play(0, id))
        channel->setAttachment(Vx::cAttachment(at), range, FLT_MIN, 0);
}
