#include "particle/cFxSpawner.h"

#include "audio/cAudioChannel.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "math/cAttachment.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "system/cRandomPool.h"

void cFxSpawner::spawn(const Vx::Vec3& position, const Vx::Vec3& direction, FX_PLAY_T& play) const {
    // The smallest positive normal float: no Doppler shift worth hearing.
    constexpr float kSmallestNormal = 1.17549435e-38f;
    const Vx::cAttachment at(position);
    const ::sEffect* game = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    const Vx::cEftGroup* group =
        effects ? effects->spawnToward(game ? game->findResource(mEffect) : nullptr, at, direction) : nullptr;
    play.mGroupId = group ? group->mId : 0;

    if ((mSound & 0x8000u) != 0) return;
    sAudio* audio = sAudio::get();
    Vx::cAudioChannel* channel = audio ? audio->play(0, mSound, 0, 0) : nullptr;
    if (!channel) return;
    channel->setAttachment(at, play.mDistance, kSmallestNormal, 0);
    // Drawn in every case, so the random sequence does not depend on the channel's state.
    const float pitch = Vx::randomFloat(play.mPitch.mMin, play.mPitch.mMax);
    if (channel->isLiveChannel()) channel->setPitch(pitch);
    play.mChannelSerial = channel->getSerial();
}
