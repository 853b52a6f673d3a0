/*
 * Covers the tone-mapping filter and the bloom it holds: the shader parameters, the rendered
 * pixels, the bloom's sizes and atlas, and the JSON and export text. The rendering tests register
 * a filter, run frames and compare pixels read back with toneCurve, which repeats the pass's
 * arithmetic on the CPU from the floats of fillParams. The bloom has its own exposure and takes
 * its level from the configuration. With bloom on, the first frame leaves the scene as it was, so
 * brightness is judged on the second.
 */
#include "graphics/cToneMap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilterGpuFixture.h"
#include "system/JsonGetters.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

// Parse errors fail the test but do not stop it; text that is not an object gives an empty object,
// so callers can always go on to read from the result.
picojson::object parse(const std::string& text) {
    picojson::value value;
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object{};
}

// The tone curve of the pass on one channel, from the parameter floats.
float toneCurve(const float* p, float x) {
    // Exposure is a natural exponent, so 0 leaves the input unchanged. Subtracting p[5], which
    // equals p[3] / p[4], makes black stay 0, and dividing by p[6] brings the white point to 1.
    // With the defaults an input of 1.5 gives 0.6415 / 1.3725 - 0.0667 = 0.4007, which is p[6].
    x *= std::exp(p[7]);
    const float f = (x * (p[0] * x + p[2]) + p[3]) / (x * (p[0] * x + p[1]) + p[4]) - p[5];
    return f / p[6];
}

class ToneMapGpu : public yoha::test::FilterGpuFixture {
protected:
    // Tests set the configuration before calling this, because the bloom is made at the level
    // found there. The filter must be registered for frame() to run it, and the tests do not
    // delete it.
    Vx::cToneMap* registerToneMap() {
        auto* tone = new Vx::cToneMap();
        tone->regist();
        return tone;
    }
};

TEST_F(ToneMapGpu, ParametersFromTheDefaultsAndTheEffectiveExposure) {
    Vx::cToneMap tone;
    float p[Vx::cToneMap::kParamFloats];
    tone.fillParams(p);
    // Several floats are products of the settings, worked out once for the shader: 0.05 is linear
    // strength 0.5 times angle 0.1, 0.004 is toe strength 0.2 times numerator 0.02, and 0.06 is
    // 0.2 times denominator 0.3. The sixth is 0.02 / 0.3.
    const float expected[10] = {0.25f, 0.5f, 0.05f, 0.004f, 0.06f, 0.0666667f, 0.4007286f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(p[i], expected[i], 1e-6) << i;

    tone.mExposure = 0.5f;
    EXPECT_EQ(tone.findModifier(7), nullptr);
    // Looking for a modifier does not create it, but taking one does, with value 0 and weight 1 so
    // that a fresh one changes nothing.
    Vx::cToneMap::MODIFIER_T& made = tone.takeModifier(7);
    EXPECT_EQ(made.mValue, 0.0f);
    EXPECT_EQ(made.mWeight, 1.0f);
    made.mValue = 2.0f;
    made.mWeight = 0.25f;
    tone.takeModifier(9).mValue = -1.0f;
    // Each modifier adds value times weight to the base: 0.5 + 2 * 0.25 - 1 * 1 = 0.
    EXPECT_FLOAT_EQ(tone.getExposure(), 0.5f + 0.5f - 1.0f);
    EXPECT_EQ(tone.findModifier(7), &made);
    // Clearing the flag leaves the modifiers out of the sum without dropping them: once it is set
    // again and 9 is erased, 7 still gives 0.5 + 0.5 = 1.
    tone.mbApplyModifiers = 0;
    EXPECT_FLOAT_EQ(tone.getExposure(), 0.5f);
    tone.mbApplyModifiers = 1;
    tone.eraseModifier(9);
    EXPECT_FLOAT_EQ(tone.getExposure(), 1.0f);
    // A disabled bloom adds no power.
    tone.getBloom().setEnabled(false);
    tone.fillParams(p);
    EXPECT_EQ(p[9], 0.0f);
    EXPECT_FLOAT_EQ(p[7], 1.0f);
}

TEST_F(ToneMapGpu, WithoutBloomTheFirstFrameIsToneMapped) {
    mConfig->mBloom = 0;
    Vx::cToneMap* tone = registerToneMap();
    frame();
    float p[10];
    tone->fillParams(p);
    const std::vector<float> buffer = yoha::test::readRendererBuffer(2, 10);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(buffer[i], p[i]) << i;
    // Adding 0.5 before the cast rounds to the nearest 8-bit value. With the default settings the
    // scene's grey of 128 comes out as 0.448 * 255, which rounds to 114.
    const int grey = static_cast<int>(toneCurve(p, 128.0f / 255.0f) * 255.0f + 0.5f);
    EXPECT_TRUE(near(scene(32, 32), Rgba{grey, grey, grey, 255})) << scene(32, 32) << " " << grey;
    EXPECT_EQ(tone->getBloom().getFramesRendered(), 0u);
}

TEST_F(ToneMapGpu, WithBloomTheFirstFrameIsLeftAndLaterOnesAddTheBloom) {
    mConfig->mBloom = 1;
    Vx::cToneMap* tone = registerToneMap();
    tone->getBloom().setResolution(1);
    // At the bloom's own exposure 0 a flat grey blooms strongly.
    tone->getBloom().mExposure = 0.0f;
    frame();
    EXPECT_EQ(tone->getBloom().getFramesRendered(), 1u);
    // The bloom has been rendered once by now, but the scene does not show it until the next
    // frame.
    EXPECT_TRUE(near(scene(32, 32), mSceneColor)) << scene(32, 32);
    EXPECT_EQ(tone->getBloom().getTargetA()->getData()->getWidth(), 256);

    frame();
    EXPECT_EQ(tone->getBloom().getFramesRendered(), 2u);
    float p[10];
    tone->fillParams(p);
    const int toned = static_cast<int>(toneCurve(p, 128.0f / 255.0f) * 255.0f + 0.5f);
    // The bloom of a flat grey is flat: the pass adds g = saturate(bloom) over the toned colour.
    const Rgba seen = scene(32, 32);
    EXPECT_GT(seen[0], toned + 2) << seen << " toned " << toned;
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[3], 255);
    // The bloom's composite lies in the screen rows of B and nowhere else.
    const auto& b = *tone->getBloom().getTargetB();
    // At size 256 the screen part is the first 0.5625 * 256 = 144 rows, so row 60 lies inside it
    // and row 200 below it.
    EXPECT_GT(yoha::test::readThrough(b, 256, 256, 128, 60)[0], 0);
    EXPECT_EQ(yoha::test::readThrough(b, 256, 256, 128, 200)[0], 0);
}

TEST_F(ToneMapGpu, BloomLevelsDensitiesAndAtlas) {
    Vx::cToneMap tone;
    Vx::cBloom& bloom = tone.getBloom();
    bloom.BlendDensity.set(0.5f, 1.0f);
    struct Case {
        uint8_t index;
        uint16_t size;
        uint32_t levels;
        float scale;
    };
    // Level 0 gets the midpoint of the density range and the others its maximum, whether there are
    // two levels or three. The scale then applies to all: at 1024 the densities are 0.645, 0.86
    // and 0.86.
    for (const Case c :
         {Case{0, 16, 2, 1.0f}, Case{1, 256, 2, 1.0f}, Case{2, 512, 2, 1.0f}, Case{3, 1024, 3, 0.86f},
          // A level past the table uses the last one, with a warning.
          Case{5, 1024, 3, 0.86f}}) {
        bloom.setResolution(c.index);
        // The unary plus widens the uint8_t to int, so a failure prints the index as a number and
        // not as a character.
        EXPECT_EQ(bloom.getWorkSize(), c.size) << +c.index;
        EXPECT_EQ(bloom.getLevelCount(), c.levels) << +c.index;
        EXPECT_FLOAT_EQ(bloom.getDensity(0), 0.75f * c.scale) << +c.index;
        EXPECT_FLOAT_EQ(bloom.getDensity(1), 1.0f * c.scale) << +c.index;
        EXPECT_FLOAT_EQ(bloom.getDensity(2), 1.0f * c.scale) << +c.index;
        // The margin is 16 texels as a fraction of the work size: 0.0625 at 256 and 0.015625 at
        // 1024.
        const float m = 16.0f / c.size;
        EXPECT_FLOAT_EQ(bloom.getMargin(), m);
        // Each rectangle is left, top, right, bottom. The first is a 16:9 strip at full width, and
        // each further one is a quarter as wide and high as the one before. The smaller two end
        // one margin short of 1, with a margin between them. Nothing is clamped: at size 16 the
        // margin is 1, so the second rectangle runs from -0.140625 to 0.
        const float rects[3][4] = {{0, 0, 1, 0.5625f},
                                   {0, 1 - m - 0.140625f, 0.25f, 1 - m},
                                   {0.25f + m, 1 - m - 0.03515625f, 0.3125f + m, 1 - m}};
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(bloom.getRect(r)[k], rects[r][k]) << r << " " << k;
        }
    }
}

TEST_F(ToneMapGpu, ConfigurationBloomLevelReachesTheRegisteredToneMap) {
    mConfig->setBloom(3);
    Vx::cToneMap* tone = registerToneMap();
    EXPECT_EQ(tone->getBloom().getWorkSize(), 1024);  // made at the configuration's level
    // setBloom changes a filter that already exists, whereas the other tests assign mBloom before
    // they make one.
    mConfig->setBloom(1);
    EXPECT_EQ(tone->getBloom().getWorkSize(), 256);
    mConfig->setBloom(0);
    EXPECT_EQ(tone->getBloom().getWorkSize(), 16);
}

// This is the work size with three bloom levels. GL keeps an error recorded until it is read, so
// one check after the loop speaks for all three frames.
TEST_F(ToneMapGpu, ThreeFrameChainAtWorkSize1024RunsWithoutErrors) {
    mConfig->mBloom = 3;
    Vx::cToneMap* tone = registerToneMap();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(tone->getBloom().getFramesRendered(), 3u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(ToneMapBlocks, WrittenByteForByteReadBackAndExported) {
    Vx::cToneMap tone;
    std::string out;
    // Both blocks are appended to one string at depth 1, which gives the single leading tab.
    // Numbers are written as quoted text without padding zeros, while the export lines use a fixed
    // count of decimals.
    tone.writeJson(out, 1);
    tone.getBloom().writeJson(out, 1);
    EXPECT_EQ(out,
              "\t\"ToneMap\":[{\n"
              "\t\t\"mExposure\"\t: \"0\",\n"
              "\t\t\"mShoulderStrength\"\t: \"0.25\",\n"
              "\t\t\"mLinearStrength\"\t: \"0.5\",\n"
              "\t\t\"mLinearAngle\"\t: \"0.1\",\n"
              "\t\t\"mToeStrength\"\t: \"0.2\",\n"
              "\t\t\"mToeNumerator\"\t: \"0.02\",\n"
              "\t\t\"mToeDenominator\"\t: \"0.3\",\n"
              "\t\t\"mLinearWhite\"\t: \"1.5\"\n"
              "\t}],\n"
              "\t\"Bloom\":[{\n"
              "\t\t\"mExposure\"\t: \"-3\",\n"
              "\t\t\"mSaturationAdd\"\t: \"0\",\n"
              "\t\t\"BlendDensity\"\t: \"0.75,0.75\",\n"
              "\t\t\"mContrast\"\t: \"1\",\n"
              "\t\t\"mPower\"\t: \"1\",\n"
              "\t\t\"Dispersion\"\t: \"1\"\n"
              "\t}],\n");
    EXPECT_EQ(tone.makeExportLine(),
              "eftToneMap_setting( 0.000, 0.250, 0.500, 0.100, 0.200, 0.020, 0.300, 1.500 );");
    EXPECT_EQ(tone.getBloom().makeExportLine(),
              "eftBloom_setting( -3.00, 0.00, 0.75, 0.75, 1.00, 1.00, 1.00 );");

    const picojson::object members = parse("{\n" + out + "\t\"_e\":0\n}");
    Vx::cToneMap back;
    // A new object starts with the same defaults as the text, so these fields are moved off them
    // first; only reading can make the export lines match again.
    back.mLinearWhite = 9.0f;
    back.mToeNumerator = 9.0f;
    back.getBloom().BlendDensity.set(9.0f, 9.0f);
    back.getBloom().mBlur.mDispersion = 9.0f;
    EXPECT_TRUE(back.readJson(members));
    EXPECT_TRUE(back.getBloom().readJson(members));
    EXPECT_EQ(back.makeExportLine(), tone.makeExportLine());
    EXPECT_EQ(back.getBloom().makeExportLine(), tone.getBloom().makeExportLine());
    // Changed values travel; a missing key keeps its value.
    back.getBloom().mContrast = 5.0f;
    // The pair is stored in the order written, not sorted: 0.5 becomes the minimum though it is
    // the larger. Contrast is absent from the text and stays 5.
    EXPECT_TRUE(
        back.getBloom().readJson(parse(R"({"Bloom":[{"BlendDensity":"0.5,0.25","Dispersion":"2.5"}]})")));
    EXPECT_EQ(back.getBloom().BlendDensity.mMin, 0.5f);
    EXPECT_EQ(back.getBloom().BlendDensity.mMax, 0.25f);
    EXPECT_EQ(back.getBloom().mBlur.mDispersion, 2.5f);
    EXPECT_EQ(back.getBloom().mContrast, 5.0f);

    // SDL's clipboard works only while the video subsystem is up, and the text it returns belongs
    // to the caller, who frees it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    tone.getBloom().exportToClipboard();
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "eftBloom_setting( -3.00, 0.00, 0.75, 0.75, 1.00, 1.00, 1.00 );");
    SDL_free(text);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
