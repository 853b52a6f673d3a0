/*
 * Starts a set of tracks together and moves the audible volume among them. play records the serial
 * of each channel it gets, and selectTrack and stop reach the channels again through those
 * serials, so a channel that has ended is simply not found by selectTrack.
 */
#include "audio/cAudioSync.h"

#include <algorithm>

#include "audio/cAudioPool.h"
#include "audio/sAudio.h"
#include "system/sLogger.h"

namespace Vx {

cAudioSync::~cAudioSync() {
    stop(0);
}

void cAudioSync::play(const std::vector<TRACK_T>& tracks, uint8_t selected) {
    sAudio* audio = sAudio::get();
    if (!audio || !audio->isReady() || audio->isDisabled()) return;
    stop(0);
    mSelected = selected;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const TRACK_T& track = tracks[i];
        cAudioPlayParam param = track.mParam;
        param.mFlags |= cAudioPlayParam::FLAG_KEEP_STREAMS;
        if (i != selected) param.mFlags |= cAudioPlayParam::FLAG_SILENT_START;
        cAudioChannel* channel = audio->play(track.mPool, track.mId, param);
        if (!channel) {
            const cAudioDatabase* entry = track.mPool ? track.mPool->getEntry(track.mId) : nullptr;
            VX_WARNING("cAudioSync::play: Failed. ID:%d (%s)", static_cast<int>(track.mId),
                       entry ? entry->mPath.c_str() : "");
            continue;
        }
        // A selected track whose own parameters ask for a silent start keeps it; otherwise it
        // takes the set's volume at once, limited to 0 to 1.
        if (!(param.mFlags & cAudioPlayParam::FLAG_SILENT_START) && channel->isLiveChannel()) {
            channel->setVolume(std::clamp(mVolume, 0.0f, 1.0f), 0);
        }
        mSerials.push_back(channel->getSerial());
    }
}

void cAudioSync::selectTrack(uint8_t track, int32_t frames) {
    if (track == mSelected) return;
    mSelected = track;
    sAudio* audio = sAudio::get();
    if (!audio) return;
    for (size_t j = 0; j < mSerials.size(); ++j) {
        if (cAudioChannel* channel = audio->findChannel(mSerials[j])) {
            channel->setVolume(j == track ? mVolume : 0.0f, frames);
        }
    }
}

void cAudioSync::stop(int32_t frames) {
    if (sAudio* audio = sAudio::get()) {
        for (const int32_t serial : mSerials) audio->stop(serial, frames, 0);
    }
    // During a fade the serials are kept, so a later play or the destructor can still cut the
    // fading channels off with stop(0).
    if (frames <= 0) mSerials.clear();
}

}  // namespace Vx
