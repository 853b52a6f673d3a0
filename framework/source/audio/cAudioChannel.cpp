#include "audio/cAudioChannel.h"

#include <algorithm>

namespace Vx {

void cAudioChannel::setVolume(float volume, int32_t frames) {
    if (!isLiveChannel()) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (frames > 0) {
        startVolumeFade(mVolume.mCurrent, volume, frames);
    } else {
        mVolume = {volume, volume, volume, 0};
    }
}

void cAudioChannel::startVolumeFade(float from, float to, int32_t frames) {
    if (!isLiveChannel()) return;
    from = std::clamp(from, 0.0f, 1.0f);
    to = std::clamp(to, 0.0f, 1.0f);
    mVolume.mCurrent = from;
    mVolume.mStart = from;
    mVolume.mEnd = to;
    mVolume.mFrames = from != to ? frames : 0;
}

void cAudioChannel::resume(int32_t frames) {
    if (!isLiveChannel() || !(mFlags & FLAG_PAUSE_FADE)) return;
    if (mChannelState == CH_PAUSED) {
        // Just above silence, so the next update does not take the fade for finished.
        mPauseGain = 0.00002f;
        mChannelState = CH_PLAYING;
    }
    mFlags &= static_cast<uint8_t>(~FLAG_PAUSE_FADE);
    if (frames > 0) {
        mPauseRate = 1.0f / static_cast<float>(frames);
    } else {
        mPauseGain = 1.0f;
        mPauseRate = 1.0f;
    }
}

}  // namespace Vx
