#pragma once
#include "graphics/iFilter.h"

namespace Vx {

// Fast approximate anti-aliasing of the finished scene, on while the configuration's
// anti-aliasing is 1.
class cFxaa : public iFilter {
public:
    static constexpr uint32_t kParamFloats = 8;

    cFxaa() = default;
    const char* getTypeName() const override { return "Fxaa"; }
    void render() override;

    // Render size, its reciprocals, then the four parameters.
    void fillParams(float out[kParamFloats]) const;

    float QualitySubpix = 0.0f;
    float EdgeThreshold = 0.16666667f;
    float EdgeThresholdMin = 0.083333336f;
    float SubpixShift = 0.5f;
};

}  // namespace Vx
