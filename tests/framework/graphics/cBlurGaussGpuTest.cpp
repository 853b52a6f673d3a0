/*
 * Checks the Gaussian blur at three levels: the numbers computed for one pass, the pixels after
 * blurring a tiny white square, and the result when the filter runs inside a rendered frame. The
 * blur makes two passes whose directions are at right angles to each other but tilted against the
 * texture's axes. Both passes use the same renderer buffer, so after a blur it holds the second
 * pass's values, which the tests read back.
 */
#include "graphics/cBlurGauss.h"

#include <gtest/gtest.h>

#include <vector>

#include "FilterGpuFixture.h"

namespace {

using yoha::test::Rgba;

TEST(cBlurGauss, PassParametersFollowTheDispersionAndTheTurnedStep) {
    struct Case {
        float dispersion;
        float weights[5];  // four taps, then the centre
    };
    // The weights follow a bell curve whose deviation is five taps times the dispersion. At 0.2
    // that is one tap: 0.398943 x exp(-1/2) = 0.241971. At 1.0 it is five taps: 0.126112 x
    // exp(-1/50) = 0.123615.
    const Case cases[] = {{1.0f, {0.123615f, 0.116416f, 0.105337f, 0.091576f, 0.126112f}},
                          {0.2f, {0.241971f, 0.053991f, 0.004432f, 0.000134f, 0.398943f}}};
    for (const Case& c : cases) {
        float out[Vx::cBlurGauss::kParamFloats];
        Vx::cBlurGauss::fillParams(16.0f / 64.0f, 5.3333335f / 32.0f, c.dispersion, out);
        // The four taps lie at quarters of the step, stored as x, y pairs in out[0..7]; their
        // weights follow in out[8..11] and the centre's in out[12]. The first x is 0.25 x 1 x 0.25
        // = 0.0625, or 4 pixels of 64.
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(out[2 * i], 0.25f * (i + 1) * 0.25f) << c.dispersion;
            EXPECT_FLOAT_EQ(out[2 * i + 1], 0.25f * (i + 1) * 5.3333335f / 32.0f) << c.dispersion;
            EXPECT_NEAR(out[8 + i], c.weights[i], 1e-6) << c.dispersion << " tap " << i;
        }
        EXPECT_NEAR(out[12], c.weights[4], 1e-6) << c.dispersion;
        // The nine taps sum to one.
        EXPECT_NEAR(out[12] + 2 * (out[8] + out[9] + out[10] + out[11]), 1.0f, 1e-6);
    }
}

class BlurGaussGpu : public yoha::test::FilterGpuFixture {
protected:
    // A 64 x 32 black target with a 2 x 2 white impulse at (32, 16).
    std::shared_ptr<Zarnik::CRenderTarget> impulse() {
        auto target = Zarnik::createRenderTarget(64, 32, 0, 7, 1, 1);
        Zarnik::setRenderTarget(target.get(), nullptr);
        const float black[4] = {0, 0, 0, 1};
        Zarnik::clearRenderTarget(black);
        // In clip space a pixel is 1/32 wide and 1/16 high here, so these bounds cover columns 32
        // and 33 and two rows.
        yoha::test::drawColorRect(0.0f, 2.0f / 32.0f, -2.0f / 16.0f, 0.0f, Rgba{255, 255, 255, 255});
        return target;
    }
    // The target is both source and destination, with a second target of equal size passed for the
    // intermediate picture.
    void blur(Vx::cBlurGauss& blur, Zarnik::CRenderTarget* target) {
        auto temporary = Zarnik::createRenderTarget(64, 32, 0, 7, 1, 1);
        const float positions[4] = {-1, 1, 1, -1};
        const float texcoords[4] = {0, 0, 1, 1};
        const float size[2] = {64, 32};
        blur.blur(target, target, temporary.get(), positions, texcoords, size);
    }
};

TEST_F(BlurGaussGpu, AnImpulseSpreadsAlongBothTurnedAxesOnly) {
    auto target = impulse();
    ASSERT_EQ(pixel(*target, 32, 16)[0], 255);
    Vx::cBlurGauss filter;
    blur(filter, target.get());
    // The second pass's parameters stay in the buffer.
    float expected[Vx::cBlurGauss::kParamFloats];
    // The second step is the first, (16, 5.33), turned by a quarter: (x, y) becomes (-y, x). Each
    // part is divided by its own side of the target.
    Vx::cBlurGauss::fillParams(-5.3333335f / 64.0f, 16.0f / 32.0f, 1.0f, expected);
    const std::vector<float> seen = yoha::test::readRendererBuffer(0, 13);
    for (int i = 0; i < 13; ++i) EXPECT_FLOAT_EQ(seen[i], expected[i]) << i;

    // Pass one's third tap is 12 pixels across and 4 down, pass two's 4 back and 12 down.
    EXPECT_LT(pixel(*target, 32, 16)[0], 64);
    EXPECT_GT(pixel(*target, 44, 20)[0], 0) << "along the first axis";
    EXPECT_GT(pixel(*target, 20, 12)[0], 0) << "along the first axis, backwards";
    EXPECT_GT(pixel(*target, 28, 28)[0], 0) << "along the second axis";
    EXPECT_GT(pixel(*target, 36, 4)[0], 0) << "along the second axis, backwards";
    // Not along the texture's own axes.
    EXPECT_EQ(pixel(*target, 44, 16)[0], 0);
    EXPECT_EQ(pixel(*target, 32, 28)[0], 0);
}

TEST_F(BlurGaussGpu, NothingHappensBelowTheSmallestDispersionOrWhenDisabled) {
    Vx::cBlurGauss filter;
    for (int variant = 0; variant < 2; ++variant) {
        // Variant 0 is enabled with too small a dispersion, variant 1 has a usable dispersion but
        // is disabled, so each condition is tested alone.
        filter.mDispersion = variant == 0 ? 0.5e-5f : 1.0f;
        filter.setEnabled(variant != 0 ? false : true);
        auto target = impulse();
        // The mark has to survive the call: it shows that not even the parameters were uploaded,
        // which an unchanged pixel alone would not prove.
        yoha::test::markRendererBuffer(0, 7.0f);
        blur(filter, target.get());
        EXPECT_EQ(pixel(*target, 32, 16)[0], 255) << variant;
        EXPECT_EQ(yoha::test::readRendererBuffer(0, 1)[0], 7.0f) << variant;
    }
}

TEST_F(BlurGaussGpu, RegisteredItBlursTheScene) {
    auto* filter = new Vx::cBlurGauss();
    filter->regist();
    mbLeftBar = true;
    mSceneColor = Rgba{0, 0, 0, 255};
    frame();
    // The bar's edge at x 16 softens on both sides; beyond the taps' reach nothing changes.
    EXPECT_GT(scene(17, 32)[0], 0);
    EXPECT_LT(scene(14, 32)[0], 255);
    EXPECT_GT(scene(4, 32)[0], scene(17, 32)[0]);
    // With the steps used above, two passes reach at most 16 + 5.33 = 21.33 pixels across, and x
    // 40 is 24 away from the edge.
    EXPECT_EQ(scene(40, 32)[0], 0);
}

}  // namespace
