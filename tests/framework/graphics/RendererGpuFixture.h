#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../device/GpuFixture.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "support/TempDir.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace yoha::test {

// A pixel of a target or texture through an RGBA8 copy, so half-float and depth targets read
// the same way.
inline Rgba readThrough(const Zarnik::CViewBase& source, int width, int height, int x, int y) {
    auto rgba8 = Zarnik::createRenderTarget(width, height, 0, 7, 1, 1);
    Zarnik::blit(rgba8.get(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), source, 4);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(rgba8->readPixels(bytes));
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return Rgba{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

// The GL device with the 64x64 renderer and what it needs: logger, configuration, 2D set,
// cameras and textures, torn down in reverse order.
class RendererGpuFixture : public GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        mLogger = std::make_unique<Vx::sLogger>("T");
        mConfig = std::make_unique<Vx::sConfig>();
        mGraphics = std::make_unique<Vx::sGraphics>(64, 64);
        mCameras = std::make_unique<Vx::sCamera>(64, 64);
        mTexture = std::make_unique<Vx::sTexture>();
        mRenderer = std::make_unique<Vx::sRenderer>();
    }
    void TearDown() override {
        mRenderer.reset();
        mTexture.reset();
        mCameras.reset();
        mGraphics.reset();
        mConfig.reset();
        mLogger.reset();
        GpuFixture::TearDown();
    }

    // The working folder while the fixture lives: the logger's file and any screenshot go
    // there.
    TempDir mWorkDir{true};
    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sTexture> mTexture;
    std::unique_ptr<Vx::sRenderer> mRenderer;
};

}  // namespace yoha::test
