#pragma once
#include <cstdint>
#include <cstdlib>

#include "device/Device.h"

namespace yoha::bench {

// Opens the device on an off-screen window of the given size, as the GPU benchmarks run it;
// false when no GL context can be had.
inline bool openBenchDevice(int32_t width, int32_t height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Zarnik::INITIALIZE_PARAM_T param;
    param.width = width;
    param.height = height;
    param.title = "bench";
    return Zarnik::initialize(param);
}

}  // namespace yoha::bench
