#pragma once
#include <memory>

#include "../../device/GpuFixture.h"
#include "../graphics/GraphicsManagers.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "system/sLogger.h"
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

}  // namespace yoha::test
