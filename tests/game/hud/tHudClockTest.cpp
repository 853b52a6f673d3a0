/*
 * Covers the HUD clock from its plain calculations up to a live widget. The first tests call
 * static functions for sky colours, star opacity and the vertices of the half-disc sky with its
 * sun and moon, and need no HUD at all. The later ones use a fixture that puts the clock and its
 * named parts into one group, with a date and a stage to read from. Tests that look at seasons,
 * weather or clouds call findParts() first, then drive a single update function and read the
 * values it left in the widgets.
 */
#include "hud/tHudClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/hud/HudTestSupport.h"
#include "game/state/SpecTestSupport.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

using Vx::Color;
using Key = tHudClock::KEYFRAME_T;

// The blue parts are 64 and 255, whose middle is 159.5, so the half-way colour tells truncation
// (159) from rounding (160).
constexpr Color kDarkBlue(0, 0, 64, 255);
constexpr Color kLightBlue(128, 192, 255, 255);

TEST(HudClockSkyColorTest, KeyframeColourAtAngles) {
    // A single key colours the whole circle, with nothing to blend towards.
    const std::vector<Key> white = {{0, Color(0xFFFFFFFFu)}};
    for (float angle : {0.0f, 45.0f, 90.0f, 200.0f, 359.0f})
        EXPECT_EQ(tHudClock::sampleKeyframes(white, angle).value, 0xFFFFFFFFu);

    const std::vector<Key> keys = {{0, kDarkBlue}, {90, kLightBlue}};
    // Half-way after smoothing: t' = 0.5, components truncated.
    EXPECT_EQ(tHudClock::sampleKeyframes(keys, 45.0f), Color(64, 96, 159, 255));
    EXPECT_EQ(tHudClock::sampleKeyframes(keys, 0.0f), kDarkBlue);
    EXPECT_EQ(tHudClock::sampleKeyframes(keys, 90.0f), kLightBlue);
    // Past the last key: from 90 towards 0 across 360 (t = 210 / 270).
    const float t = 210.0f / 270.0f;
    // The same smoothing as in the sampler: it leaves 0, 0.5 and 1 unchanged and eases in between.
    // Here t is about 0.778 and s about 0.874, so red goes from 128 to 16.15, which is stored as
    // 16.
    const float s = (3.0f - 2.0f * t) * t * t;
    const auto mixed = [s](int a, int b) { return static_cast<uint8_t>(static_cast<int>(a + (b - a) * s)); };
    EXPECT_EQ(tHudClock::sampleKeyframes(keys, 300.0f),
              Color(mixed(128, 0), mixed(192, 0), mixed(255, 64), 255));

    // A table starting above 0: below its first key the colour comes from the last key across
    // 360 as well (30 -> 120 -> wraps to 30 at 390; angle 10 is 370).
    const std::vector<Key> late = {{30, kDarkBlue}, {120, kLightBlue}};
    // Angle 10 is below the first key, so it counts as 370 on the stretch from 120 to 390: 250 of
    // 270 degrees.
    const float u = (370.0f - 120.0f) / 270.0f;
    const float su = (3.0f - 2.0f * u) * u * u;
    const auto late10 = [su](int a, int b) {
        return static_cast<uint8_t>(static_cast<int>(a + (b - a) * su));
    };
    EXPECT_EQ(tHudClock::sampleKeyframes(late, 10.0f),
              Color(late10(128, 0), late10(192, 0), late10(255, 64), 255));
    EXPECT_EQ(tHudClock::sampleKeyframes(late, 30.0f), kDarkBlue);
}

TEST(HudClockSkyColorTest, KeyframesWrittenAndReadBack) {
    const std::vector<Key> keys = {
        {0, Color(1, 2, 3, 255)}, {90, Color(200, 100, 50, 25)}, {270, Color(0, 0, 0, 0)}};
    std::string text = "{\n";
    tHudClock::writeKeyframes(text, "SkyColorTop", keys, 1);
    // The writer adds just the one member, so the test supplies the braces. The text parses only
    // if the written member ends with a comma before this one.
    text += "\"_e\":0\n}";
    // Each component is padded to three characters, and keys sit one tab deeper than the indent
    // passed in. The last key, checked next, has no comma after it.
    EXPECT_NE(text.find("\t\t\"90\": \"200,100, 50, 25\",\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t\"270\": \"  0,  0,  0,  0\"\n"), std::string::npos) << text;
    picojson::value root;
    // picojson::parse returns its error text, so an empty result means success.
    ASSERT_TRUE(picojson::parse(root, text).empty()) << text;
    std::vector<Key> read;
    ASSERT_TRUE(tHudClock::readKeyframes(read, root.get("SkyColorTop")));
    ASSERT_EQ(read.size(), keys.size());
    // picojson keeps members sorted by their text, where "270" comes before "90". Getting the
    // angles back in rising order therefore needs readKeyframes to sort by number.
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(read[i].mAngle, keys[i].mAngle);
        EXPECT_EQ(read[i].mColor, keys[i].mColor);
    }

    // Keys with base detection, out of order; a member of the wrong shape is refused.
    picojson::value other;
    // Keyframes are an array holding an object of angle and colour pairs. Angles may be
    // hexadecimal (0x5A is 90), and spaces around the components are accepted.
    ASSERT_TRUE(picojson::parse(other, R"([{"0x5A": "9, 8, 7, 6", "010": "1,1,1,1", "300": " 5, 5, 5,255"}])")
                    .empty());
    std::vector<Key> based;
    ASSERT_TRUE(tHudClock::readKeyframes(based, other));
    ASSERT_EQ(based.size(), 3u);
    EXPECT_EQ(based[0].mAngle, 8);  // octal 010
    EXPECT_EQ(based[1].mAngle, 90);
    EXPECT_EQ(based[1].mColor, Color(9, 8, 7, 6));
    EXPECT_EQ(based[2].mAngle, 300);
    EXPECT_EQ(based[2].mColor, Color(5, 5, 5, 255));
    picojson::value wrong;
    // The same pairs without the surrounding array are refused.
    ASSERT_TRUE(picojson::parse(wrong, R"({"0": "1,1,1,1"})").empty());
    EXPECT_FALSE(tHudClock::readKeyframes(based, wrong));
}

TEST(HudClockSkyTest, StarsByTheSineThresholds) {
    struct CASE_T {
        float angle;
        float opacity;
    };
    // Morning (below 90): gone from sin 0.4; evening: fully out by sin 0.05.
    const CASE_T cases[] = {{0, 1.0f},   {10, 1.0f},  {14.4775f, 1.0f}, {23.5782f, 0.0f}, {90, 0.0f},
                            {180, 1.0f}, {270, 1.0f}, {30, 0.0f},       {160, 0.0f}};
    // The morning fade runs from sin 0.25 (14.4775 degrees) to sin 0.4 (23.5782 degrees). Angle
    // 160 shows that the evening has its own band: its sine of 0.342 would still leave some stars
    // by the morning rule, yet they are gone.
    for (const CASE_T& c : cases) EXPECT_NEAR(tHudClock::starOpacity(c.angle), c.opacity, 1e-3f) << c.angle;
    // Half-way in the morning band: sin = 0.325.
    EXPECT_NEAR(tHudClock::starOpacity(std::asin(0.325f) * 180.0f / 3.14159265f), 0.5f, 1e-3f);
}

TEST(HudClockSkyTest, SunAndMoonOnTheHalfDisc) {
    // Every buildBody call below writes into this one array, so position checks have to follow the
    // call they belong to.
    tHudClockSky::POINT_T p[tHudClockSky::kBodyVertices];
    const float w = 40.0f;
    // Screen y grows downwards, so the negative height makes the half disc rise above the horizon
    // at y = 0.
    const float h = -40.0f;
    // Sunrise: the sun at the left end of the horizon, fully visible; gone at 190.
    EXPECT_FLOAT_EQ(tHudClockSky::buildBody(0, 0.0f, w, h, p), 1.0f);
    // The body's path has half the disc's radius: x is -20 at sunrise, and at noon the centre is
    // 20 above the horizon.
    EXPECT_NEAR(p[0].mPosition.x, -20.0f, 1e-4f);
    EXPECT_NEAR(p[0].mPosition.y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(tHudClockSky::buildBody(0, 190.0f, w, h, p), 0.0f);
    EXPECT_FLOAT_EQ(tHudClockSky::buildBody(0, 90.0f, w, h, p), 1.0f);
    // The moon: full from sunset to 5 before sunrise, gone 10 after it.
    for (float angle : {180.0f, 270.0f, 355.0f})
        EXPECT_FLOAT_EQ(tHudClockSky::buildBody(1, angle, w, h, p), 1.0f) << angle;
    // The moon fades over the 15 degrees from 355 to 370. At angle 0, which is 360, 10 of them are
    // left, giving 10 / 15.
    EXPECT_NEAR(tHudClockSky::buildBody(1, 0.0f, w, h, p), 2.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(tHudClockSky::buildBody(1, 10.0f, w, h, p), 0.0f);
    EXPECT_FLOAT_EQ(tHudClockSky::buildBody(1, 150.0f, w, h, p), 0.0f);

    // At noon the sun (radius 32) sits at (0, -20): cut at the horizon (y <= 0) and at the
    // disc's sides, its picture cut with it.
    tHudClockSky::buildBody(0, 90.0f, w, h, p);
    EXPECT_NEAR(p[0].mPosition.y, -20.0f, 1e-4f);
    // Vertex 0 is the centre; the rim points follow in steps of 45 degrees, starting straight
    // down.
    for (uint32_t k = 1; k < tHudClockSky::kBodyVertices; ++k) {
        SCOPED_TRACE(k);
        const float b = static_cast<float>(k - 1) * 45.0f * 3.14159265f / 180.0f;
        EXPECT_LE(p[k].mPosition.y, 0.0f);
        // Each rim point is limited by the disc's own rim in the same direction; at 45 degrees
        // that is 40 * 0.7071, about 28.28, both sideways and upwards.
        EXPECT_LE(std::fabs(p[k].mPosition.x), std::fabs(w * std::sin(b)) + 1e-4f);
        EXPECT_GE(p[k].mPosition.y, -std::fabs(h * std::cos(b)) - 1e-4f);
        // The picture's centre is at 0.375 and the full radius of 32 covers another 0.375. A cut
        // point moves its UV by the same share, so the picture is cropped and not squeezed.
        const float expectedU = 0.375f + (p[k].mPosition.x - 0.0f) / 32.0f * 0.5f * 0.75f;
        const float expectedV = 0.375f + (p[k].mPosition.y + 20.0f) / 32.0f * 0.5f * 0.75f;
        EXPECT_NEAR(p[k].mUv.x, expectedU, 1e-5f);
        EXPECT_NEAR(p[k].mUv.y, expectedV, 1e-5f);
    }
    // The rim point straight down (b = 0) would be at y = 12: cut to the horizon at 0, and
    // its picture 20 units from the centre instead of 32.
    EXPECT_NEAR(p[1].mPosition.y, 0.0f, 1e-5f);
    // 20 / 32 of 0.375 is 0.234, so v is 0.609 where an uncut point would have 0.75.
    EXPECT_NEAR(p[1].mUv.y, 0.375f + 20.0f / 32.0f * 0.375f, 1e-5f);

    // The sky: horizon colour at the centre and the ends, zenith colour at the top.
    Vx::Vec2 points[tHudClockSky::kSkyVertices];
    Color colors[tHudClockSky::kSkyVertices];
    tHudClockSky::buildSky(w, h, kLightBlue, kDarkBlue, points, colors);
    EXPECT_EQ(colors[0], kDarkBlue);
    EXPECT_EQ(colors[1], kDarkBlue);  // -90 degrees
    EXPECT_NEAR(points[1].x, -40.0f, 1e-4f);
    EXPECT_EQ(colors[16], kDarkBlue);  // 90 degrees
    EXPECT_NEAR(points[16].x, 40.0f, 1e-4f);
    // -6 degrees, nearly the top: cos 6 of the way to the zenith colour.
    const float c = std::cos(6.0f * 3.14159265f / 180.0f);
    // cos 6 is about 0.9945, which gives (127, 191, 254). These components are rounded, unlike the
    // truncated ones of the keyframe colours.
    EXPECT_EQ(colors[8],
              Color(static_cast<uint8_t>(std::lround(128 * c)), static_cast<uint8_t>(std::lround(192 * c)),
                    static_cast<uint8_t>(std::lround(64 + 191 * c)), 255));
    EXPECT_NEAR(points[8].y, -40.0f * c, 1e-4f);
}

// A clock in a HUD group with its parts, the date of sSpec and a world whose stage can switch
// time off.
class HudClockTest : public GameHudFixture {
protected:
    void SetUp() override {
        GameHudFixture::SetUp();
        mSpec = std::make_unique<sSpec>();
        // The world is handed over as a plain pointer to a fixture member, so TearDown has to
        // clear it before the fixture goes away.
        sSpec::setWorld(&mWorld);
        mGroup = mFrameworkHud->createGroup(1).get();
        ASSERT_NE(mGroup, nullptr);
        // findParts() expects these names in the clock's own group, so the parts are made there
        // before any test calls it.
        for (const char* name :
             {"Star", "Sky", "Cloud0", "Cloud1", "Cloud2", "Cloud3", "Day1", "Day2", "Day3"})
            part("Texture", name);
        part("Font", "Season");
        Vx::cHudCreatorGroup creator(Vx::hashString("Clock"), mGroup, 7);
        mClock = dynamic_cast<tHudClock*>(creator.create());
        ASSERT_NE(mClock, nullptr);
        mClock->setName("Clock");
        // One update then counts as one frame, so durations in the tests read directly as frames.
        mClock->setFrameDelta(1.0f);
        // A known base for draw order: the weather layer is later expected at 99 and the clouds at
        // 101 to 104.
        mClock->DrawPriority = 100;
    }
    void TearDown() override {
        sSpec::setWorld(nullptr);
        GameHudFixture::TearDown();
        // Released only after the base has torn down the HUD, in the reverse order of SetUp.
        mSpec.reset();
    }
    Vx::tHudBase* part(const char* type, const char* name) {
        Vx::cHudCreatorGroup creator(Vx::hashString(type), mGroup, 7);
        Vx::tHudBase* widget = creator.create();
        EXPECT_NE(widget, nullptr) << name;
        if (!widget) return nullptr;
        widget->setName(name);
        widget->setFrameDelta(1.0f);
        return widget;
    }
    cSpecDate& date() { return *mSpec->getDate(); }

    TestWorld mWorld;
    std::unique_ptr<sSpec> mSpec;
    Vx::cHudGroup* mGroup = nullptr;
    tHudClock* mClock = nullptr;
};

TEST_F(HudClockTest, SeasonAndDayMarkers) {
    mClock->findParts();
    for (size_t i = 0; i < tHudClock::PART_COUNT; ++i) EXPECT_NE(mClock->mParts[i], nullptr) << i;
    EXPECT_EQ(mClock->mSkyColorTop.size(), 1u);
    mClock->refreshDate(3, 1, 2);
    // A year counts for 12 and a month for 3, so with months 0 to 3 and days 0 to 2 each date has
    // its own key; this one is 41.
    EXPECT_EQ(mClock->mDateKey, 3 * 12 + 1 * 3 + 2);
    EXPECT_EQ(mClock->mParts[tHudClock::PART_SEASON]->mColor[0].mCurrent, Color(255, 192, 192, 255));
    const Vx::tHudBase* day1 = mClock->mParts[tHudClock::PART_DAY1];
    const Vx::tHudBase* day3 = mClock->mParts[tHudClock::PART_DAY3];
    // Day 2 counts from zero and so marks the third marker: it grows to 0.8 and takes the season's
    // colour, while the others stay white at 0.64.
    EXPECT_FLOAT_EQ(day3->mScale[2].mCurrent, 0.8f);
    EXPECT_EQ(day3->mColor[0].mCurrent, Color(255, 192, 192, 255));
    EXPECT_FLOAT_EQ(day1->mScale[0].mCurrent, 0.64f);
    EXPECT_EQ(day1->mColor[0].mCurrent.value, 0xFFFFFFFFu);
    EXPECT_EQ(tHudClock::seasonColor(3), Color(192, 192, 255, 255));

    // The update refreshes only when the date key changes.
    date().mDate.mYear = 3;
    date().mDate.mMonth = 1;
    date().mDate.mDay = 2;
    // Black serves as a probe. The date still has key 41, so updateA must leave it alone; a
    // needless refresh would paint the season colour over it.
    mClock->mParts[tHudClock::PART_DAY3]->mColor[0].setValue(Color(0xFF000000u));
    mClock->updateA();
    EXPECT_EQ(day3->mColor[0].mCurrent.value, 0xFF000000u);
    // The key drops to 39, and the highlight moves from the third marker to the first.
    date().mDate.mDay = 0;
    mClock->updateA();
    EXPECT_EQ(mClock->mDateKey, 3 * 12 + 3);
    EXPECT_FLOAT_EQ(day1->mScale[0].mCurrent, 0.8f);
    EXPECT_FLOAT_EQ(day3->mScale[0].mCurrent, 0.64f);
}

TEST_F(HudClockTest, WeatherIconKeptOrReplaced) {
    mClock->findParts();
    mClock->updateWeather(cSpecDate::WEATHER_RAIN);
    ASSERT_NE(mClock->mpWeather, nullptr);
    const tHudClock::iWeather* rain = mClock->mpWeather.get();
    ASSERT_EQ(rain->getWidgets().size(), 3u);
    const Vx::tHudTexture* layer1 = rain->getWidgets()[1];
    EXPECT_FLOAT_EQ(layer1->mLayers[0].mTU.mCurrent, 0.2f);
    EXPECT_EQ(layer1->mLayers[0].mTV.mMode, Vx::iEasing::Repeat);
    EXPECT_FLOAT_EQ(layer1->mLayers[0].mTV.mDuration, 11.0f);
    // The start and end lie exactly 1.0 apart, one whole texture height, so each repeat begins at
    // the same picture row it ended on.
    EXPECT_FLOAT_EQ(layer1->mLayers[0].mTV.mStart, 0.2f);
    EXPECT_FLOAT_EQ(layer1->mLayers[0].mTV.mEnd, -0.8f);
    EXPECT_FLOAT_EQ(layer1->mAlpha.mCurrent, 0.85f);
    EXPECT_NEAR(layer1->mWidth, 21.333f, 1e-3f);
    // One below the clock's own priority of 100.
    EXPECT_EQ(layer1->DrawPriority, 99);
    EXPECT_EQ(layer1->mAttachPlace, 2);
    EXPECT_EQ(layer1->getParent(), mClock);

    mClock->updateWeather(cSpecDate::WEATHER_RAIN);
    // The same weather again keeps the existing object, so its running animation isn't restarted.
    EXPECT_EQ(mClock->mpWeather.get(), rain);
    // Taken before the switch, because the icon object that lists the layer is replaced by the
    // next call.
    const Vx::tHudTexture* old = rain->getWidgets()[0];
    mClock->updateWeather(cSpecDate::WEATHER_SNOW);
    ASSERT_NE(mClock->mpWeather, nullptr);
    EXPECT_EQ(mClock->mpWeather->getKind(), tHudClock::iWeather::KIND_SNOW);
    // The replaced layers are ended as tasks. No task frame has run since, so their state can
    // still be read here.
    EXPECT_GE(old->getState(), Vx::Task::STATE_DYING);
    EXPECT_FLOAT_EQ(mClock->mpWeather->getWidgets()[2]->mLayers[0].mTU.mCurrent, -0.27f);
    EXPECT_FLOAT_EQ(mClock->mpWeather->getWidgets()[0]->mLayers[0].mTV.mDuration, 77.0f);
    // A value without an icon of its own removes the current one.
    mClock->updateWeather(7);
    EXPECT_EQ(mClock->mpWeather, nullptr);

    // On a stage without time the sun shows whatever the weather.
    date().setWeather(cSpecDate::WEATHER_RAIN);
    // Both flags are set: there is a stage, and it has its time switched off. The rain in the date
    // is then ignored.
    mWorld.mbStage = true;
    mWorld.mbTimeDisable = true;
    mClock->updateA();
    ASSERT_NE(mClock->mpWeather, nullptr);
    EXPECT_EQ(mClock->mpWeather->getKind(), tHudClock::iWeather::KIND_SUN);
    EXPECT_EQ(mClock->mpWeather->getWidgets().size(), 1u);
}

TEST_F(HudClockTest, CloudsStaggeredWithPassesByDepth) {
    mClock->findParts();
    int firstStart[4] = {-1, -1, -1, -1};
    // The last cloud is due at frame 450, so 460 frames see all four start.
    for (int frame = 1; frame <= 460; ++frame) {
        mClock->updateClouds(1.0f);
        for (int i = 0; i < 4; ++i) {
            if (firstStart[i] < 0 && mClock->mClouds[i].mpWidget->mLayers[0].mTU.isActive())
                firstStart[i] = frame;
        }
    }
    EXPECT_EQ(firstStart[0], 1);
    EXPECT_EQ(firstStart[1], 150);
    EXPECT_EQ(firstStart[2], 300);
    EXPECT_EQ(firstStart[3], 450);
    std::set<uint16_t> priorities;
    for (const tHudClock::CLOUD_T& cloud : mClock->mClouds) {
        const Vx::tHudTexture& w = *cloud.mpWidget;
        const float r = cloud.mDepth;
        // The depth r slows and shrinks a cloud: a pass takes 700 frames at r = 0 and 1800 at r =
        // 1, while the scale falls from 1 to 0.7.
        EXPECT_NEAR(w.mLayers[0].mTU.mDuration, 700.0f + 1100.0f * r, 1e-3f);
        EXPECT_FLOAT_EQ(w.mLayers[0].mTU.mStart, 0.5f);
        EXPECT_FLOAT_EQ(w.mLayers[0].mTU.mEnd, -0.5f);
        EXPECT_NEAR(w.mScale[0].mCurrent, 1.0f - 0.3f * r, 1e-6f);
        EXPECT_NEAR(w.mWidth, 62.0f + 28.0f * r, 1e-4f);
        EXPECT_GE(w.mPos[1].mCurrent, 4.5f);
        EXPECT_LE(w.mPos[1].mCurrent, 17.5f);
        // No cloud is hidden yet, since even the first has run for fewer frames than the shortest
        // pass of 700.
        EXPECT_EQ(w.mHudF & Vx::tHudBase::HUDF_HIDE, 0u);
        for (const tHudClock::CLOUD_T& other : mClock->mClouds) {
            // A greater depth gives a higher draw priority. The four priorities stay distinct and
            // start right above the clock's 100.
            if (other.mDepth < cloud.mDepth) {
                EXPECT_GT(w.DrawPriority, other.mpWidget->DrawPriority);
            }
        }
        priorities.insert(w.DrawPriority);
    }
    EXPECT_EQ(priorities, (std::set<uint16_t>{101, 102, 103, 104}));

    // A pass that ends hides the cloud for a wait of 180 to 600 frames.
    tHudClock::CLOUD_T& cloud = mClock->mClouds[0];
    // Stopping the easing by hand stands for a finished pass, without running its hundreds of
    // frames.
    cloud.mpWidget->mLayers[0].mTU.mMode = Vx::iEasing::NoActive;
    mClock->updateClouds(1.0f);
    EXPECT_NE(cloud.mpWidget->mHudF & Vx::tHudBase::HUDF_HIDE, 0u);
    EXPECT_TRUE(cloud.mpWidget->isSuspended());
    // Starts at 179 to allow for one frame being taken off the wait within the same call.
    EXPECT_GE(cloud.mWait, 179.0f);
    EXPECT_LE(cloud.mWait, 600.0f);
}

TEST_F(HudClockTest, BalloonFadeOverThirtyFrames) {
    // Before the screen box is known nothing changes.
    mGroup->mAlphaMultiplier = 0.25f;
    mClock->updateB();
    EXPECT_TRUE(std::isnan(mClock->mBoxMin.x));
    EXPECT_FLOAT_EQ(mGroup->mAlphaMultiplier, 0.25f);

    mClock->updateFade(true, false, false, 1.0f);
    EXPECT_FLOAT_EQ(mGroup->mAlphaMultiplier, 1.0f);
    // Covered: out over 30 frames.
    mClock->updateFade(true, true, false, 1.0f);
    // The first covered call still shows full opacity; the 15 calls after it then take off 1 / 30
    // each and reach 0.5.
    EXPECT_FLOAT_EQ(mGroup->mAlphaMultiplier, 1.0f);
    for (int i = 0; i < 15; ++i) mClock->updateFade(true, true, false, 1.0f);
    EXPECT_FLOAT_EQ(mGroup->mAlphaMultiplier, 0.5f);
    // Fifteen more calls would reach zero; the extra five check that the value stops there.
    for (int i = 0; i < 20; ++i) mClock->updateFade(true, true, false, 1.0f);
    EXPECT_FLOAT_EQ(mGroup->mAlphaMultiplier, 0.0f);
    // Uncovered in a scene that switches at once.
    mClock->updateFade(true, false, true, 1.0f);
    EXPECT_FLOAT_EQ(mGroup->mAlphaMultiplier, 1.0f);
    mClock->updateFade(false, false, true, 1.0f);
    EXPECT_FLOAT_EQ(mGroup->mAlphaMultiplier, 0.0f);
}

}  // namespace
}  // namespace yoha::test
