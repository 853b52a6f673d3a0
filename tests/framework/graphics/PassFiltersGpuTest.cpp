// The filters made of one common pass (colour gradient, uniform colour, FXAA, raster scroll,
// sRGB to linear) and the screen colour difference the renderer draws.
#include <gtest/gtest.h>

#include <vector>

#include "FilterGpuFixture.h"
#include "graphics/cColorGradient.h"
#include "graphics/cColorUniform.h"
#include "graphics/cFxaa.h"
#include "graphics/cRasterScroll.h"
#include "graphics/cScreenColorDiff.h"
#include "graphics/cSrgbToLinear.h"
#include "system/sTimer.h"

namespace {

using yoha::test::near;
using yoha::test::readRendererBuffer;
using yoha::test::Rgba;

TEST(cColorGradient, BlendPicksOneTableAtItsEndsAndBothBetween) {
    using G = Vx::cColorGradient;
    struct Case {
        bool hasA, hasB;
        float blend;
        uint8_t tables;
    };
    for (const Case c :
         {Case{false, true, 0.5f, 0}, Case{true, false, 0.5f, G::TABLE_A}, Case{true, true, 0.0f, G::TABLE_A},
          Case{true, true, -1.0f, G::TABLE_A}, Case{true, true, 1.0f, G::TABLE_B},
          Case{true, true, 2.0f, G::TABLE_B}, Case{true, true, 0.5f, G::TABLE_A | G::TABLE_B}}) {
        EXPECT_EQ(G::chooseTables(c.hasA, c.hasB, c.blend), c.tables) << c.hasA << c.hasB << " " << c.blend;
    }
}

class PassFiltersGpu : public yoha::test::FilterGpuFixture {
protected:
    template <class T>
    T* registerFilter() {
        auto* filter = new T();
        filter->regist();
        filter->setEnabled(true);
        return filter;
    }
};

TEST_F(PassFiltersGpu, GradientWithoutTableADrawsNothing) {
    auto* gradient = registerFilter<Vx::cColorGradient>();
    gradient->mGradientB = 1;  // the capture: a texture, but not the first table
    frame();
    EXPECT_TRUE(near(scene(32, 32), mSceneColor)) << scene(32, 32);
}

TEST_F(PassFiltersGpu, UniformColourEasesByTheFramesClock) {
    Vx::sTimer timer(Vx::sTimer::stoppedClock());
    timer.mFixedDelta = 0.5f;
    auto* uniform = registerFilter<Vx::cColorUniform>();
    uniform->mColor.setValue(Vx::Vec3(0.0f, 0.0f, 1.0f));
    uniform->mAlpha.play(Vx::iEasing::Normal, 4.0f, Vx::iEasing::Linear, 0.0f, 0.0f, 1.0f, true);
    yoha::test::markRendererBuffer(9, -2.0f);
    timer.mFrameWorkTime = 1.0 / 60.0;
    frame();  // alpha 0 on the first step: no pass
    EXPECT_EQ(readRendererBuffer(9, 4)[3], -2.0f);
    EXPECT_TRUE(near(scene(32, 32), mSceneColor)) << scene(32, 32);
    timer.mFrameWorkTime = 1.0 / 60.0;
    frame();
    const std::vector<float> p = readRendererBuffer(9, 4);
    EXPECT_FLOAT_EQ(p[2], 1.0f);
    EXPECT_FLOAT_EQ(p[3], 0.125f);  // half a frame of four
    // Grey keeps its luminance, pulled an eighth of the way to blue times it.
    const int grey = 128;
    EXPECT_TRUE(near(scene(32, 32), Rgba{112, 112, 128, 255})) << scene(32, 32) << grey;
    // Switched off in the configuration: no pass, no easing.
    mConfig->mbColorFilter = false;
    timer.mFrameWorkTime = 1.0 / 60.0;
    frame();
    EXPECT_FLOAT_EQ(uniform->mAlpha.mCurrent, 0.125f);
}

TEST_F(PassFiltersGpu, FxaaOnlyWithAntiAliasingOneAndItsEightFloats) {
    auto* fxaa = registerFilter<Vx::cFxaa>();
    EXPECT_TRUE((Vx::cFxaa{}).isEnabled());
    mbLeftBar = true;
    mSceneColor = Rgba{0, 0, 0, 255};
    for (uint8_t aa : {0, 2}) {
        mConfig->mAA = aa;
        yoha::test::markRendererBuffer(4, -2.0f);
        frame();
        EXPECT_EQ(readRendererBuffer(4, 1)[0], -2.0f) << +aa;
    }
    mConfig->mAA = 1;
    frame();
    const std::vector<float> p = readRendererBuffer(4, 8);
    const float expected[8] = {64, 64, 1.0f / 64, 1.0f / 64, 0.0f, 0.16666667f, 0.083333336f, 0.5f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(p[i], expected[i]) << i;
    (void)fxaa;
    // Flat areas stay as they are.
    EXPECT_EQ(scene(40, 32)[0], 0);
    EXPECT_EQ(scene(4, 32)[0], 255);
}

TEST_F(PassFiltersGpu, RasterScrollsThreeFloatsAndSrgbToLinearBlendsByAlpha) {
    Vx::sTimer timer(Vx::sTimer::stoppedClock());
    timer.mTotalTime = 94.24778f;
    auto* scroll = registerFilter<Vx::cRasterScroll>();
    scroll->mSpeed = 2.0f;
    frame();
    const std::vector<float> p = readRendererBuffer(10, 3);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 0.01f);
    EXPECT_FLOAT_EQ(p[2], 32.0f);
    EXPECT_TRUE(near(scene(32, 32), mSceneColor)) << scene(32, 32);
    delete scroll;

    // Half-transparent grey: the linear value 0.2168 blended half over 0.502.
    registerFilter<Vx::cSrgbToLinear>();
    mSceneColor = Rgba{128, 128, 128, 128};
    frame();
    EXPECT_TRUE(near(scene(32, 32), Rgba{92, 92, 92, 192}, 3)) << scene(32, 32);
}

TEST_F(PassFiltersGpu, ScreenColourDifferenceOfLayersThreeAndFour) {
    auto* difference = registerFilter<Vx::cScreenColorDiff>();
    // Layer 3 paints red; layer 4 the grey scene with a white bar on the left quarter.
    mRenderer->mClearColor = 0xFF000000u;
    mbLeftBar = true;
    auto red = [](void*) { yoha::test::drawColorRect(-1, 1, -1, 1, Rgba{255, 0, 0, 255}); };
    mRenderer->addDraw(3, 1, 0xFFFFFFFFu, red, nullptr);
    frame();
    ASSERT_TRUE(difference->isResultReady());
    EXPECT_FALSE(difference->isCaptured());
    const auto* result = difference->getResultTarget();
    EXPECT_EQ(result->getData()->getWidth(), 16);
    // Red to grey: |(0.5 - 1, 0.5, 0.5)| = 0.866; red to white: 1.414, kept at 1.
    EXPECT_NEAR(yoha::test::readThrough(*result, 16, 16, 8, 8)[0], 221, 3);
    EXPECT_EQ(yoha::test::readThrough(*result, 16, 16, 1, 8)[0], 255);
    difference->update();
    EXPECT_FALSE(difference->isResultReady());

    // Nothing on layer 4: no capture.
    mRenderer->addDraw(3, 1, 0xFFFFFFFFu, red, nullptr);
    mRenderer->render();
    EXPECT_FALSE(difference->isResultReady());
    EXPECT_FALSE(difference->isCaptured());

    // Only the first camera brackets the layers: a second camera's layer-4 drawing changes
    // nothing between the first camera's captures.
    Vx::tCamera second(1);
    mRenderer->addDraw(4, 1, second.getCameraMask(), &drawScene, this);
    mRenderer->render();
    ASSERT_TRUE(difference->isResultReady());
    EXPECT_EQ(yoha::test::readThrough(*result, 16, 16, 8, 8)[0], 0);
}

}  // namespace
