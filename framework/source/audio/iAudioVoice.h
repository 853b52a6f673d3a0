#pragma once
#include <cstdint>

namespace Vx {

class iAudioDecoder;
class cAudioPlayParam;

// Output gains of a channel: front left, front right, centre, rear left, rear right.
namespace nAudio {
struct OUTPUT_GAINS_T {
    float mFrontLeft = 0.0f;
    float mFrontRight = 0.0f;
    float mCenter = 0.0f;
    float mRearLeft = 0.0f;
    float mRearRight = 0.0f;
};
}  // namespace nAudio

// The voice of a channel on the back end.
class iAudioVoice {
public:
    virtual ~iAudioVoice() = default;
    virtual bool isValid() const = 0;
    virtual void release() = 0;
    virtual bool setup(iAudioDecoder* decoder, const cAudioPlayParam& param) = 0;
    virtual void update() {}
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void pause() { stop(); }
    virtual void resume() { start(); }
    virtual void setVolume(float volume) = 0;
    virtual void setOutputMatrix(const iAudioDecoder* decoder, const nAudio::OUTPUT_GAINS_T& gains) = 0;
    virtual void setFrequencyRatio(float ratio) = 0;
    // From hold to release the volume, matrix and frequency setters only keep their values;
    // release hands them to the back end together. A channel's update brackets its pushes
    // with them, so the back end takes its lock once per update, not once per setter.
    virtual void holdPushes() {}
    virtual void releasePushes() {}
    virtual bool isFinished() const = 0;
    virtual float getPosition() const = 0;
    virtual float getStreamPosition() const { return getPosition(); }
    virtual uint8_t getRingIndex() const { return 0; }
};

}  // namespace Vx
