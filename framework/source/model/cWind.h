#pragma once
#include <cstdint>

#include "math/Vector.h"

namespace Vx {

// A wind source: a direction and strength turned into a swaying force over time.
// Models, dynamic bones and the game's weather each own one and set its vector every
// frame.
class cWind {
public:
    virtual ~cWind() = default;

    // The force at time t (frames). The seed shifts the phases so that several users
    // sway out of step. With both amplitudes 0 it is exactly half the vector.
    Vec3 calc(double time, uint32_t seed) const;

    uint8_t mbEnable = 0;
    Vec3 mVector{0.0f, 0.0f, 0.0f};
    float mPeriod = 60.0f;
    float mSwayAmplitude = 0.0f;
    float mGustAmplitude = 0.0f;
    Vec3 mDirection{1.0f, 0.0f, 0.0f};
    float mStrength = 0.0f;
};

}  // namespace Vx
