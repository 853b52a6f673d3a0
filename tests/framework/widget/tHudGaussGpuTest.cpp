#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "HudGpuFixture.h"
#include "HudTextureSupport.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RendererShaderTable.h"
#include "graphics/RendererShaders.h"
#include "widget/tHudGauss.h"

namespace {

using Vx::tHudGauss;
using yoha::test::HudTexture;
using yoha::test::near;
using yoha::test::Rgba;
namespace colors = yoha::test::hud_colors;

// The blurred panel over the whole 128 x 72 screen, with the renderer's blur shaders.
class HudGaussGpu : public yoha::test::HudGpuScreenFixture {
protected:
    static constexpr int kStripe = 16;

    void SetUp() override {
        HudGpuScreenFixture::SetUp();
        Vx::createRendererShaders();
        mSource = HudTexture::solid("Hud/Icon/Red.zktex", 8, 8, 0xFF0000FFu);
        // Vertical stripes kStripe pixels wide, white first, one texel a screen pixel.
        std::vector<uint8_t> texels;
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t v = (x / kStripe) % 2 == 0 ? 255 : 0;
            texels.insert(texels.end(), {v, v, v, 255});
        }
        mStripes = std::make_unique<HudTexture>("Hud/Icon/Stripes.zktex", kWidth, 1, texels);
        mPanel.mPos[0].setValue(640.0f);
        mPanel.mPos[1].setValue(360.0f);
        mPanel.mWidth = 1280.0f;
        mPanel.mHeight = 720.0f;
    }
    void TearDown() override {
        mPanel.mSrcTextureHash = 0;
        mPanel.resolveSource();
        mSource.reset();
        mStripes.reset();
        Zarnik::clearRendererShaders();
        HudGpuScreenFixture::TearDown();
    }
    // The stripes over the screen, which stays bound.
    void drawStripes() {
        clear();
        Zarnik::blit(mScreen.get(), kWidth, kHeight, *mStripes->get()->getView(), 4);
    }
    // One frame of the panel: its update, then its draw over the bound screen.
    void frame(float delta = 1.0f / 60.0f) {
        mPanel.setFrameDelta(delta);
        mPanel.updateA();
        mPanel.updateC();
        mPanel.applyRenderState();
        mPanel.render();
    }
    // The brightest and darkest red along the middle row of a target.
    static std::pair<int, int> rowRange(const Zarnik::CRenderTarget& target, int width, int y) {
        int lo = 255;
        int hi = 0;
        for (int x = 0; x < width; ++x) {
            const int r = pixel(target, x, y)[0];
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        return {lo, hi};
    }

    std::unique_ptr<HudTexture> mSource;
    std::unique_ptr<HudTexture> mStripes;
    tHudGauss mPanel;
};

TEST_F(HudGaussGpu, CapturesOnlyWhenTheDispersionChanges) {
    // Without targets nothing is drawn and nothing captured.
    clear();
    frame();
    EXPECT_EQ(at(64, 36), colors::kBlack);
    EXPECT_EQ(mPanel.getCaptureCount(), 0u);

    // A source texture at dispersion 0 is drawn as it is.
    mPanel.createTargets(32, 16);
    mPanel.mSrcTextureHash = mSource->id();
    mPanel.resolveSource();
    ASSERT_NE(mPanel.getSource(), nullptr);
    mPanel.mLayers[tHudGauss::LAYER_BASE].mIds.fill(77);
    frame();
    EXPECT_EQ(at(64, 36), colors::kRed);
    EXPECT_EQ(mPanel.getCaptureCount(), 0u);
    EXPECT_EQ(mPanel.mLayers[tHudGauss::LAYER_BASE].mIds[0], 0u) << "the base texture names no file";
    EXPECT_EQ(mPanel.mLayers[tHudGauss::LAYER_BASE].mpView, nullptr);

    // Without a source the first frame captures the scene once (the last value starts at -1).
    mPanel.mSrcTextureHash = 0;
    mPanel.resolveSource();
    drawStripes();
    frame();
    EXPECT_EQ(mPanel.getCaptureCount(), 1u);
    EXPECT_EQ(mPanel.getLastDispersion(), 0.0f);
    EXPECT_EQ(Zarnik::getCurrentState().colorTarget, mScreen.get()) << "the screen is bound again";
    EXPECT_TRUE(near(at(4, 36), colors::kWhite)) << at(4, 36);
    EXPECT_TRUE(near(at(4 + kStripe, 36), colors::kBlack)) << at(4 + kStripe, 36);
    // Later frames show the same picture, whatever the scene does.
    clear();
    frame();
    frame();
    EXPECT_EQ(mPanel.getCaptureCount(), 1u);
    EXPECT_TRUE(near(at(4, 36), colors::kWhite)) << at(4, 36);

    // Easing 0 -> 2 over six frames recaptures every frame of the easing, then freezes.
    mPanel.mDispersion.play(Vx::iEasing::Normal, 0.1f, Vx::iEasing::Linear, 2.0f, 0.0f, 2.0f, false);
    uint32_t last = mPanel.getCaptureCount();
    int easingFrames = 0;
    for (int i = 0; i < 12; ++i) {
        const bool wasActive = mPanel.mDispersion.isActive();
        frame();
        if (wasActive) {
            ++easingFrames;
            if (mPanel.mDispersion.mCurrent != 0.0f) {
                EXPECT_EQ(mPanel.getCaptureCount(), last + 1) << i;
            }
        }
        last = mPanel.getCaptureCount();
    }
    EXPECT_GE(easingFrames, 6);
    EXPECT_EQ(mPanel.getLastDispersion(), 2.0f);
    const uint32_t frozen = mPanel.getCaptureCount();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(mPanel.getCaptureCount(), frozen);
}

TEST_F(HudGaussGpu, TheCapturedSceneKeepsItsOrientation) {
    // White over black: the top and bottom rows of the scene.
    const HudTexture halves("Hud/Icon/Halves.zktex", 1, 2, {255, 255, 255, 255, 0, 0, 0, 255});
    clear();
    Zarnik::blit(mScreen.get(), kWidth, kHeight, *halves.get()->getView(), 4);
    mPanel.createTargets(32, 16);
    frame();
    clear();
    frame();
    ASSERT_EQ(mPanel.getCaptureCount(), 1u);
    EXPECT_GT(at(64, 1)[0], 200) << "the top stays on top";
    EXPECT_LT(at(64, 70)[0], 55);
}

TEST_F(HudGaussGpu, AStripedSceneReadsBackBlurred) {
    mPanel.createTargets(32, 16);
    drawStripes();
    // Unblurred, the captured stripes are pure.
    frame();
    auto [lo, hi] = rowRange(*mPanel.getImageTarget(), 32, 8);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 255);

    drawStripes();
    mPanel.mDispersion.setValue(2.0f);
    frame();
    ASSERT_EQ(mPanel.getCaptureCount(), 2u);
    std::tie(lo, hi) = rowRange(*mPanel.getImageTarget(), 32, 8);
    EXPECT_GT(lo, 20) << "no black left";
    EXPECT_LT(hi, 235) << "no white left";
    // The screen shows the blurred picture, which still has its stripes.
    const int white = at(kStripe / 2, 36)[0];
    const int black = at(kStripe + kStripe / 2, 36)[0];
    EXPECT_GT(white, black + 10);
    EXPECT_LT(white, 240);
    EXPECT_GT(black, 15);
}

}  // namespace
