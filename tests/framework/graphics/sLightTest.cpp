/*
 * Checks the starting values of a light group and the JSON form of six light kinds. An sLight is
 * built first in each test, since lights take their ids from it as they are constructed. Lights
 * are written with writeJson, the text is parsed into an object by parseObject, and readJson
 * applies it to another light, whose own text must then match. The last test pins down what
 * readJson does with a partial object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <picojson.h>

#include "graphics/sLight.h"

namespace {

// Takes bare members, as writeJson produces them, and adds the braces picojson needs. Bad input
// fails the running test and returns an empty object, so the caller goes on without a failed cast.
picojson::object parseObject(const std::string& members) {
    picojson::value value;
    const std::string error = picojson::parse(value, "{" + members + "}");
    EXPECT_TRUE(error.empty()) << error << members;
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object{};
}

TEST(LightGroup, EmbeddedLightsTakeTheirIdsAndDefaults) {
    Vx::sLight manager;
    EXPECT_EQ(manager.mValue, -1);
    Vx::cLightGroup group;
    EXPECT_EQ(group.mTag, 255);
    EXPECT_EQ(group.mAmbientMode, 0);
    // Built in place in field order, each taking an id from the manager.
    EXPECT_EQ(group.mAmbient.getId(), 1u);
    // The ids follow the order in which the members are constructed, so reordering the group's
    // fields would change them.
    EXPECT_EQ(group.mHemisphere.getId(), 2u);
    EXPECT_EQ(group.mRim.getId(), 3u);
    EXPECT_EQ(group.mCameraLight.getId(), 4u);

    const auto colour = [](const Vx::ColorF& c) { return std::vector<float>{c.r, c.g, c.b, c.a}; };
    EXPECT_EQ(colour(group.mAmbient.mColor), (std::vector<float>{0.25f, 0.25f, 0.25f, 1.0f}));
    // The group gives its lights values of their own: a hemisphere light made alone has a colour
    // alpha of 1, as the table in the next test shows, while this one has 0.5.
    EXPECT_EQ(colour(group.mHemisphere.mColor), (std::vector<float>{1, 1, 1, 0.5f}));
    EXPECT_EQ(colour(group.mHemisphere.mColorSky), (std::vector<float>{1, 1, 1, 0.5f}));
    EXPECT_EQ(group.mHemisphere.mDirection, Vx::Vec3(0, -0.1f, 0));
    EXPECT_EQ(colour(group.mRim.mColor), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(group.mRim.mDirection, Vx::Vec3(0, 0, 1));
    EXPECT_EQ(colour(group.mCameraLight.mColor), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(group.mCameraLight.mThreshold.mMin, 0.8f);
    EXPECT_FLOAT_EQ(group.mCameraLight.mThreshold.mMax, 0.85f);
    EXPECT_TRUE(group.mDirectionalLights.empty());
    EXPECT_TRUE(group.mPointLights.empty());
}

// Each kind writes its keys in order at depth 2 and reads them back into a fresh light.
TEST(Light, EveryKindWritesItsKeysInOrderAndReadsThemBack) {
    Vx::sLight manager;
    struct Case {
        const char* name;
        // Called twice per case, for the light that is written and for the one that is read.
        std::function<std::unique_ptr<Vx::iLight>()> make;
        const char* text;
    };
    // The texts fix the key order, two tabs for depth 2, a comma after each member but the last,
    // and numbers without padding, such as 100 and 750.5. Keys that a factory does not set show
    // the defaults of a light made alone.
    const Case cases[] = {
        {"ambient",
         [] {
             auto l = std::make_unique<Vx::cAmbientLight>();
             l->mColor = {0.25f, 0.5f, 0.75f, 1};
             return l;
         },
         "\t\t\"mColor\"\t: \"0.25,0.5,0.75,1\"\n"},
        {"hemisphere",
         [] {
             auto l = std::make_unique<Vx::cHemisphereLight>();
             l->mColorSky = {0.1f, 0.2f, 0.3f, 0.5f};
             l->mDirection = {0, -0.1f, 0.5f};
             return l;
         },
         "\t\t\"mColor\"\t: \"1,1,1,1\",\n"
         "\t\t\"mColorSky\"\t: \"0.1,0.2,0.3,0.5\",\n"
         "\t\t\"mDirection\"\t: \"0,-0.1,0.5\"\n"},
        {"rim",
         [] {
             auto l = std::make_unique<Vx::cRimLight>();
             l->mColor = {0, 0, 0, 2};
             return l;
         },
         "\t\t\"mColor\"\t: \"0,0,0,2\",\n"
         "\t\t\"mDirection\"\t: \"0,0,1\"\n"},
        {"camera",
         [] {
             auto l = std::make_unique<Vx::cCameraLight>();
             l->mThreshold = {0.5f, 0.9f};
             return l;
         },
         "\t\t\"mColor\"\t: \"1,1,1,1\",\n"
         "\t\t\"mThreshold\"\t: \"0.5,0.9\"\n"},
        {"directional",
         [] {
             auto l = std::make_unique<Vx::cDirectionalLight>();
             l->mDirection = {0.5f, -1, 0};
             return l;
         },
         "\t\t\"mColor\"\t: \"1,1,1,1\",\n"
         "\t\t\"mDirection\"\t: \"0.5,-1,0\"\n"},
        {"point",
         [] {
             auto l = std::make_unique<Vx::cPointLight>();
             l->mPos = {10, 20, -30};
             l->mRangeMin = 100;
             l->mRangeMax = 750.5f;
             return l;
         },
         "\t\t\"mColor\"\t: \"1,1,1,1\",\n"
         "\t\t\"mPos\"\t: \"10,20,-30\",\n"
         "\t\t\"mRangeMin\"\t: \"100\",\n"
         "\t\t\"mRangeMax\"\t: \"750.5\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Vx::iLight> written = c.make();
        std::string text;
        written->writeJson(text, 2);
        EXPECT_EQ(text, c.text);
        // Read into a light of the same kind with other values: it writes the same text.
        std::unique_ptr<Vx::iLight> read = c.make();
        // No case uses 9, so the text can match only if readJson replaces the colour.
        read->mColor = {9, 9, 9, 9};
        EXPECT_TRUE(read->readJson(parseObject(text)));
        std::string again;
        read->writeJson(again, 2);
        EXPECT_EQ(again, c.text);
    }
}

TEST(Light, ReadingKeepsMissingKeysAndAnswersForTheLastKey) {
    Vx::sLight manager;
    Vx::cPointLight point;
    // Set to false to show that reading turns the light on, although no key mentions it.
    point.mbEnable = false;
    // Differs from the 900 read later, so a kept value and a read one can be told apart.
    point.mRangeMax = 300;
    // No "mRangeMax": the light is enabled, the other keys read, the answer false.
    EXPECT_FALSE(point.readJson(parseObject(R"("mColor":"0.5,0.5,0.5,0.5","mRangeMin":"20")")));
    EXPECT_TRUE(point.mbEnable);
    EXPECT_FLOAT_EQ(point.mColor.r, 0.5f);
    EXPECT_FLOAT_EQ(point.mRangeMin, 20.0f);
    EXPECT_FLOAT_EQ(point.mRangeMax, 300.0f);
    EXPECT_EQ(point.mPos, Vx::Vec3(0, 0, 0));
    // Only the last key: true.
    EXPECT_TRUE(point.readJson(parseObject(R"("mRangeMax":"900")")));
    EXPECT_FLOAT_EQ(point.mRangeMax, 900.0f);

    Vx::cCameraLight camera;
    // The last key of a camera light is mThreshold, so its absence gives false although the colour
    // was read.
    EXPECT_FALSE(camera.readJson(parseObject(R"("mColor":"1,0,0,1")")));
    EXPECT_FLOAT_EQ(camera.mThreshold.mMax, 0.85f);
    // Green starts at 1 in a camera light, so 0 proves that the colour was applied in spite of the
    // false answer.
    EXPECT_FLOAT_EQ(camera.mColor.g, 0.0f);
}

}  // namespace
