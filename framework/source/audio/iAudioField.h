#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "math/Vector.h"
#include "math/cAttachment.h"

namespace Vx {

class cAudioChannel;

namespace nAudio {
// Where a listener is and which way it faces, as the listener hook answers it.
struct LISTENER_TRANSFORM_T {
    Vec3 mPosition;
    Vec3 mFront;
    Vec3 mTop;
    Vec3 mVelocity;
};

// A channel's place in the sound field, owned by the channel from its first attachment.
struct EMITTER_T {
    // Which listener of the field hears the sound.
    uint8_t mListener = 0;
    cAttachment mAttachment;
    // The position change of the last update, in units per update.
    Vec3 mVelocity;
    float mInnerRadius = 0.0f;
    // Within it the sound is not attenuated.
    float mFullVolumeDistance = 3.402823466e+38f;
    // Attenuation shape: 0 or 1 plain, 2 squared, 3 inverse-squared.
    uint8_t mCurve = 0;
    float mDopplerScaler = 1.0f;
    // The last calculation's results, for display.
    float mGain = 1.0f;
    float mDopplerFactor = 1.0f;
    float mLeftRight = 0.0f;
    float mFrontRear = 0.0f;
};
}  // namespace nAudio

// One ear of the sound field. This base asks the engine's listener hook for its place
// every frame and keeps the answer; a back end's listener hands it to its 3D calculation.
class iAudioListener {
public:
    virtual ~iAudioListener() = default;
    // index: the listener's place in the field's list, passed to the hook.
    virtual void update(uint8_t index);

    // Passed to the hook with the index (the hook adds it to the camera it follows).
    Vec3 mOffset;
    // The hook's last answer; unchanged while no hook is set.
    nAudio::LISTENER_TRANSFORM_T mTransform{{}, {0.0f, 0.0f, -1.0f}, {0.0f, -1.0f, 0.0f}, {}};
};

// The engine's 3D sound field: its listeners and the calculation that places a channel
// with an emitter among them. This base keeps the listeners; a back end's field derives
// from it and computes the output matrix and Doppler factor.
class iAudioField {
public:
    virtual ~iAudioField() = default;
    // Drops the listeners and makes one. The engine calls it once when its back end is ready.
    virtual void init();
    // Every listener asks the hook for its place; the engine calls it once a frame.
    virtual void updateListeners();
    // Places the channel among the listeners; the base has no calculation.
    virtual void isValidCalcDsp(cAudioChannel& channel) { (void)channel; }
    virtual std::unique_ptr<iAudioListener> newListener() { return std::make_unique<iAudioListener>(); }

    size_t getListenerCount() const { return mListeners.size(); }
    iAudioListener* getListener(size_t index) const {
        return index < mListeners.size() ? mListeners[index].get() : nullptr;
    }

protected:
    std::vector<std::unique_ptr<iAudioListener>> mListeners;
};

}  // namespace Vx
