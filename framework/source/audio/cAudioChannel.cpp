#include "audio/cAudioChannel.h"

#include <algorithm>

#include "audio/cAudioPool.h"
#include "audio/cAudioVoiceXA2.h"
#include "audio/sAudio.h"

namespace Vx {

cAudioChannel::cAudioChannel(uint16_t key) : mKey(key), mVoice(std::make_unique<cAudioVoiceXA2>(*this)) {
    setPausable(true);
}

cAudioChannel::~cAudioChannel() = default;

bool cAudioChannel::play(cAudioPool* pool, uint16_t id, const cAudioPlayParam& param) {
    if (id & 0x8000u || !pool) return false;
    sAudio* audio = sAudio::get();
    if (!audio || !audio->isReady() || audio->isDisabled() || pool->getEntryCount() == 0) return false;
    if (!pool->isEnableDecoderFromId(id)) return false;
    cAudioDatabase* entry = pool->getEntry(id);
    iAudioDecoder* decoder = pool->getDecoder(id);
    if (!decoder || !decoder->mData) return false;
    mPool = pool;
    mEntry = entry;
    mDecoder = decoder;
    if (!mVoice->setup(decoder, param)) return false;
    if (param.mFlags & cAudioPlayParam::FLAG_CENTER_FIXED) mFlags |= FLAG_CENTER_FIXED;
    mChannelState = CH_STARTING;
    mSoundId = id;
    mCategory = entry->mCategory;
    const float volume = (param.mFlags & cAudioPlayParam::FLAG_SILENT_START) ? 0.00001f : 1.0f;
    mVolume = {volume, volume, volume, 0, 0.0f};
    mVoice->setVolume(calcVolume());
    mPan = 0.0f;
    setPan(0.0f, 0);
    mPitch = 1.0f;
    mVoice->setFrequencyRatio(1.0f);
    mSerial = audio->nextSerial();
    return true;
}

void cAudioChannel::onStart() {
    mVoice->start();
    mChannelState = CH_PLAYING;
}

void cAudioChannel::updateA() {
    const uint8_t state = mChannelState.load();
    if (state == CH_ENDED) {
        mChannelState = CH_KILLED;
        kill();
        return;
    }
    if (state >= CH_PAUSED) return;
    if (!mVoice || !mVoice->isValid()) {
        kill();
        return;
    }
    const float dt = getFrameDelta();
    if (mVolume.mFrames > 0) {
        mVolume.mTime += dt;
        const float t = std::min(mVolume.mTime / static_cast<float>(mVolume.mFrames), 1.0f);
        mVolume.mCurrent = mVolume.mStart + (mVolume.mEnd - mVolume.mStart) * t;
        if (t >= 1.0f) mVolume.mFrames = 0;
    }
    if (std::abs(mStopRate) >= 0.00001f) {
        mStopGain = std::clamp(mStopGain + mStopRate * dt, 0.0f, 1.0f);
        if (mStopRate > 0.0f && mStopGain > 0.99999f) {
            mStopGain = 1.0f;
            mStopRate = 0.0f;
        } else if (mStopRate < 0.0f && mStopGain < 0.00001f) {
            kill();
            return;
        }
    }
    if (std::abs(mPauseRate) >= 0.00001f) {
        mPauseGain = std::clamp(mPauseGain + mPauseRate * dt, 0.0f, 1.0f);
        if (mPauseRate > 0.0f && mPauseGain > 0.99999f) {
            mPauseGain = 1.0f;
            mPauseRate = 0.0f;
        } else if (mPauseRate < 0.0f && mPauseGain < 0.00001f) {
            mPauseGain = 0.0f;
            mPauseRate = 0.0f;
            mChannelState = CH_PAUSED;
            mVoice->pause();
        }
    }
    mVoice->setVolume(calcVolume());
    setPan(mPan, -1);
    mVoice->setFrequencyRatio(std::clamp(mPitch, 0.01f, 2.0f));
    if (mChannelState.load() == CH_STARTING) onStart();
    mVoice->update();
    if (mChannelState.load() == CH_PLAYING && mVoice->isFinished()) {
        kill();
        return;
    }
    mPlayTime.store(mPlayTime.load() + dt);
}

void cAudioChannel::kill() {
    const uint8_t taskState = getState();
    if (taskState >= STATE_DYING) return;
    Task::kill();
    mSoundId = 0xFFFF;
    mFlags = 0;
    mChannelState = CH_ENDED;
    mCategory = 0;
    if (mVoice) mVoice->release();
    mVoice.reset();
    if (mEndCallback) mEndCallback(this);
}

float cAudioChannel::calcVolume() const {
    const float volume = mPauseGain * mVolume.mCurrent * mStopGain;
    const sAudio* audio = sAudio::get();
    return audio ? volume * audio->getVolume()->categoryFactor(mCategory) : volume;
}

void cAudioChannel::setVolume(float volume, int32_t frames) {
    if (!isLiveChannel()) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (frames > 0) {
        startVolumeFade(mVolume.mCurrent, volume, frames);
    } else {
        mVolume = {volume, volume, volume, 0, 0.0f};
        if (mVoice) mVoice->setVolume(calcVolume());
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
    mVolume.mTime = 0.0f;
}

void cAudioChannel::setPan(float pan, int32_t frames) {
    if (!isLiveChannel() || !mDecoder || mDecoder->mChannels < 1 || mDecoder->mChannels > 2) return;
    if (frames >= 0) mPan = std::clamp(pan, -1.0f, 1.0f);
    pushPan();
}

void cAudioChannel::pushPan() {
    const sAudio* audio = sAudio::get();
    if (!audio || !mVoice) return;
    const uint32_t bits = audio->getSpeakerBits();
    const bool rear = bits & 0x18u;
    const float b = rear ? std::clamp(mBalance, -1.0f, 1.0f) : 0.0f;
    nAudio::OUTPUT_GAINS_T gains;
    if ((mFlags.load() & FLAG_CENTER_FIXED) && (bits & 0x04u)) {
        gains = {0.3f, 0.3f, 1.0f, 0.0f, 0.0f};
    } else {
        const float left = (1.0f - mPan) * 0.5f;
        const float right = (1.0f + mPan) * 0.5f;
        gains = {left, right, 0.0f, left, right};
        if (b < 0.0f) {
            gains.mFrontLeft *= 1.0f + b;
            gains.mFrontRight *= 1.0f + b;
        }
        if (rear && b > 0.0f) {
            gains.mRearLeft *= 1.0f - b;
            gains.mRearRight *= 1.0f - b;
        }
    }
    mVoice->setOutputMatrix(mDecoder, gains);
}

void cAudioChannel::stop(int32_t frames) {
    if (!isLiveChannel()) return;
    if (frames < 1) {
        kill();
        return;
    }
    uint8_t paused = CH_PAUSED;
    mChannelState.compare_exchange_strong(paused, CH_PLAYING);
    mFlags &= static_cast<uint8_t>(~FLAG_PAUSE_FADE);
    mStopRate = -1.0f / static_cast<float>(frames);
}

void cAudioChannel::resume(int32_t frames) {
    if (!isLiveChannel() || !(mFlags.load() & FLAG_PAUSE_FADE)) return;
    if (mChannelState.load() == CH_PAUSED) {
        // Just above silence, so the next update does not take the fade for finished.
        mPauseGain = 0.00002f;
        mChannelState = CH_PLAYING;
        if (mVoice) mVoice->resume();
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
