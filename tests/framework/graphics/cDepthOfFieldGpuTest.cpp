/*
 * Tests depth of field from its arithmetic and saved text up to rendered frames. The effect blurs
 * a reduced copy of the scene with its own cBlurGauss and blends it back by depth: sharp inside a
 * band, blurred beyond it. A screen colour difference filter can mask the blend, but only when
 * enabled and holding a finished result, so the order of registering, enabling and rendering
 * matters. A wide-screen fixture covers the case where the blur grows with the resolution.
 */
#include "graphics/cDepthOfField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilterGpuFixture.h"
#include "graphics/cScreenColorDiff.h"
#include "system/JsonGetters.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

TEST(cDepthOfField, ResolutionFactorRunsFromQuarterToFullWidth) {
    struct Case {
        int32_t width;
        uint8_t scale;
        float factor;
    };
    // The factor rises from 0 at 1920 / scale to 1 at 7680 / scale and is clamped outside. For
    // width 2400 and scale 2 that is (2400 - 960) / (3840 - 960) = 0.5, while 100 gives 0 and 9000
    // gives 1.
    for (const Case c : {Case{960, 2, 0.0f}, Case{3840, 2, 1.0f}, Case{2400, 2, 0.5f}, Case{100, 2, 0.0f},
                         Case{9000, 2, 1.0f}, Case{1920, 1, 0.0f}, Case{7680, 1, 1.0f}, Case{480, 4, 0.0f}}) {
        EXPECT_FLOAT_EQ(Vx::cDepthOfField::calcResolutionFactor(c.width, c.scale), c.factor)
            << c.width << " / " << +c.scale;
    }
}

TEST(cDepthOfField, BlockAndClipboardLine) {
    Vx::cDepthOfField dof;
    EXPECT_FALSE(dof.isEnabled());
    std::string out;
    dof.writeJson(out, 1);
    EXPECT_EQ(out,
              "\t\"DepthOfField\":[{\n"
              "\t\t\"mDepthNear\"\t: \"0.975\",\n"
              "\t\t\"mDepthFar\"\t: \"0.99\",\n"
              "\t\t\"mDepthFade\"\t: \"0.01\",\n"
              "\t\t\"GaussDispersion\"\t: \"0.2\"\n"
              "\t}],\n");
    EXPECT_EQ(dof.makeExportLine(), "eftDoF_set( _FNUM4(0.975, 0.990, 0.010, 0.200) );");
    picojson::value value;
    // The block ends in a comma because it is meant to sit among others, so a dummy last member is
    // added to make valid JSON.
    const std::string text = "{\n" + out + "\t\"_e\":0\n}";
    Vx::jsonParse(value, text.data(), text.data() + text.size(), nullptr);
    Vx::cDepthOfField back;
    // All four values are overwritten first, so a match afterwards can come only from readJson().
    back.mDepthNear = back.mDepthFar = back.mDepthFade = back.mBlur.mDispersion = 3.0f;
    EXPECT_TRUE(back.readJson(value.get<picojson::object>()));
    EXPECT_EQ(back.makeExportLine(), dof.makeExportLine());
}

class DepthOfFieldGpu : public yoha::test::FilterGpuFixture {
protected:
    Vx::cDepthOfField* registerDof() {
        auto* dof = new Vx::cDepthOfField();
        dof->regist();
        dof->setEnabled(true);
        return dof;
    }
};

TEST_F(DepthOfFieldGpu, CappedSizeFollowsTheBackBuffer) {
    Vx::cDepthOfField dof;
    int32_t w = 0, h = 0;
    dof.getCappedSize(w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    // A render size twice the back buffer's width is capped by half.
    mGraphics->mScreen.mRenderWidth = 128;
    mGraphics->mScreen.mRenderHeight = 96;
    dof.getCappedSize(w, h);
    // The cap shrinks 128 x 96 to 64 x 48, keeping its proportions, and the blur's own copy is
    // half of that: 32 x 24.
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
}

TEST_F(DepthOfFieldGpu, BlendsTheBlurByDepthAndMasksOnlyWithAReadyDifference) {
    Vx::cDepthOfField* dof = registerDof();
    mbLeftBar = true;
    mSceneColor = Rgba{0, 0, 0, 255};
    // The cleared depth (1) lies beyond the band: the blurred copy replaces the scene.
    frame();
    const std::vector<float> p = yoha::test::readRendererBuffer(5, 5);
    // Centre of the band (0.975 + 0.99) / 2 = 0.9825, half its width 0.0075, then that half plus
    // the fade of 0.01, 0.0175. The fourth value is the mask scale.
    const float expected[5] = {0.9825f, 0.0075f, 0.0175f, 3.0f, 0.12f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(p[i], expected[i], 1e-6) << i;
    EXPECT_GT(scene(17, 32)[0], 0) << "the bar's edge is soft";
    EXPECT_FLOAT_EQ(dof->mBlur.mDispersion, 0.2f);
    EXPECT_EQ(dof->chooseShader(), Vx::cDepthOfField::kPlainShader);

    // Inside the band nothing changes.
    dof->mDepthNear = 0.99f;
    dof->mDepthFar = 1.01f;
    frame();
    EXPECT_EQ(scene(17, 32)[0], 0);

    auto* difference = new Vx::cScreenColorDiff();
    difference->regist();
    EXPECT_EQ(dof->chooseShader(), Vx::cDepthOfField::kPlainShader) << "disabled";
    difference->setEnabled(true);
    EXPECT_EQ(dof->chooseShader(), Vx::cDepthOfField::kPlainShader) << "no result yet";
    // The difference needs a rendered frame before it has a result; until then the plain shader is
    // chosen even though the filter is enabled.
    frame();  // layer 4 has the scene: a result is drawn
    ASSERT_TRUE(difference->isResultReady());
    EXPECT_EQ(dof->chooseShader(), Vx::cDepthOfField::kMaskedShader);
    // A mask scale this close to zero counts as none, and the plain shader is used despite the
    // ready result.
    dof->mMaskScale = 0.5e-5f;
    EXPECT_EQ(dof->chooseShader(), Vx::cDepthOfField::kPlainShader);
    dof->mMaskScale = 3.0f;
    mConfig->mbDoF = false;
    // The band is put back to where the edge was blurred before, so a sharp edge now can be due
    // only to the configuration switch.
    dof->mDepthNear = 0.975f;
    dof->mDepthFar = 0.99f;
    frame();
    EXPECT_EQ(scene(17, 32)[0], 0) << "switched off in the configuration";
}

// A back buffer and render size wide enough that the blur widens.
class WideDepthOfFieldGpu : public yoha::test::FilterGpuFixture {
protected:
    // Changes the device's size before it is created; the render size can follow only after the
    // base SetUp has made mGraphics.
    void adjust(Zarnik::INITIALIZE_PARAM_T& param) override {
        param.width = 4096;
        param.height = 8;
    }
    void SetUp() override {
        FilterGpuFixture::SetUp();
        mGraphics->mScreen.mRenderWidth = 4096;
        mGraphics->mScreen.mRenderHeight = 8;
    }
};

TEST_F(WideDepthOfFieldGpu, DispersionWidensForTheBlurAndIsRestored) {
    auto* dof = new Vx::cDepthOfField();
    dof->regist();
    dof->setEnabled(true);
    dof->mRtScale = 1;
    frame();
    // d = 2176 / 5760 = 0.378, so the divisor f is 4 - 2 x 0.378 = 3.244 and the dispersion
    // becomes 0.2 x 1.378 = 0.276.
    const float d = (4096.0f - 1920.0f) / (7680.0f - 1920.0f);
    const float f = (2.0f - 4.0f) * d + 4.0f;
    float expected[Vx::cBlurGauss::kParamFloats];
    // The step with the negative x belongs to the blur's second pass, whose values are the ones
    // left in the buffer.
    Vx::cBlurGauss::fillParams(-5.3333335f / (4096.0f * f), 16.0f / (8.0f * f), 0.2f * (1.0f + d), expected);
    const std::vector<float> seen = yoha::test::readRendererBuffer(0, 13);
    for (int i = 0; i < 13; ++i) EXPECT_NEAR(seen[i], expected[i], 1e-6) << i;
    // The widening must last for one blur only. If it stayed, the dispersion would grow by the
    // factor 1.378 with each frame.
    EXPECT_FLOAT_EQ(dof->mBlur.mDispersion, 0.2f);
}

}  // namespace
