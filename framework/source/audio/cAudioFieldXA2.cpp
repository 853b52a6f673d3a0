/*
 * Turns a positioned channel's place relative to its listener into speaker levels and a playback
 * ratio. A listener's update copies the engine's transform into the form the pan calculation
 * reads. isValidCalcDsp then combines it with the emitter, scales the resulting matrix by
 * distanceGain and hands both to the channel's voice. Results are also written back to the
 * emitter. Any early return leaves the voice with its previous settings.
 */
#include "audio/cAudioFieldXA2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "audio/cAudioChannel.h"
#include "audio/cAudioDatabase.h"
#include "audio/cAudioVoiceXA2.h"
#include "audio/iAudioDecoder.h"
#include "audio/sAudio.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

platform::PanVec3 toPan(const Vec3& v) {
    return {v.x, v.y, v.z};
}

constexpr uint32_t kLfeBit = 0x80;

}  // namespace

void cAudioListenerXA2::update(uint8_t index) {
    const sAudio* audio = sAudio::get();
    // Without the transform hook there is nothing to ask, so the listener keeps the transform it
    // already has.
    if (!audio || !audio->listenerTransformCb()) return;
    iAudioListener::update(index);
    mListener.position = toPan(mTransform.mPosition);
    mListener.front = toPan(mTransform.mFront);
    mListener.top = toPan(mTransform.mTop);
    mListener.velocity = toPan(mTransform.mVelocity);
}

float cAudioFieldXA2::distanceGain(float distance, float fullVolumeDistance, uint8_t curve) {
    // Near zero distance the division would blow up, so the emitter counts as being at the
    // listener and c is 1.
    const float c = distance >= 0.00001f ? std::min(1.0f, fullVolumeDistance / distance) : 1.0f;
    // With distance 20 and full-volume distance 10, c is 0.5 and t is 1 - 0.5^1.7, about 0.69.
    // Curve 2 squares that to about 0.48, a faster fall; curve 3 lifts it to about 0.91, a slower
    // one.
    float t = 1.0f - std::pow(1.0f - c, 1.7f);
    if (curve == 2) {
        t = t * t;
    } else if (curve == 3) {
        t = 1.0f - (1.0f - t) * (1.0f - t);
    }
    return t;
}

void cAudioFieldXA2::isValidCalcDsp(cAudioChannel& channel) {
    sAudio* audio = sAudio::get();
    if (!audio || !audio->listenerTransformCb()) return;
    nAudio::EMITTER_T* emitter = channel.getEmitter();
    if (!emitter) return;
    const Vec3& position = channel.getLastPosition();
    if (std::isnan(position.x) || std::isnan(position.y) || std::isnan(position.z)) {
        const cAudioDatabase* entry = channel.getEntry();
        VX_WARNING("iAudioField::isValidCalcDsp: Position is NaN (%s)", entry ? entry->mPath.c_str() : "");
        return;
    }
    const iAudioDecoder* decoder = channel.getDecoder();
    auto* voice = static_cast<cAudioVoiceXA2*>(channel.getVoice());
    if (emitter->mListener >= mListeners.size() || !decoder || !voice) return;
    const int sourceChannels = decoder->mChannels;
    const int speakers = audio->getSpeakerCount();
    // The matrix holds 16 levels: stereo into eight speakers just fits, four channels into six
    // speakers (24) do not.
    if (sourceChannels * speakers > 16) return;
    const auto* listener = static_cast<const cAudioListenerXA2*>(mListeners[emitter->mListener].get());

    platform::PanEmitter pan;
    pan.position = toPan(position);
    pan.velocity = toPan(emitter->mVelocity);
    pan.innerRadius = emitter->mInnerRadius;
    pan.channelCount = sourceChannels;
    pan.dopplerScaler = emitter->mDopplerScaler;
    const bool lfe = audio->isLfeRedirect() && (audio->getSpeakerBits() & kLfeBit);

    std::array<float, 16> matrix{};
    platform::PanResult result;
    if (!platform::calculatePan3D(listener->mListener, pan, speakers, lfe, matrix.data(), matrix.size(),
                                  result)) {
        return;
    }
    const float gain = distanceGain(result.distance, emitter->mFullVolumeDistance, emitter->mCurve);
    for (float& level : matrix) level *= gain;
    voice->setMatrix(sourceChannels, speakers, matrix);
    // The ratio carries the channel's own pitch as well as the Doppler factor, since it is set as
    // one value: pitch 1.5 with Doppler 0.9 plays at 1.35.
    voice->setFrequencyRatio(result.dopplerFactor * channel.mPitch.mCurrent);

    emitter->mGain = gain;
    emitter->mDopplerFactor = result.dopplerFactor;
    if (speakers == 2) {
        emitter->mLeftRight = matrix[1] - matrix[0];
        emitter->mFrontRear = 0.0f;
    } else if (speakers == 6) {
        emitter->mLeftRight = (matrix[1] + matrix[5]) - (matrix[0] + matrix[4]);
        emitter->mFrontRear = matrix[2] - (matrix[5] + matrix[4]);
    }
}

}  // namespace Vx
