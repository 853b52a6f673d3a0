/*
 * Renders small 64 x 64 frames on a real device and reads pixels back to check where the colour
 * fade, the capture fade and a filter pass sit among the draw layers. The fixture queues a
 * full-screen scene on layer 4 and, when asked, a right-half overlay on layer 6, then runs the
 * renderer once per frame. The draws are queued again for each frame, and the scene's colour is
 * read through a pointer during rendering. A test therefore changes the colour first, calls
 * frame() next and samples the scene target last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "RendererGpuFixture.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/cCaptureFade.h"
#include "graphics/cColorFade.h"
#include "graphics/iFilter.h"
#include "graphics/tCamera.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

struct ColorVertex {
    float x, y, z;
    uint8_t r, g, b, a;
};

// A rectangle in clip space (x0..x1 across, the full height) in one opaque colour.
void drawRect(float x0, float x1, Rgba c) {
    const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
    // The first sixteen floats are an identity matrix, so corners given in clip space reach the
    // screen unchanged.
    const float constants[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(buffer->mapVsPs(0), constants, sizeof(constants));
    buffer->unmap();
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
    // The four corners are written into mapped memory, so the ring must be unmapped after the last
    // write and before the draw. Their order, top left, top right, bottom left, bottom right,
    // makes the strip's two triangles share the diagonal.
    auto* v = static_cast<ColorVertex*>(Zarnik::allocVertices(4, 4));
    const auto r = static_cast<uint8_t>(c[0]), g = static_cast<uint8_t>(c[1]), b = static_cast<uint8_t>(c[2]);
    v[0] = {x0, 1, 0, r, g, b, 255};
    v[1] = {x1, 1, 0, r, g, b, 255};
    v[2] = {x0, -1, 0, r, g, b, 255};
    v[3] = {x1, -1, 0, r, g, b, 255};
    Zarnik::getTransientRing(0)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// The scene: the whole screen in the probe's colour (layer 4); the right half green (layer 6).
struct Scene {
    Rgba color{255, 0, 0, 255};
};
void drawScene(void* object) {
    drawRect(-1, 1, static_cast<Scene*>(object)->color);
}
void drawOverlay(void*) {
    drawRect(0, 1, Rgba{0, 255, 0, 255});
}

class ScreenPassGpu : public yoha::test::RendererGpuFixture {
protected:
    void SetUp() override {
        RendererGpuFixture::SetUp();
        mCamera = std::make_unique<Vx::tCamera>(0);
    }
    // The camera is made after the base fixture is up, so it goes before the base is torn down.
    void TearDown() override {
        mCamera.reset();
        RendererGpuFixture::TearDown();
    }
    // One frame with the scene on layer 4 and, asked for, the overlay on layer 6.
    void frame(bool overlay) {
        // Only the address of mScene is queued, so drawScene sees the colour held at render()
        // time.
        mRenderer->addDraw(4, 1, 0xFFFFFFFFu, &drawScene, &mScene);
        if (overlay) mRenderer->addDraw(6, 1, 0xFFFFFFFFu, &drawOverlay, nullptr);
        mRenderer->render();
    }
    Rgba scene(int x, int y) { return yoha::test::readThrough(*mRenderer->getSceneTarget(), 64, 64, x, y); }

    std::unique_ptr<Vx::tCamera> mCamera;
    Scene mScene;
};

TEST_F(ScreenPassGpu, ColourFadeCoversLayersUpToFiveButNotSix) {
    // A length of 0 completes the fade in the very next frame: the red scene turns wholly blue at
    // x 10, while x 50 lies under the green overlay, which spans x 32 to 63.
    mRenderer->getColorFade()->startToColor(0, 0, 0, 255);
    frame(true);
    EXPECT_TRUE(near(scene(10, 32), Rgba{0, 0, 255, 255})) << scene(10, 32);
    EXPECT_TRUE(near(scene(50, 32), Rgba{0, 255, 0, 255})) << scene(50, 32);
}

TEST_F(ScreenPassGpu, ThirtyFrameStartShowsTheSceneAppearingFromBlack) {
    mRenderer->getColorFade()->start(30, 0, 0, 0);
    std::vector<int> reds;
    // A fade of 30 frames needs 31 samples to include both ends. Sample 15 is halfway: 255 x 15 /
    // 30 = 127.5, hence the 128 below.
    for (int i = 0; i < 31; ++i) {
        frame(false);
        reds.push_back(scene(32, 32)[0]);
    }
    EXPECT_LE(reds.front(), 1);
    // Red may drop by one level between frames, which leaves room for rounding but not for a fade
    // running backwards.
    for (size_t i = 1; i < reds.size(); ++i) EXPECT_GE(reds[i] + 1, reds[i - 1]) << i;
    EXPECT_NEAR(reds[15], 128, 6);
    EXPECT_GE(reds.back(), 254);
}

TEST_F(ScreenPassGpu, CaptureFadeKeepsThePictureOfItsFirstFrame) {
    Vx::cCaptureFade& fade = *mRenderer->getCaptureFade();
    ASSERT_NE(fade.getCaptureTarget(), nullptr);
    EXPECT_EQ(fade.getCaptureTarget()->getData()->getWidth(), 2048);
    EXPECT_EQ(fade.getCaptureTarget()->getData()->getHeight(), 1024);
    // Alpha runs from 1 down to 0 over the given frames. With 4, the first frame rendered after
    // the start shows the kept picture at 1.0 and the second at 0.75.
    auto begin = [&](float frames) {
        fade.mAlpha.play(Vx::iEasing::Normal, frames, Vx::iEasing::Linear, 0.0f, 1.0f, 0.0f, true);
    };

    frame(false);  // red
    begin(4);
    mScene.color = Rgba{0, 0, 255, 255};
    frame(false);  // the blue scene of this frame is captured and shown fully
    EXPECT_TRUE(near(scene(32, 32), Rgba{0, 0, 255, 255})) << scene(32, 32);
    mScene.color = Rgba{0, 255, 0, 255};
    frame(false);  // alpha 0.75 of the kept blue over green
    // 0.75 x 255 = 191 of the kept blue and 0.25 x 255 = 64 of the live green.
    EXPECT_TRUE(near(scene(32, 32), Rgba{0, 64, 191, 255}, 4)) << scene(32, 32);
    // A second start while it runs does not capture again.
    begin(4);
    frame(false);
    // The restart puts alpha back to 1, so the kept blue covers the green scene. A fresh capture
    // would have shown green here.
    EXPECT_TRUE(near(scene(32, 32), Rgba{0, 0, 255, 255})) << scene(32, 32);
    // Six frames outlast the four-frame fade. It has to end, because a start during a running fade
    // keeps the old picture.
    for (int i = 0; i < 6; ++i) frame(false);
    EXPECT_FALSE(fade.isVisible());
    EXPECT_TRUE(near(scene(32, 32), Rgba{0, 255, 0, 255})) << scene(32, 32);
    // A new start after the end captures the green scene.
    begin(4);
    // The colour changes between the start and the frame, so red is what gets captured: the
    // picture is taken while rendering, not in begin().
    mScene.color = Rgba{255, 0, 0, 255};
    frame(false);
    EXPECT_TRUE(near(scene(32, 32), Rgba{255, 0, 0, 255})) << scene(32, 32);
    frame(false);
    begin(4);
    mScene.color = Rgba{0, 0, 255, 255};
    frame(false);
    // The live scene is blue, so red can come only from the picture kept since the previous start.
    EXPECT_TRUE(near(scene(32, 32), Rgba{255, 0, 0, 255})) << scene(32, 32);
}

// One common pass through the device's red-only copy, colour channels only.
class RedFilter : public Vx::iFilter {
public:
    const char* getTypeName() const override { return "Red"; }
    // mbDrawn is written only when the pass is not skipped; a skipped frame leaves the old value
    // in place.
    void render() override {
        if (skipsPass(true, 1.0f)) return;
        PASS_T pass;
        pass.mpShader = Zarnik::getBuiltinShader(6).get();
        pass.mWriteMask = 7;
        mbDrawn = renderPass(pass);
    }
    bool mbDrawn = false;
};

TEST_F(ScreenPassGpu, CommonPassDrawsTheSceneCopyBackThroughTheShader) {
    auto* filter = new RedFilter();
    filter->regist();
    mScene.color = Rgba{255, 128, 0, 255};
    frame(true);
    EXPECT_TRUE(filter->mbDrawn);
    // Of (255, 128, 0) the red-only shader keeps 255, 0, 0. The lost green shows that the scene
    // really went through the pass.
    EXPECT_TRUE(near(scene(10, 32), Rgba{255, 0, 0, 255})) << scene(10, 32);
    // Layer 6 comes after the filters.
    EXPECT_TRUE(near(scene(50, 32), Rgba{0, 255, 0, 255})) << scene(50, 32);

    filter->setEnabled(false);
    // Cleared by hand, since a disabled filter would otherwise still show the true left by the
    // first frame.
    filter->mbDrawn = false;
    frame(false);
    EXPECT_FALSE(filter->mbDrawn);
    EXPECT_TRUE(near(scene(10, 32), Rgba{255, 128, 0, 255})) << scene(10, 32);
}

}  // namespace
