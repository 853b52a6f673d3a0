#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "../../device/GpuFixture.h"
#include "../graphics/GraphicsManagers.h"
#include "HudTextureSupport.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/sTexture.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "widget/sHud.h"

namespace yoha::test {

// The GL device with the 2D set and cameras over a kSize x kSize render and the HUD
// manager, torn down in reverse order.
class HudGpuFixture : public GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        mLogger = std::make_unique<Vx::sLogger>("T");
        Vx::createGraphics(kSize | (kSize << 16));
        mHud = std::make_unique<Vx::sHud>();
    }
    void TearDown() override {
        mHud.reset();
        yoha::test::destroyGraphicsManagers();
        mLogger.reset();
        GpuFixture::TearDown();
    }

    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<Vx::sHud> mHud;
};

// Solid colours the widget pictures use, as the screen reads them back.
namespace hud_colors {
inline const Rgba kBlack{0, 0, 0, 255};
inline const Rgba kRed{255, 0, 0, 255};
inline const Rgba kGreen{0, 255, 0, 255};
inline const Rgba kBlue{0, 0, 255, 255};
inline const Rgba kYellow{255, 255, 0, 255};
inline const Rgba kWhite{255, 255, 255, 255};
}  // namespace hud_colors

// A 128 x 72 render of the 1280 x 720 layout (ten layout units a pixel, the same across and
// down), a texture registry with solid 8 x 8 textures, and a one-thread task system to run
// the widgets. Derived fixtures release what refers to these first.
class HudGpuScreenFixture : public HudGpuFixture {
protected:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 72;

    struct Solid {
        const char* path;
        uint32_t rgba;
    };

    void SetUp() override {
        HudGpuFixture::SetUp();
        Vx::sGraphics::get()->mScreen.mRenderWidth = kWidth;
        Vx::sGraphics::get()->mScreen.mRenderHeight = kHeight;
        mRegistry = std::make_unique<Vx::sTexture>();
        mScreen = Zarnik::createRenderTarget(kWidth, kHeight, 0, 7, 1, 1);
    }
    void TearDown() override {
        mTasks.reset();
        mTextures.clear();
        mScreen.reset();
        mRegistry.reset();
        HudGpuFixture::TearDown();
    }
    void addSolids(std::initializer_list<Solid> solids) {
        for (const Solid& s : solids) mTextures.push_back(HudTexture::solid(s.path, 8, 8, s.rgba));
    }
    // Draws go to the screen, cleared to opaque black.
    void clear() {
        Zarnik::setRenderTarget(mScreen.get(), nullptr);
        const float black[4] = {0, 0, 0, 1};
        Zarnik::clearRenderTarget(black);
    }
    Rgba at(int x, int y) const { return pixel(*mScreen, x, y); }

    std::unique_ptr<Vx::sTexture> mRegistry;
    std::unique_ptr<Vx::sTask> mTasks = std::make_unique<Vx::sTask>(1);
    std::shared_ptr<Zarnik::CRenderTarget> mScreen;
    std::vector<std::unique_ptr<HudTexture>> mTextures;
};

}  // namespace yoha::test
