/*
 * Owns the output device and keeps a short history of its mix timings; without an output, speaker
 * bits read 0 and capturing does nothing.
 */
#include "audio/cAudioXA2.h"

#include <algorithm>
#include <string>

#include "system/sLogger.h"

namespace Vx {

cAudioXA2::cAudioXA2() {
    std::string error;
    mOutput = platform::SdlAudioOutput::create(
        &error, [](const std::string& text) { VX_WARNING("cAudioXA2: %s", text.c_str()); });
    if (!mOutput) VX_WARNING("XAudio2 CreateMasteringVoice Failed 0x%x (%s)", 0u, error.c_str());
}

cAudioXA2::cAudioXA2(std::unique_ptr<platform::AudioOutput> output) : mOutput(std::move(output)) {}

cAudioXA2::~cAudioXA2() = default;

uint32_t cAudioXA2::getSpeakerBits(bool stereoOnly) {
    if (!mOutput) return 0;
    uint32_t bits = mOutput->speakerBits();
    // Bits 0x3F become 0x03; a lone 0x04 stays, as the mask would leave 0.
    if (stereoOnly && bits != 0x04u) bits &= 0x03u;
    mChannelMask = bits;
    return bits;
}

void cAudioXA2::capturePerformance() {
    if (!mOutput) return;
    // Drops the oldest entry; copying from the back moves each entry before its slot is
    // overwritten.
    std::copy_backward(mMixHistory.begin(), mMixHistory.end() - 1, mMixHistory.end());
    std::copy_backward(mElapsedHistory.begin(), mElapsedHistory.end() - 1, mElapsedHistory.end());
    const platform::MixTiming timing = mOutput->mixer().lastTiming();
    // Times past UINT32_MAX ns, about 4.29 s, saturate instead of wrapping.
    mMixHistory[0] = static_cast<uint32_t>(std::clamp<int64_t>(timing.mixNs, 0, UINT32_MAX));
    mElapsedHistory[0] = static_cast<uint32_t>(std::clamp<int64_t>(timing.elapsedNs, 0, UINT32_MAX));
}

}  // namespace Vx
