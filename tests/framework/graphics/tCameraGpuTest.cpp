/*
 * Draws with real cameras on a 64 x 64 render and reads pixels back, to check when a camera's own
 * target is cleared, which draws reach it and how it is laid over the scene picture. The fixture
 * builds the objects that cameras and renderer rely on and frees them before the device goes.
 * Draws are queued with a camera mask and a callback, and render() makes a camera active before
 * the callback runs, so the callback can tell whose target it is filling. Queued draws last for
 * one render() and must be added again for the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../device/GpuFixture.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

// A target's pixel through an RGBA8 copy (camera targets are half floats).
Rgba readThrough(const Zarnik::CViewBase& source, int width, int height, int x, int y) {
    // The copy turns half floats into bytes that can be compared. A pixel starts at (y * width +
    // x) * 4, so (3, 3) in a 32-pixel-wide copy is at byte 396.
    auto rgba8 = Zarnik::createRenderTarget(width, height, 0, 7, 1, 1);
    Zarnik::blit(rgba8.get(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), source, 4);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(rgba8->readPixels(bytes));
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return Rgba{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

// Clears whatever colour target is bound at that moment, so a camera has to be made active first.
void fillBound(const float rgba[4]) {
    Zarnik::clearRenderTarget(rgba);
}

class CameraGpu : public yoha::test::GpuFixture {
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
    // Runs in the reverse order of SetUp. Leaving this to the member destructors would be too
    // late, as they run after GpuFixture::TearDown, when these objects may still hold targets of
    // the device.
    void TearDown() override {
        mRenderer.reset();
        mTexture.reset();
        mCameras.reset();
        mGraphics.reset();
        mConfig.reset();
        mLogger.reset();
        GpuFixture::TearDown();
    }

    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sTexture> mTexture;
    std::unique_ptr<Vx::sRenderer> mRenderer;
};

TEST_F(CameraGpu, OwnTargetIsClearedOncePerFrameCounter) {
    Vx::tCamera camera(1);
    // 720 reference pixels on a 64-pixel render: 360 of them are 32 pixels.
    camera.setViewport(Vx::Vec4{0, 0, 360, 360}, Vx::tCamera::TARGET_VIEWPORT, 0);
    ASSERT_NE(camera.getTarget(), nullptr);
    const Zarnik::CRenderTarget& target = *camera.getTarget();
    EXPECT_EQ(target.getRenderTargetData()->getWidth(), 32);

    const float red[4] = {1, 0, 0, 1};
    // The second argument is the frame counter. The first activation under a new number clears the
    // target to transparent black, which the read below shows.
    mCameras->setActiveCamera(&camera, 5);
    EXPECT_EQ(Zarnik::getCurrentState().colorTarget, &target);
    EXPECT_TRUE(near(readThrough(target, 32, 32, 3, 3), Rgba{0, 0, 0, 0}));
    fillBound(red);
    // The same frame again: bound, not cleared.
    mCameras->setActiveCamera(nullptr, 5);
    mCameras->setActiveCamera(&camera, 5);
    EXPECT_TRUE(near(readThrough(target, 32, 32, 3, 3), Rgba{255, 0, 0, 255}));
    // Frame counter -1 never clears; the next frame does.
    mCameras->setActiveCamera(&camera, 0xFFFFFFFFu);
    EXPECT_TRUE(near(readThrough(target, 32, 32, 3, 3), Rgba{255, 0, 0, 255}));
    mCameras->setActiveCamera(&camera, 6);
    EXPECT_TRUE(near(readThrough(target, 32, 32, 3, 3), Rgba{0, 0, 0, 0}));
}

// Passed to the callback through a void pointer, so it must stay alive until render() has
// returned.
struct Fill {
    uint8_t id;
    float rgba[4];
};

// The id check keeps a fill out of other cameras' targets. The active camera is used without a
// null test, so this may run only while one is set.
void fillForCamera(void* object) {
    const auto* fill = static_cast<Fill*>(object);
    if (Vx::sCamera::get()->getActiveCamera()->getId() == fill->id) fillBound(fill->rgba);
}

TEST_F(CameraGpu, RendererDrawsACamerasLayersIntoItsOwnTarget) {
    Vx::tCamera scene(0);
    Vx::tCamera side(1);
    side.setViewport(Vx::Vec4{640, 0, 640, 720}, Vx::tCamera::TARGET_VIEWPORT, 0);
    ASSERT_NE(side.getTarget(), nullptr);
    Fill green{1, {0, 1, 0, 1}};
    mRenderer->addDraw(2, 1, side.getCameraMask(), &fillForCamera, &green);
    mRenderer->render();
    // The copy need not match the target's real width: a single colour fills the target, so the
    // pixel position does not matter.
    EXPECT_TRUE(near(readThrough(*side.getTarget(), 32, 64, 5, 5), Rgba{0, 255, 0, 255}));
    // The next frame clears it before its layers: nothing drawn, nothing left.
    mRenderer->render();
    EXPECT_TRUE(near(readThrough(*side.getTarget(), 32, 64, 5, 5), Rgba{0, 0, 0, 0}));
}

TEST_F(CameraGpu, SceneCameraAndOwnTargetCameraSideBySide) {
    Vx::tCamera scene(0);
    Vx::tCamera side(1);
    // The right half in reference pixels, with a target of the viewport's size.
    side.setViewport(Vx::Vec4{360, 0, 360, 720}, Vx::tCamera::TARGET_VIEWPORT, 0);
    ASSERT_NE(side.getCompositeQuad(), nullptr);
    // Grey at 0x80 scales the picture by 128 / 255, so full blue arrives as 128. The top byte is
    // the alpha, which stays opaque here.
    side.setFadeColor(0xFF808080u);
    Fill red{0, {1, 0, 0, 1}};
    Fill blue{1, {0, 0, 1, 1}};
    mRenderer->addDraw(2, 1, scene.getCameraMask(), &fillForCamera, &red);
    mRenderer->addDraw(2, 1, side.getCameraMask(), &fillForCamera, &blue);
    mRenderer->render();
    // Pixel column 10 belongs to the scene camera alone. Column 50 lies in the side camera's half,
    // which starts at 360 * 64 / 720 = 32.
    const Zarnik::CRenderTarget& picture = *mRenderer->getSceneTarget();
    EXPECT_TRUE(near(readThrough(picture, 64, 64, 10, 32), Rgba{255, 0, 0, 255}))
        << readThrough(picture, 64, 64, 10, 32);
    EXPECT_TRUE(near(readThrough(picture, 64, 64, 50, 32), Rgba{0, 0, 128, 255}, 3))
        << readThrough(picture, 64, 64, 50, 32);

    // A fade colour whose alpha eased to 0 leaves the camera out.
    side.getFadeColorEasing().play(Vx::iEasing::Normal, 2, Vx::iEasing::Linear, 0, Vx::Color(0xFF808080u),
                                   Vx::Color(0x00808080u), true);
    // Three updates carry the two-frame easing past its end, so the alpha has settled at 0.
    for (int i = 0; i < 3; ++i) side.updateA();
    EXPECT_EQ(side.getFadeColor() >> 24, 0u);
    mRenderer->addDraw(2, 1, scene.getCameraMask(), &fillForCamera, &red);
    mRenderer->addDraw(2, 1, side.getCameraMask(), &fillForCamera, &blue);
    mRenderer->render();
    // The blue draw was queued again, yet red shows: the scene camera covers the full width and
    // the faded camera is no longer laid over it.
    EXPECT_TRUE(near(readThrough(picture, 64, 64, 50, 32), Rgba{255, 0, 0, 255}))
        << readThrough(picture, 64, 64, 50, 32);
}

}  // namespace
