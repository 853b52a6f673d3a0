#pragma once
// Tests that open the GPU device. Their suites are named *Gpu: CTest runs those with
// AddressSanitizer's leak check off, as Mesa keeps allocations until the process ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "device/Device.h"
#include "device/RenderTarget.h"

namespace yoha::test {

struct Rgba {
    int v[4];
    int operator[](int i) const { return v[i]; }
    bool operator==(const Rgba&) const = default;
};

class GpuFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kSize = 64;

    void SetUp() override {
        Zarnik::INITIALIZE_PARAM_T param;
        param.width = kSize;
        param.height = kSize;
        param.title = "device test";
        adjust(param);
        ASSERT_TRUE(Zarnik::initialize(param))
            << "No OpenGL 4.5 core context without a display: the tests need Mesa (libgl1-mesa-dri, "
               "libegl-mesa0) and SDL_VIDEODRIVER=offscreen";
    }
    void TearDown() override { Zarnik::shutdown(); }

    virtual void adjust(Zarnik::INITIALIZE_PARAM_T&) {}

    // A pixel of a target, x from the left and y from the top.
    static Rgba pixel(const Zarnik::CRenderTarget& target, int x, int y) {
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(target.readPixels(rgba));
        const int width = target.getData()->getWidth();
        const size_t at = (static_cast<size_t>(y) * width + x) * 4;
        if (at + 3 >= rgba.size()) return Rgba{-1, -1, -1, -1};
        return Rgba{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
    }
    static Rgba backBufferPixel(int x, int y) { return pixel(*Zarnik::getBackBuffer(), x, y); }
};

inline bool near(const Rgba& a, const Rgba& b, int tolerance = 2) {
    for (int i = 0; i < 4; ++i) {
        if (a[i] - b[i] > tolerance || b[i] - a[i] > tolerance) return false;
    }
    return true;
}

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3] << ")";
}

}  // namespace yoha::test
