#pragma once
// Opens the GPU device at a square size for a test that draws frames and reads them back; the
// suites that use it are named *Gpu (see tests/device/GpuFixture.h).
#include <gtest/gtest.h>

#include "device/Device.h"

namespace yoha::test {

inline ::testing::AssertionResult openOffscreenDevice(int size, const char* title) {
    Zarnik::INITIALIZE_PARAM_T param;
    param.width = size;
    param.height = size;
    param.title = title;
    if (Zarnik::initialize(param)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no OpenGL 4.5 core context (Mesa, SDL_VIDEODRIVER=offscreen)";
}

}  // namespace yoha::test
