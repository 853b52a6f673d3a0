#pragma once
#include <cstdint>
#include <vector>

#include "device/RenderTypes.h"

namespace Zarnik {

// The layer's table of blend modes: the three built-in modes, then the caller's modes or,
// for the count -1, the 11 default modes.
class CBlendModeTable {
public:
    static constexpr int32_t kBuiltinCount = 3;
    static constexpr int32_t kDefaultCount = 11;
    static constexpr int32_t kUseDefaults = -1;

    CBlendModeTable() = default;
    // A count below -1 is taken as 0 (nothing follows the built-in modes).
    CBlendModeTable(const BLEND_MODE_T* modes, int32_t count);

    int32_t size() const { return static_cast<int32_t>(mModes.size()); }
    // Modes out of range give mode 0, so a bad index still draws opaque.
    const BLEND_MODE_T& get(int32_t mode) const;
    const std::vector<BLEND_MODE_T>& modes() const { return mModes; }

    static const BLEND_MODE_T* defaultModes();

private:
    std::vector<BLEND_MODE_T> mModes;
};

// A blend mode in the GPU's terms, made once per mode at start-up so drawing only sets it.
struct BLEND_STATE_T {
    bool enable = false;
    uint32_t colorSrc = 0, colorDest = 0, colorOp = 0;
    uint32_t alphaSrc = 0, alphaDest = 0, alphaOp = 0;
};

BLEND_STATE_T translateBlendMode(const BLEND_MODE_T& mode);
// The GPU's factor and operation for the layer's numbers; unknown numbers give one and add.
uint32_t translateBlendFactor(int32_t factor);
uint32_t translateBlendOp(int32_t op);

}  // namespace Zarnik
