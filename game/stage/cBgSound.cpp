/*
 * Ties an audio channel to the lifetime of a record: making one fades a day- or night-bound
 * channel to its volume for the current time, deleting one kills the channel. The channel is held
 * by key and looked up anew both times.
 */
#include "stage/cBgSound.h"

#include <algorithm>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"

namespace {

bool isDaytimeNow() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    // Counts as day when there is no date.
    return date ? date->isDaytime() : true;
}

}  // namespace

cBgSound::cBgSound(int32_t channelKey, uint32_t flags, const Vx::cRangeValue<float>& volume)
    : mChannel(channelKey), mFlags(flags), mVolume(volume) {
    if (!followsTime()) return;
    Vx::sAudio* audio = Vx::sAudio::get();
    Vx::cAudioChannel* channel = audio ? audio->findChannel(mChannel) : nullptr;
    if (!channel) return;
    // A range maximum of 1.2 is cut to 1.0 here.
    const float target = std::clamp(targetVolume(isDaytimeNow()), 0.0f, 1.0f);
    channel->startVolumeFade(channel->mVolume.mCurrent, target, kStartFadeFrames);
}

cBgSound::~cBgSound() {
    Vx::sAudio* audio = Vx::sAudio::get();
    // Only a live channel is found; one that ended is not touched.
    if (Vx::cAudioChannel* channel = audio ? audio->findChannel(mChannel) : nullptr) channel->kill();
}
