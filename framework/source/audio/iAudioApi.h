#pragma once
#include <cstdint>

namespace platform {
class AudioMixer;
}

namespace Vx {

// The sound back end: the output device and the mixer the voices play on.
class iAudioApi {
public:
    virtual ~iAudioApi() = default;
    virtual bool isReady() const = 0;
    virtual void update() {}
    virtual void capturePerformance() {}
    // The engine's speaker bits of the output; 0 when not ready.
    virtual uint32_t getSpeakerBits(bool stereoOnly) = 0;
    virtual int getVoiceCount() const { return 256; }
    virtual void reserved() {}
    // Null when not ready.
    virtual platform::AudioMixer* getMixer() = 0;
};

}  // namespace Vx
