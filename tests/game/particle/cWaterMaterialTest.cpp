/*
 * Checks a water material's way to JSON and back, its link to the scene light and the constants it
 * hands to the shader. Writing puts out the block's fields that differ from their start values and
 * closes with a fixed entry; reading takes the usable keys and leaves the other fields as they
 * were. When linked, the material turns a directional light into a factor, which fillConstants
 * multiplies into the environment and rim terms. The fixture keeps a logger alive during each
 * test, so complaints about malformed blocks can be read back from its file.
 */
#include "particle/cWaterMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "graphics/sLight.h"
#include "support/TempDir.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace {

using yoha::test::TempDir;

// The material's block written alone inside an object, parsed back.
picojson::object parseBlock(const cWaterMaterial& material, const char* member = "Material") {
    // writeJson appends a member that ends in a comma, which is not a document by itself. The
    // braces and the extra last member, which takes up that comma, make it one.
    std::string text = "{\n";
    material.writeJson(text, member, 1);
    text += "\t\"_e\":0\n}";
    picojson::value value;
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    // If the text did not parse to an object, an empty one is returned, so the failure is reported
    // above and get is not called on another type.
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object{};
}

picojson::object parseText(const std::string& text) {
    picojson::value value;
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    EXPECT_TRUE(error.empty()) << error;
    // No fallback as in parseBlock: the callers pass fixed literals whose top level is an object.
    return value.get<picojson::object>();
}

class WaterMaterialTest : public ::testing::Test {
protected:
    void SetUp() override { mLogger = std::make_unique<Vx::sLogger>("W"); }
    void TearDown() override { mLogger.reset(); }
    // Returns the whole log of the running test, not just what was added since the last call.
    std::string log() const { return TempDir::read(mDir / "W.log"); }

    // Declared before the logger and destroyed after it, so the directory is there for as long as
    // the log is written.
    TempDir mDir{true};
    std::unique_ptr<Vx::sLogger> mLogger;
};

TEST_F(WaterMaterialTest, ANewMaterialWritesOnlyTheClosingEntry) {
    const cWaterMaterial material;
    std::string text;
    material.writeJson(text, "Material", 1);
    // The text is compared to the character, with the tab before the colon. Depth 1 means one tab
    // before the member and two before its entry.
    EXPECT_EQ(text, "\t\"Material\":[{\n\t\t\"e\"\t: \"0\"\n\t}],\n");
}

TEST_F(WaterMaterialTest, ABlockReadsBackEqualIncludingZeroRimPowerAndNaN) {
    cWaterMaterial written;
    written.mAmbient = 0.25f;
    written.mEnvIntensity = 2.0f;
    written.mDiffuseColor = Vx::ColorF(0.5f, 0.25f, 0.125f, 1.0f);
    written.mSpecularColor = Vx::ColorF(1.0f, 1.0f, 1.0f, 0.75f);
    written.mRimColor = Vx::ColorF(0.0f, 0.5f, 1.0f, 0.5f);
    written.mRimPower = 0.0f;
    written.mFresnelBiasReflection = 0.5f;
    written.mFresnelBiasAlpha = 0.125f;
    written.mFresnelRangeAlpha.set(0.0f, 0.5f);
    // 0.2 has no exact binary form. The exact comparisons below hold only if the text carries
    // enough digits to give back the same float.
    written.mRefractScale = 0.2f;
    written.mDepthFadeDistance = 0.0f;
    written.mDepthFadeContrast = 4.0f;
    written.mDepthFadeColor = Vx::ColorF(0.1f, 0.2f, 0.3f, 0.4f);
    written.mAlgaDiffuseColor = Vx::ColorF(0.5f, 0.5f, 0.5f, 1.0f);
    written.mAlgaSpecularColor = Vx::ColorF(0.25f, 0.25f, 0.25f, 1.0f);
    written.mAlgaRoughness = 0.5f;
    written.mAlgaUvScale = Vx::Vec2(2.0f, 3.0f);
    written.mAlgaMaskUvScale = Vx::Vec2(4.0f, 1.0f);
    // NaN compares unequal to everything, its start value included, so it counts as changed. For
    // the same reason the value read back is tested with isnan and not by equality.
    written.mAlgaMaskOffset = std::numeric_limits<float>::quiet_NaN();
    // Fields that are not part of the block stay out of it.
    written.mbLightLinked = 1;
    written.mLightFactor = 3.0f;

    cWaterMaterial back;
    back.readJson(parseBlock(written), "Material", "Stage/Test.json");
    EXPECT_EQ(back.mAmbient, 0.25f);
    EXPECT_EQ(back.mEnvIntensity, 2.0f);
    EXPECT_EQ(back.mDiffuseColor, written.mDiffuseColor);
    EXPECT_EQ(back.mSpecularColor, written.mSpecularColor);
    EXPECT_EQ(back.mRimColor, written.mRimColor);
    EXPECT_EQ(back.mRimPower, 0.0f) << "0 differs from the start value 1 and is written";
    EXPECT_EQ(back.mFresnelBiasReflection, 0.5f);
    EXPECT_EQ(back.mFresnelBiasAlpha, 0.125f);
    EXPECT_EQ(back.mFresnelRangeAlpha.mMin, 0.0f);
    EXPECT_EQ(back.mFresnelRangeAlpha.mMax, 0.5f) << "one end differing writes the pair";
    EXPECT_EQ(back.mRefractScale, 0.2f);
    EXPECT_EQ(back.mDepthFadeDistance, 0.0f);
    EXPECT_EQ(back.mDepthFadeContrast, 4.0f);
    EXPECT_EQ(back.mDepthFadeColor, written.mDepthFadeColor);
    EXPECT_EQ(back.mAlgaDiffuseColor, written.mAlgaDiffuseColor);
    EXPECT_EQ(back.mAlgaSpecularColor, written.mAlgaSpecularColor);
    EXPECT_EQ(back.mAlgaRoughness, 0.5f);
    EXPECT_EQ(back.mAlgaUvScale.x, 2.0f);
    EXPECT_EQ(back.mAlgaUvScale.y, 3.0f);
    EXPECT_EQ(back.mAlgaMaskUvScale.x, 4.0f);
    EXPECT_TRUE(std::isnan(back.mAlgaMaskOffset)) << "a NaN is always written";
    EXPECT_EQ(back.mbLightLinked, 0);
    EXPECT_EQ(back.mLightFactor, 1.0f);

    // Written again, the block is the same text: the reader restored everything written.
    std::string first;
    std::string second;
    written.writeJson(first, "WaterMaterial", 2);
    back.writeJson(second, "WaterMaterial", 2);
    // Comparing texts also covers what the single checks cannot or do not, such as the NaN and the
    // second half of mAlgaMaskUvScale.
    EXPECT_EQ(first, second);
    const std::string ending = "\t\t\t\"e\"\t: \"0\"\n\t\t}],\n";
    // Without this check a text shorter than the ending would wrap the unsigned subtraction below.
    ASSERT_GE(first.size(), ending.size());
    EXPECT_EQ(first.substr(first.size() - ending.size()), ending) << "the closing entry comes last";
}

TEST_F(WaterMaterialTest, BlocksOfTheWrongShapeAreLoggedWithTheOwnersPathAndKeepTheValues) {
    // The log is not cleared between cases, so the two that must log nothing, a missing member and
    // an empty array, have to stay ahead of those that do.
    const struct {
        const char* text;
        const char* logged;  // empty: nothing logged
    } cases[] = {
        {R"({"Other":[{"mAmbient":"5"}]})", ""},
        {R"({"Material":[]})", ""},
        {R"({"Material":{"mAmbient":"5"}})", "Material"},
        {R"({"Material":["mAmbient"]})", "Material"},
        {R"({"Material":[{"mAmbient":["5"],"mRimPower":{"x":"1"},"mRefractScale":"0.5"}]})", "mAmbient"},
    };
    for (const auto& c : cases) {
        cWaterMaterial material;
        material.mAmbient = 0.5f;
        // 2 is neither the start value 1 nor the 1 nested in the last block, so both a reset and a
        // wrongly read value would show.
        material.mRimPower = 2.0f;
        material.readJson(parseText(c.text), "Material", "Stage/Pond/Water.json");
        EXPECT_EQ(material.mAmbient, 0.5f) << c.text;
        EXPECT_EQ(material.mRimPower, 2.0f) << c.text;
        const std::string text = log();
        if (c.logged[0] == '\0') {
            EXPECT_EQ(text.find("cWaterMaterial::readJson"), std::string::npos) << c.text;
            continue;
        }
        EXPECT_NE(text.find("cWaterMaterial::readJson"), std::string::npos) << c.text;
        EXPECT_NE(text.find("Stage/Pond/Water.json"), std::string::npos) << c.text;
        EXPECT_NE(text.find(c.logged), std::string::npos) << c.text;
    }
    // The good key of the last block was still read.
    cWaterMaterial material;
    // Picks the last block by its index, so a case put in before it would shift this.
    material.readJson(parseText(cases[4].text), "Material", "x.json");
    EXPECT_EQ(material.mRefractScale, 0.5f);
}

TEST_F(WaterMaterialTest, TheLightFactorFollowsTheFirstDirectionalLightOnlyWhenLinked) {
    cWaterMaterial material;
    material.mbLightLinked = 1;
    // Called before any sLight exists; the material looks the manager up by itself, and with none
    // to be found the factor keeps its start value.
    material.updateLightFactor();
    EXPECT_EQ(material.mLightFactor, 1.0f) << "no light manager";

    Vx::sLight lights;
    material.updateLightFactor();
    EXPECT_EQ(material.mLightFactor, 1.0f) << "no light group";
    lights.mGroups.push_back(std::make_unique<Vx::cLightGroup>());
    material.updateLightFactor();
    EXPECT_EQ(material.mLightFactor, 1.0f) << "a group without directional lights";

    auto light = std::make_unique<Vx::cDirectionalLight>();
    // The fourth component scales the colour: (0.3, 0.4, 0) * 2 = (0.6, 0.8, 0), whose length is
    // 1.
    light->mColor = Vx::ColorF(0.3f, 0.4f, 0.0f, 2.0f);  // intensity 2
    lights.mGroups[0]->mDirectionalLights.push_back(std::move(light));
    material.updateLightFactor();
    EXPECT_FLOAT_EQ(material.mLightFactor, 1.0f) << "|(0.6, 0.8, 0)|";
    lights.mGroups[0]->mDirectionalLights[0]->mColor = Vx::ColorF(1.0f, 2.0f, 2.0f, 1.0f);
    material.updateLightFactor();
    // The factor is the length of the scaled colour: sqrt(1 + 4 + 4) = 3 at intensity 1.
    EXPECT_FLOAT_EQ(material.mLightFactor, 3.0f);

    lights.mGroups.clear();
    material.updateLightFactor();
    EXPECT_FLOAT_EQ(material.mLightFactor, 3.0f) << "keeps its last value";
    cWaterMaterial unlinked;
    lights.mGroups.push_back(std::make_unique<Vx::cLightGroup>());
    lights.mGroups[0]->mDirectionalLights.push_back(std::make_unique<Vx::cDirectionalLight>());
    // This light would give a factor of 5 if the link flag were ignored.
    lights.mGroups[0]->mDirectionalLights[0]->mColor = Vx::ColorF(5.0f, 0.0f, 0.0f, 1.0f);
    unlinked.updateLightFactor();
    EXPECT_EQ(unlinked.mLightFactor, 1.0f);
}

TEST_F(WaterMaterialTest, TheConstantBufferLayout) {
    cWaterMaterial m;
    m.mEnvTint[0] = 0.1f;
    m.mEnvTint[1] = 0.2f;
    m.mEnvTint[2] = 0.3f;
    m.mEnvTint[3] = 0.5f;
    m.mEnvIntensity = 2.0f;
    m.mLightFactor = 3.0f;
    m.mEnvBlend = 0.25f;
    m.mAmbient = 0.125f;
    m.mRimPower = 4.0f;
    m.mRefractScale = 0.2f;
    m.mDiffuseColor = Vx::ColorF(0.1f, 0.2f, 0.3f, 0.9f);
    m.mRimColor = Vx::ColorF(1.0f, 0.5f, 0.25f, 0.5f);
    m.mFresnelRangeAlpha.set(0.1f, 0.6f);
    m.mDepthFadeDistance = 0.0f;
    m.mAlgaUvScale = Vx::Vec2(2.0f, 3.0f);
    m.mAlgaMaskOffset = 0.75f;
    Vx::Matrix projection;
    projection.r2.z = 1.5f;    // P22
    projection.r3.z = -30.0f;  // P32
    float out[cWaterMaterial::kConstantFloats];
    // Filled with a marker so that slots fillConstants leaves alone can be told from slots it sets
    // to 0; the table expects -7 at 136, 140, 200 and 204.
    for (float& f : out) f = -7.0f;
    m.fillConstants(out, projection, 640.0f, 360.0f);

    // 208 bytes are 52 floats, or 13 rows of four, the 16-byte units a constant buffer is made of.
    static_assert(cWaterMaterial::kConstantFloats * 4 == 208);
    // Offsets are in bytes. The products show where the light factor enters: the tint's alpha at
    // 12 is 0.5 * 2 * 3 = 3, and the rim's alpha at 76 is 0.5 * 3 = 1.5. The projection gives 1 /
    // P32 at 96 and -P22 / P32 = 1.5 / 30 = 0.05 at 100.
    const struct {
        uint32_t offset;
        float value;
    } expected[] = {
        {0, 0.1f},    {4, 0.2f},         {8, 0.3f},           {12, 0.5f * 2.0f * 3.0f},
        {16, 0.25f},  {20, 0.125f},      {24, 4.0f},          {28, 0.2f},
        {32, 0.1f},   {36, 0.2f},        {40, 0.3f},          {44, 0.0f},
        {48, 1.0f},   {60, 0.5f},        {64, 1.0f},          {68, 0.5f},
        {72, 0.25f},  {76, 0.5f * 3.0f}, {80, 0.04f},         {84, 0.0f},
        {88, 0.1f},   {92, 0.6f},        {96, 1.0f / -30.0f}, {100, 1.5f / 30.0f},
        {108, 3.0f},  {124, 0.0f},       {128, 640.0f},       {132, 360.0f},
        {136, -7.0f}, {140, -7.0f},      {144, 2.0f},         {148, 3.0f},
        {152, 1.0f},  {160, 1.0f},       {176, 1.0f},         {192, 1.0f},
        {196, 0.75f}, {200, -7.0f},      {204, -7.0f},
    };
    for (const auto& e : expected) EXPECT_FLOAT_EQ(out[e.offset / 4], e.value) << "offset " << e.offset;
    EXPECT_TRUE(std::isinf(out[104 / 4])) << "a fade distance of 0 gives infinity";
}

}  // namespace
