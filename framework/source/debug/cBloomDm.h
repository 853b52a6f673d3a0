#pragma once
#include <cstdint>

#include "debug/iFilterDm.h"
#include "math/cRangeValue.h"

namespace Vx {

// The bloom page: exposure (never above 0), saturation, blend densities, the blur's
// dispersion, contrast, power and the work size. Opened for a "Bloom" filter, or by the
// tone-map page with a resolver that hands over the tone map's own bloom.
class cBloomDm : public iFilterDm {
public:
    enum Line : int32_t {
        LINE_EXPOSURE = 0,
        LINE_SATURATION_ADD,
        LINE_DENSITY_MIN,
        LINE_DENSITY_MAX,
        LINE_DISPERSION,
        LINE_CONTRAST,
        LINE_POWER,
        LINE_RESOLUTION,
    };

    cBloomDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver = {});
    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

// What a filter of type "VfxBloom" offers its page; such a filter derives from it.
class iVfxBloomParams {
public:
    virtual ~iVfxBloomParams() = default;

    uint8_t mBlendMode = 0;
    cRangeValue<float> mBlendDensity{0.0f, 0.0f};
    float mDispersion = 1.0f;
    uint16_t mWorkSize = 256;
};

// The VFX bloom page: blend mode, blend densities, dispersion and work size.
class cVfxBloomDm : public iFilterDm {
public:
    enum Line : int32_t { LINE_BLEND = 0, LINE_DENSITY_MIN, LINE_DENSITY_MAX, LINE_DISPERSION, LINE_RESOLUTION };

    cVfxBloomDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver = {});
    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

}  // namespace Vx
