#pragma once
#include "graphics/iFilter.h"

namespace Vx {

// Shifts each row of the scene sideways along a moving sine wave. Made disabled.
class cRasterScroll : public iFilter {
public:
    static constexpr uint32_t kParamFloats = 3;

    cRasterScroll();
    const char* getTypeName() const override { return "RasterScroll"; }
    void render() override;

    // The wave's phase (from the clock's running time), amplitude and period.
    void fillParams(float out[kParamFloats]) const;

    float mAmplitude = 0.01f;
    float mPeriod = 32.0f;
    float mSpeed = 1.0f;
};

}  // namespace Vx
