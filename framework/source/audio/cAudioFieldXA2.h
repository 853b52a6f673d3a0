#pragma once
#include <cstdint>
#include <memory>

#include "audio/iAudioField.h"
#include "platform/AudioPan3D.h"

namespace Vx {

// A listener of the mixer's field: the hook's answer kept in the form the 3D calculation
// takes. Until its first update it faces -z with -y up, at the origin.
class cAudioListenerXA2 : public iAudioListener {
public:
    void update(uint8_t index) override;

    platform::PanListener mListener{{}, {0.0f, 0.0f, -1.0f}, {0.0f, -1.0f, 0.0f}, {}};
};

// The sound field on the project's mixer: places a positioned channel for its listener
// with the mixer's 3D panning and Doppler, and attenuates it with the engine's own
// distance curve.
class cAudioFieldXA2 : public iAudioField {
public:
    void isValidCalcDsp(cAudioChannel& channel) override;
    std::unique_ptr<iAudioListener> newListener() override { return std::make_unique<cAudioListenerXA2>(); }

    // The distance gain of an emitter d units from its listener: 1 within the full-volume
    // distance, then 1 - (1 - distance / d)^1.7, shaped by the curve.
    static float distanceGain(float distance, float fullVolumeDistance, uint8_t curve);
};

}  // namespace Vx
