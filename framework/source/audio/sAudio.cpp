#include "audio/sAudio.h"

namespace Vx {

namespace {

bool isExcluded(const cAudioChannel& channel, uint32_t exclusionMask) {
    if (channel.mCategory >= cAudioChannel::CATEGORY_ENV) return false;
    return (exclusionMask >> channel.mCategory) & 1u;
}

}  // namespace

sAudio::sAudio() {
    mChannels.reserve(128);
}

void sAudio::setBgmVolume(float volume) {
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        if (channel->isLiveChannel() && channel->mCategory == cAudioChannel::CATEGORY_BGM) {
            channel->setVolume(volume, 15);
        }
    }
}

void sAudio::resumeAll(int32_t frames, uint32_t exclusionMask) {
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        if (channel->mChannelState <= cAudioChannel::CH_PAUSED && !isExcluded(*channel, exclusionMask)) {
            channel->resume(frames);
        }
    }
}

int32_t sAudio::getUserVolume(uint32_t index) const {
    return index < kUserVolumeCount ? mUserVolume[index] : 0;
}

void sAudio::setUserVolume(uint32_t index, int32_t volume) {
    if (index >= kUserVolumeCount) return;
    mUserVolume[index] = volume < 0 ? 0 : (volume > mUserVolumeMax ? mUserVolumeMax : volume);
}

}  // namespace Vx
