#pragma once
#include <cstdint>

namespace Zarnik {

// A GPU sampler from the layer's indices. Filter: 0-7 the point/linear choices for
// minification, magnification and mip levels in the order min-mag-mip (0 all point, 7 all
// linear), 8 anisotropic, 9-17 the same with depth comparison (less-or-equal). Address
// modes: 0 wrap, 1 clamp, 2 border. Border colour: 0 transparent black, 1 opaque black,
// 2 white. Out-of-range indices give linear filtering, clamping and border colour 0.
// Main thread only: objects asked for elsewhere keep the indices and make their sampler at
// their first use there (CViewBase).
uint32_t createSampler(int32_t filter, int32_t addressU, int32_t addressV, int32_t addressW, int32_t border);
void deleteSampler(uint32_t sampler);

}  // namespace Zarnik
