/*
 * Checks the radial blur and god ray filters, mostly by drawing a frame and reading back a pixel
 * or the parameter buffer. Settings are changed on a registered filter and take effect at the next
 * frame, so a call to frame stands between a change and its check. The god ray tests also watch
 * the exposure modifier that the filter keeps on the tone map, which must go when the filter is
 * switched off or destroyed.
 */
#include "graphics/cRadialBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "FilterGpuFixture.h"
#include "graphics/cToneMap.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

class RadialBlurGpu : public yoha::test::FilterGpuFixture {};

TEST_F(RadialBlurGpu, ParametersAtForceOneAndHalfForce) {
    Vx::cRadialBlur blur;
    EXPECT_FALSE(blur.isEnabled());
    blur.mCenter[0] = 320.0f;
    blur.mColor[3] = 0.5f;
    blur.mAlpha = 0.5f;
    float p[Vx::cRadialBlur::kParamFloats];
    blur.fillParams(0.375f, p);
    EXPECT_FLOAT_EQ(p[0], 0.25f);
    EXPECT_FLOAT_EQ(p[1], 0.5f);
    EXPECT_FLOAT_EQ(p[2], 0.5f);
    // The centre weighs 1 and tap i weighs (16 - i) / 17, all divided by their sum. The sixteen
    // taps add up to 136 / 17 = 8, so the sum is 9 and the weights total 1.
    EXPECT_FLOAT_EQ(p[3], 1.0f / 9.0f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p[4 + i], (16.0f - i) / 153.0f) << i;
    // The fourth value is the colour's alpha times mAlpha, 0.5 * 0.5, and the fifth is the number
    // passed to fillParams.
    const float tail[6] = {1, 1, 1, 0.25f, 0.375f, 0.04f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(p[20 + i], tail[i]) << i;
    // Half the force: the taps sum to 4, the centre keeps 1 / 5.
    blur.mForce = 0.5f;
    blur.fillParams(0.0f, p);
    EXPECT_FLOAT_EQ(p[3], 0.2f);
    EXPECT_FLOAT_EQ(p[4], 16.0f / 17.0f * 0.5f / 5.0f);
}

TEST_F(RadialBlurGpu, CompositeKeepsTheScenesAlphaAndNothingBelowTheSmallestForce) {
    auto* blur = new Vx::cRadialBlur();
    blur->regist();
    blur->setEnabled(true);
    blur->mColor[1] = 0.0f;  // green drops out of the composite
    blur->mNoise = 0.0f;
    mSceneColor = Rgba{200, 100, 50, 77};

    // Green is already 0 in the blur's colour, so an untouched pixel shows that no composite was
    // drawn.
    blur->mForce = 0.5e-5f;
    frame();
    EXPECT_TRUE(near(scene(32, 32), mSceneColor)) << scene(32, 32);

    blur->mForce = 1.0f;
    frame();
    const std::vector<float> p = yoha::test::readRendererBuffer(1, 26);
    EXPECT_FLOAT_EQ(p[3], 1.0f / 9.0f);
    // The frame picks this number itself, so only its range can be checked.
    EXPECT_GE(p[24], 0.0f);
    EXPECT_LE(p[24], 1.0f);
    // Opaque blend of the blurred flat colour times (1, 0, 1): alpha written by nothing.
    EXPECT_TRUE(near(scene(32, 32), Rgba{200, 0, 50, 77}, 3)) << scene(32, 32);
}

class GodRayGpu : public yoha::test::FilterGpuFixture {
protected:
    // The tone map stays registered, so the god ray can still find it and change its exposure
    // while it draws nothing itself.
    Vx::cToneMap* registerToneMap() {
        auto* tone = new Vx::cToneMap();
        tone->regist();
        tone->setEnabled(false);  // its exposure is what is watched here
        return tone;
    }
};

TEST_F(GodRayGpu, ToneExposureCouplingFollowsTheSwitchAndTheDestructor) {
    Vx::cToneMap* tone = registerToneMap();
    auto* ray = new Vx::cGodRay();
    ray->regist();
    EXPECT_FALSE(ray->isEnabled());
    EXPECT_EQ(ray->mPower, 0.25f);
    EXPECT_EQ(ray->mBlendMode, 3);
    ray->setEnabled(true);
    ray->mAlpha = 0.5f;
    tone->mExposure = 0.25f;

    frame();  // NaN: the tone map is left alone
    EXPECT_EQ(tone->findModifier(Vx::cGodRay::kExposureKey), nullptr);
    EXPECT_FLOAT_EQ(tone->getExposure(), 0.25f);

    ray->mToneExposure = 2.0f;
    frame();
    EXPECT_TRUE(ray->isExposureRegistered());
    // The modifier adds mToneExposure times mAlpha, 2.0 * 0.5 = 1.0, to the tone map's own 0.25.
    EXPECT_FLOAT_EQ(tone->getExposure(), 0.25f + 1.0f);

    ray->setEnabled(false);
    EXPECT_FLOAT_EQ(tone->getExposure(), 1.25f);  // until its next render
    frame();
    EXPECT_FALSE(ray->isExposureRegistered());
    EXPECT_EQ(tone->findModifier(Vx::cGodRay::kExposureKey), nullptr);

    ray->setEnabled(true);
    frame();
    EXPECT_NE(tone->findModifier(Vx::cGodRay::kExposureKey), nullptr);
    // Unlike switching off, destruction removes the modifier at once, without another frame.
    delete ray;
    EXPECT_EQ(tone->findModifier(Vx::cGodRay::kExposureKey), nullptr);
    EXPECT_FLOAT_EQ(tone->getExposure(), 0.25f);
}

TEST_F(GodRayGpu, WithoutAToneMapTheCouplingDoesNothing) {
    auto* ray = new Vx::cGodRay();
    ray->regist();
    ray->setEnabled(true);
    ray->mToneExposure = 1.0f;
    frame();
    EXPECT_FALSE(ray->isExposureRegistered());
}

TEST_F(GodRayGpu, SkyMaskReadsTheCapturedDepth) {
    // The cleared depth (1) is sky for the default range, nothing for a range above it.
    auto* ray = new Vx::cGodRay();
    ray->regist();
    ray->setEnabled(true);
    ray->mNoise = 0.0f;
    mSceneColor = Rgba{100, 100, 100, 255};
    struct Case {
        float low, high;
        bool brighter;
    };
    // The cleared depth of 1 lies past the end of the first range and counts as sky; it never
    // reaches the start of the second.
    for (const Case c : {Case{0.98f, 0.999f, true}, Case{1.5f, 2.0f, false}}) {
        ray->mMaskRange.set(c.low, c.high);
        frame();
        const std::vector<float> p = yoha::test::readRendererBuffer(6, 4);
        EXPECT_FLOAT_EQ(p[0], c.low);
        EXPECT_FLOAT_EQ(p[1], c.high);
        const Rgba seen = scene(32, 32);
        if (c.brighter) {
            EXPECT_GT(seen[0], 150) << seen;
        } else {
            EXPECT_TRUE(near(seen, mSceneColor)) << seen;
        }
        EXPECT_EQ(seen[3], 255);
    }
    // Switched off in the configuration it draws nothing.
    mConfig->mbGodRay = false;
    // This is the range that brightened the pixel before, so the unchanged colour comes from the
    // configuration switch alone.
    ray->mMaskRange.set(0.98f, 0.999f);
    frame();
    EXPECT_TRUE(near(scene(32, 32), mSceneColor)) << scene(32, 32);
}

}  // namespace
