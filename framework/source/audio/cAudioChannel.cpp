/*
 * Plays one sound through a mixer voice and works out its level, pan and pitch again at each
 * update. play checks the pool and prepares the voice; the first step pushes the gains and then
 * starts it. The setters change easings and rates under mLock, and step advances them, so a fade
 * is first heard at the next update. Without an emitter the output gains are computed here; with
 * one, the audio field sets them. A sound ends through kill, which drops the voice under the lock
 * and calls mEndCallback after releasing it.
 */
#include "audio/cAudioChannel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/cAudioPool.h"
#include "audio/cAudioVoiceXA2.h"
#include "audio/sAudio.h"

namespace Vx {

namespace {

// cEasing<float>::update for the pass every channel fade plays (normal mode, linear curve:
// startFade), without going through the general curves; any other pass takes the general
// update. The arithmetic is the same, so are the values frame by frame.
inline void stepFade(cEasing<float>& e, float dt) {
    if (e.mMode == iEasing::NoActive) return;
    if (e.mMode != iEasing::Normal || e.mKind != iEasing::Linear) {
        e.update(dt);
        return;
    }
    // Keeps a zero duration out of the division below. The start value written here gives way to
    // mEnd in the same call as soon as mTime passes the duration.
    if (e.mDuration < 1e-5f) {
        e.mCurrent = e.mStart;
    } else if (e.mTime >= e.mDuration) {
        e.mCurrent = e.mEnd;
    } else {
        // The value is taken before the time advances. From mTime 0 with a duration of 4 and dt 1,
        // a fade from 1 to 0 gives 1, 0.75, 0.5, 0.25 and 0, and the fifth step ends it.
        e.mCurrent = e.mEnd + (e.mStart - e.mEnd) * ((e.mDuration - e.mTime) / e.mDuration);
    }
    e.mTime += dt;
    if (e.mTime > e.mDuration) {
        e.mCurrent = e.mEnd;
        e.mMode = iEasing::NoActive;
    }
}

}  // namespace

// mVoice is declared ahead of the easings, mKey and mLock, so the voice receives a reference to a
// channel whose later members are not built yet; its constructor must not read them.
cAudioChannel::cAudioChannel(uint16_t key) : mVoice(std::make_unique<cAudioVoiceXA2>(*this)), mKey(key) {
    setPausable(true);
    mVolume.setValue(1.0f);
    mPitch.setValue(1.0f);
}

cAudioChannel::~cAudioChannel() {
    // The mixing thread may read the channel until its voice is gone.
    mVoice.reset();
}

// Only prepares the sound: the voice is started by step at the first update. Ids with the top bit
// set are refused, which also covers 0xFFFF, the value mSoundId holds when there is no sound.
bool cAudioChannel::play(cAudioPool* pool, uint16_t id, const cAudioPlayParam& param) {
    if (id & 0x8000u || !pool) return false;
    sAudio* audio = sAudio::get();
    if (!audio || !audio->isReady() || audio->isDisabled() || pool->getEntryCount() == 0) return false;
    if (!pool->isEnableDecoderFromId(id)) return false;
    cAudioDatabase* entry = pool->getEntry(id);
    iAudioDecoder* decoder = pool->getDecoder(id);
    if (!decoder || !decoder->mData) return false;
    platform::ScopedLock lock(mLock);
    mPool = pool;
    mEntry = entry;
    mDecoder = decoder;
    // When setup fails, mPool, mEntry and mDecoder already belong to the new sound, while
    // mSoundId, mCategory and mSerial keep their former values.
    if (!mVoice->setup(decoder, param)) return false;
    if (param.mFlags & cAudioPlayParam::FLAG_CENTER_FIXED) mFlags |= FLAG_CENTER_FIXED;
    mChannelState = CH_STARTING;
    mSoundId = id;
    // Has to precede calcVolume, which multiplies by the factor of this category.
    mCategory = entry->mCategory;
    mVolume.setValue((param.mFlags & cAudioPlayParam::FLAG_SILENT_START) ? 0.00001f : 1.0f);
    mVoice->setVolume(calcVolume());
    // Needs the state, mDecoder and the centre flag set above, since applyPan and outputGains read
    // them. It takes mLock a second time, which works because the mutex is recursive.
    setPan(0.0f, 0);
    mPitch.setValue(1.0f);
    mVoice->setFrequencyRatio(1.0f);
    mSerial = audio->nextSerial();
    return true;
}

void cAudioChannel::onStart() {
    mVoice->start();
    mChannelState = CH_PLAYING;
}

// Flattened with the step: one call per channel and frame.
[[gnu::flatten]] void cAudioChannel::updateA() {
    bool dies = false;
    {
        platform::ScopedLock lock(mLock);
        dies = step(getFrameDelta());
    }
    // Called after the lock is released. Inside the block the recursive lock would still be held
    // by this thread while kill runs mEndCallback, which breaks the lock order with the engine.
    if (dies) kill();
}

// Flattened: the helpers it calls are this file's and small, and it runs for every sound every frame.
[[gnu::flatten]] bool cAudioChannel::step(float dt) {
    const uint8_t state = mChannelState.load();
    // Tested first because CH_ENDED would also pass the CH_PAUSED comparison below, and the
    // channel would then never be killed.
    if (state == CH_ENDED) {
        mChannelState = CH_KILLED;
        return true;
    }
    // While paused, the volume, pan and pitch fades stand still and mPlayTime does not grow, until
    // resume or a fading stop sets CH_PLAYING.
    if (state >= CH_PAUSED) return false;
    if (!mVoice || !mVoice->isValid()) return true;
    if (mEmitter) {
        // The target's world translation, or the fixed point without a target.
        const Vec3 position = mEmitter->mAttachment.getPosition();
        // mPlayTime is still 0 at the first update, when mLastPosition holds no earlier position
        // of this sound; a difference taken then would be a false jump in velocity.
        if (mPlayTime.load(std::memory_order_relaxed) >= 0.00001f)
            mEmitter->mVelocity = position - mLastPosition;
        mLastPosition = position;
    }
    stepFade(mVolume, dt);
    // stop(4) sets a rate of -0.25, so with a dt of 1 the gain goes 0.75, 0.5, 0.25, 0 and the
    // fourth step returns true for kill, before that last gain is pushed.
    if (const float rate = mStopRate.load(); std::abs(rate) >= 0.00001f) {
        mStopGain = std::clamp(mStopGain + rate * dt, 0.0f, 1.0f);
        if (rate > 0.0f && mStopGain > 0.99999f) {
            mStopGain = 1.0f;
            mStopRate = 0.0f;
        } else if (rate < 0.0f && mStopGain < 0.00001f) {
            return true;
        }
    }
    // Runs like the stop gain, but reaching silence pauses the voice instead of ending the sound.
    // The step goes on after that, so the zero volume is still pushed in this update.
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
    // The volume, matrix and frequency ratio reach the mixer together, before a start.
    const sAudio* audio = sAudio::get();
    const float volume = volumeWith(audio);
    // Pan and balance fades advance only in this branch; for a positioned sound they stand still.
    if (!mEmitter) {
        stepFade(mBalance, dt);
        stepFade(mPan, dt);
        nAudio::OUTPUT_GAINS_T gains;
        int speakers = 0;
        const bool panned = panGains(audio, gains, speakers);
        stepFade(mPitch, dt);
        // startPitchFade limits its ends only from below, so this clamp is what keeps a faded
        // ratio at 2 or less.
        mPitch.mCurrent = std::clamp(mPitch.mCurrent, 0.01f, 2.0f);
        mVoice->pushFrame(volume, panned ? &gains : nullptr, panned ? mDecoder->mChannels : 0, speakers,
                          mPitch.mCurrent);
    } else {
        mVoice->holdPushes();
        mVoice->setVolume(volume);
        stepFade(mPitch, dt);
        // The field sets the output matrix and the frequency ratio (Doppler x pitch).
        if (audio && audio->getField()) audio->getField()->isValidCalcDsp(*this);
        mVoice->releasePushes();
    }
    if (mChannelState.load() == CH_STARTING) onStart();
    mVoice->update();
    // Restricted to CH_PLAYING, so a voice paused earlier in this same step is not taken for a
    // finished one.
    if (mChannelState.load() == CH_PLAYING && mVoice->isFinished()) return true;
    // Only the voice callback reads it, for the delayed finish; no order is needed.
    mPlayTime.store(mPlayTime.load(std::memory_order_relaxed) + dt, std::memory_order_relaxed);
    return false;
}

void cAudioChannel::kill() {
    {
        platform::ScopedLock lock(mLock);
        // Leaves the whole function, so a kill of a channel already dying releases nothing and
        // does not run mEndCallback again.
        if (getState() >= STATE_DYING) return;
        Task::kill();
        mSoundId = 0xFFFF;
        mFlags = 0;
        mChannelState = CH_ENDED;
        mCategory = 0;
        mEmitter.reset();
        if (mVoice) mVoice->release();
        mVoice.reset();
        onKilled();
    }
    // The callback finds sound id 0xFFFF and neither voice nor emitter; kill itself leaves mPool
    // and mEntry set, so they can still tell which sound ended.
    if (mEndCallback) mEndCallback(this);
}

float cAudioChannel::calcVolume() const {
    return volumeWith(sAudio::get());
}

// The factors are independent, so a stop, a pause and a volume fade can overlap without
// overwriting each other. Pause gain 0.5, volume 0.8, stop gain 1 and stage gain 0.5 give 0.2; a
// category factor of 0.5 makes it 0.1.
float cAudioChannel::volumeWith(const sAudio* audio) const {
    const float volume =
        mPauseGain * mVolume.mCurrent * mStopGain * mStageGain.load(std::memory_order_relaxed);
    return audio ? volume * audio->getVolume()->categoryFactor(mCategory) : volume;
}

// The frame count becomes the easing's duration, which step consumes in units of getFrameDelta.
void cAudioChannel::startFade(cEasing<float>& easing, float from, float to, int32_t frames) {
    easing.play(iEasing::Normal, static_cast<float>(frames), iEasing::Linear, easing.mParam, from, to, false);
}

void cAudioChannel::setVolume(float volume, int32_t frames) {
    platform::ScopedLock lock(mLock);
    if (!isLiveChannel()) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (frames > 0) {
        startVolumeFade(mVolume.mCurrent, volume, frames);
    } else {
        mVolume.setValue(volume);
        if (mVoice) mVoice->setVolume(calcVolume());
    }
}

void cAudioChannel::startVolumeFade(float from, float to, int32_t frames) {
    platform::ScopedLock lock(mLock);
    if (!isLiveChannel()) return;
    startFade(mVolume, std::clamp(from, 0.0f, 1.0f), std::clamp(to, 0.0f, 1.0f), frames);
}

void cAudioChannel::setPan(float pan, int32_t frames) {
    platform::ScopedLock lock(mLock);
    applyPan(pan, frames);
}

void cAudioChannel::applyPan(float pan, int32_t frames) {
    if (!isLiveChannel() || !mDecoder || mDecoder->mChannels < 1 || mDecoder->mChannels > 2) return;
    pan = std::clamp(pan, -1.0f, 1.0f);
    if (frames > 0) {
        startPanFade(mPan.mCurrent, pan, frames);
    } else if (frames == 0) {
        mPan.setValue(pan);
    } else {
        // Writes the value without touching the easing's mode or ends, so a running fade continues
        // from its own time at the next step.
        mPan.mCurrent = pan;
    }
    // A positioned sound's matrix is the field's.
    if (!mEmitter) pushPan();
}

void cAudioChannel::startPanFade(float from, float to, int32_t frames) {
    platform::ScopedLock lock(mLock);
    if (!isLiveChannel()) return;
    startFade(mPan, std::clamp(from, -1.0f, 1.0f), std::clamp(to, -1.0f, 1.0f), frames);
}

void cAudioChannel::setBalance(float balance, int32_t frames) {
    platform::ScopedLock lock(mLock);
    if (!isLiveChannel()) return;
    balance = std::clamp(balance, -1.0f, 1.0f);
    if (frames > 0) {
        startBalanceFade(mBalance.mCurrent, balance, frames);
    } else {
        mBalance.setValue(balance);
    }
}

void cAudioChannel::startBalanceFade(float from, float to, int32_t frames) {
    platform::ScopedLock lock(mLock);
    if (!isLiveChannel()) return;
    startFade(mBalance, std::clamp(from, -1.0f, 1.0f), std::clamp(to, -1.0f, 1.0f), frames);
}

void cAudioChannel::setPitch(float pitch) {
    platform::ScopedLock lock(mLock);
    if (!isLiveChannel()) return;
    mPitch.setValue(std::clamp(pitch, 0.01f, 2.0f));
    // A positioned sound's pitch reaches the voice with its Doppler factor, at the update.
    if (mVoice && !mEmitter) mVoice->setFrequencyRatio(mPitch.mCurrent);
}

void cAudioChannel::startPitchFade(float from, float to, int32_t frames) {
    platform::ScopedLock lock(mLock);
    if (!isLiveChannel()) return;
    startFade(mPitch, std::max(from, 0.01f), std::max(to, 0.01f), frames);
}

void cAudioChannel::pushPan() {
    const sAudio* audio = sAudio::get();
    if (!audio || !mVoice || !mDecoder) return;
    nAudio::OUTPUT_GAINS_T gains;
    outputGains(*audio, gains);
    mVoice->setOutputGains(mDecoder->mChannels, audio->getSpeakerCount(), gains);
}

// On false, step passes null gains and 0 channels to pushFrame. The pan is clamped even when there
// is no engine to compute gains for.
bool cAudioChannel::panGains(const sAudio* audio, nAudio::OUTPUT_GAINS_T& gains, int& speakers) {
    // applyPan (pan, -1) as the update calls it, with pushPan's gains handed back.
    if (!isLiveChannel() || !mDecoder || mDecoder->mChannels < 1 || mDecoder->mChannels > 2) return false;
    mPan.mCurrent = std::clamp(mPan.mCurrent, -1.0f, 1.0f);
    if (!audio) return false;
    outputGains(*audio, gains);
    speakers = audio->getSpeakerCount();
    return true;
}

void cAudioChannel::outputGains(const sAudio& audio, nAudio::OUTPUT_GAINS_T& gains) const {
    const uint32_t bits = audio.getSpeakerBits();
    const bool rear = bits & 0x18u;
    const float pan = mPan.mCurrent;
    // Without the rear bits the balance counts as 0, so neither pair is scaled below.
    const float b = rear ? std::clamp(mBalance.mCurrent, -1.0f, 1.0f) : 0.0f;
    // Pan and balance are ignored for such a sound, but only if the centre bit is present; on
    // other layouts it is panned like the rest.
    if ((mFlags.load() & FLAG_CENTER_FIXED) && (bits & 0x04u)) {
        gains = {0.3f, 0.3f, 1.0f, 0.0f, 0.0f};
    } else {
        // The two sides add up to 1: pan 0 gives 0.5 and 0.5, pan 0.5 gives 0.25 on the left and
        // 0.75 on the right.
        const float left = (1.0f - pan) * 0.5f;
        const float right = (1.0f + pan) * 0.5f;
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
}

void cAudioChannel::stop(int32_t frames) {
    {
        platform::ScopedLock lock(mLock);
        if (!isLiveChannel()) return;
        if (frames >= 1) {
            uint8_t paused = CH_PAUSED;
            // step skips a paused channel, so its stop fade would never run down. Only CH_PAUSED
            // is exchanged; a state of CH_STARTING or CH_ENDED stays. The sound remains silent,
            // because the finished pause left mPauseGain at 0.
            mChannelState.compare_exchange_strong(paused, CH_PLAYING);
            // With the flag cleared, a later resume returns early and cannot bring back a sound
            // that is being stopped.
            mFlags &= static_cast<uint8_t>(~FLAG_PAUSE_FADE);
            mStopRate = -1.0f / static_cast<float>(frames);
            return;
        }
    }
    // Reached for frames below 1, outside the block so that the end callback runs without the
    // lock.
    kill();
}

void cAudioChannel::setAttachment(const cAttachment& attachment, float fullVolumeDistance,
                                  float dopplerScaler, uint8_t listener) {
    platform::ScopedLock lock(mLock);
    if (!isLiveChannel() || !mVoice || !mVoice->isValid()) return;
    // An emitter already present is reused, so its curve and velocity survive a change of
    // attachment.
    if (!mEmitter) mEmitter = std::make_unique<nAudio::EMITTER_T>();
    mEmitter->mListener = listener;
    mEmitter->mAttachment = attachment;
    mEmitter->mFullVolumeDistance = fullVolumeDistance < std::numeric_limits<float>::min()
                                        ? std::numeric_limits<float>::max()
                                        : fullVolumeDistance;
    mEmitter->mDopplerScaler = dopplerScaler < 0.0f ? std::numeric_limits<float>::max() : dopplerScaler;
}

void cAudioChannel::detach() {
    platform::ScopedLock lock(mLock);
    if (!mEmitter) return;
    // Replaces the attachment with a fixed point, so step no longer follows the old target. The
    // next position equals mLastPosition, which brings the velocity to zero.
    mEmitter->mAttachment = cAttachment(mLastPosition);
}

void cAudioChannel::setListener(uint8_t listener) {
    platform::ScopedLock lock(mLock);
    if (mEmitter) mEmitter->mListener = listener;
}

void cAudioChannel::setEmitterCurve(uint8_t curve) {
    platform::ScopedLock lock(mLock);
    if (mEmitter) mEmitter->mCurve = curve;
}

void cAudioChannel::pause(int32_t frames) {
    platform::ScopedLock lock(mLock);
    if (!isLiveChannel()) return;
    mFlags |= FLAG_PAUSE_FADE;
    if (frames > 0) {
        // The rate assumes a full gain: pause(4) takes four steps from 1, but only two from 0.5,
        // halfway through a resume.
        mPauseRate = -1.0f / static_cast<float>(frames);
    } else {
        // The gain is silent at once, yet the state changes only in the next step, which needs a
        // negative rate to reach its pausing branch.
        mPauseRate = -1.0f;
        mPauseGain = 0.0f;
    }
}

void cAudioChannel::resume(int32_t frames) {
    platform::ScopedLock lock(mLock);
    if (!isLiveChannel() || !(mFlags.load() & FLAG_PAUSE_FADE)) return;
    // If the pause fade has not finished, the voice is still running and only the direction of the
    // rate changes, from the present gain.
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
        // The next step finds the gain at 1 and clears this rate.
        mPauseRate = 1.0f;
    }
}

}  // namespace Vx
