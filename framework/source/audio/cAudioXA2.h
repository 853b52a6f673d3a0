#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "audio/iAudioApi.h"
#include "platform/AudioOutput.h"

namespace Vx {

// The back end on the project's mixer: the SDL sound device (its dummy driver when no
// card opens), or an output handed in by the caller (tests give the null output).
class cAudioXA2 : public iAudioApi {
public:
    // Opens the SDL output; on failure logs the mastering-voice warning and stays not ready.
    cAudioXA2();
    explicit cAudioXA2(std::unique_ptr<platform::AudioOutput> output);
    ~cAudioXA2() override;

    bool isReady() const override { return mOutput != nullptr; }
    void capturePerformance() override;
    uint32_t getSpeakerBits(bool stereoOnly) override;
    platform::AudioMixer* getMixer() override { return mOutput ? &mOutput->mixer() : nullptr; }

    platform::AudioOutput* getOutput() { return mOutput.get(); }
    uint32_t getChannelMask() const { return mChannelMask; }
    // Newest first: the mixing time and the time between quanta, in nanoseconds.
    const std::array<uint32_t, 16>& getMixHistory() const { return mMixHistory; }
    const std::array<uint32_t, 16>& getElapsedHistory() const { return mElapsedHistory; }

private:
    std::unique_ptr<platform::AudioOutput> mOutput;
    uint32_t mChannelMask = 0;
    std::array<uint32_t, 16> mMixHistory{};
    std::array<uint32_t, 16> mElapsedHistory{};
};

}  // namespace Vx
