/*
 * Checks how a scene holds its tables, when it applies them again and which rows or overrides end
 * up in the lights, fog, shadow and colour filter. Most tests load a table, build a stage on it,
 * change the calendar, the script's settings or the overrides, then call applyParams and read the
 * shared render state. The rows carry distinct numbers, so the sun light's red value tells which
 * row or blend won. Loading must come before the stage is made, and a standing clock keeps applies
 * from happening unless a test causes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "event/sCinema.h"
#include "game/event/CinemaTestSupport.h"
#include "game/stage/SceneTableSupport.h"
#include "stage/cBgScene.h"
#include "stage/tBg.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

class cBgSceneTest : public SceneTableFixture {
protected:
    // Pins the calendar so that nothing feeds the tables by itself: both climates are sunny, so
    // the weather blend has no effect, and a frame advance of 0 makes the clock stand. A test then
    // changes just the input it is about.
    void SetUp() override {
        SceneTableFixture::SetUp();
        mDate = mSpec->getDate();
        mDate->mDate.mMonth = 0;
        mDate->mClimates[0].mWeather = cSpecDate::WEATHER_SUN;
        mDate->mClimates[1].mWeather = cSpecDate::WEATHER_SUN;
        mDate->mWeatherBlend = 1.0f;
        mDate->mSunAngle = 100.0f;
        mDate->mFrameAdvance = 0.0;
    }

    // The stage "Field" loaded by the stage loader with its "Scene.csvbs" resident first.
    std::unique_ptr<tBg> stageWithTable(const std::vector<std::string>& header,
                                        const std::vector<SceneRow>& rows) {
        // The table has to be resident before the stage is built, because addSceneParam refuses
        // one that is not loaded. The size check below catches a stage that came up without its
        // table.
        load(header, rows);
        std::unique_ptr<tBg> stage = loaded(makeStage());
        EXPECT_EQ(stage->getScene()->getSceneParams().size(), 1u);
        return stage;
    }
    // Frames of the stage's first update (the frame count the refresh rule reads).
    static void runFrames(tBg& stage, int frames) {
        for (int i = 0; i < frames; ++i) stage.updateA();
    }
    // The red value of the sun light stands for the value given to timeRow or lightRow, so a test
    // can tell rows and blends apart by one number.
    float shownValue() const { return sunLight().mColor.r; }

    cSpecDate* mDate = nullptr;
};

TEST_F(cBgSceneTest, AddSceneParamHoldsLoadedTablesOnly) {
    tBg stage(makeStage());
    cBgScene& scene = *stage.getScene();
    restartLogger();
    // A missing table gives null and a log line, and the scene's list stays empty. An apply on
    // that empty list is not counted either.
    EXPECT_EQ(scene.addSceneParam("Param/Bg/Field/Scene.csvbs"), nullptr);
    EXPECT_TRUE(contains(log(), "cBgScene::addSceneParam: Param/Bg/Field/Scene.csvbs is not loaded"));
    EXPECT_TRUE(scene.getSceneParams().empty());
    EXPECT_EQ(scene.findMainParam(), nullptr);
    scene.applyParams();
    EXPECT_EQ(scene.mApplyCount, 0u) << "nothing to apply";

    load(lightHeader(), {timeRow("All", "All", "All", 1)}, "Param/Bg/Common/Skydome.csvbs");
    load(lightHeader(), {timeRow("All", "All", "All", 2)}, "Param/Bg/Field/MyScene.csvbs");
    load(lightHeader(), {}, "Param/Bg/Field/Scene.csvbs");
    // The count is taken before the second scene exists. That scene adds one reference, and its
    // destructor at the end of the block must give it back.
    const int32_t refs = mFile->find("Param/Bg/Field/Scene.csvbs")->getRefCount();
    {
        cBgScene own(&stage);
        cBgSceneParam* sky = own.addSceneParam("Param/Bg/Common/Skydome.csvbs");
        cBgSceneParam* near = own.addSceneParam("Param/Bg/Field/MyScene.csvbs");
        cBgSceneParam* main = own.addSceneParam("Param/Bg/Field/Scene.csvbs");
        ASSERT_TRUE(sky && near && main);
        EXPECT_FALSE(sky->mbMain);
        EXPECT_FALSE(near->mbMain) << "only the name exactly Scene.csvbs";
        EXPECT_TRUE(main->mbMain);
        EXPECT_EQ(own.findMainParam(), main);
        EXPECT_TRUE(sky->hasWorkRows());
        EXPECT_FALSE(main->hasWorkRows()) << "an empty table has no working rows";
        EXPECT_EQ(mFile->find("Param/Bg/Field/Scene.csvbs")->getRefCount(), refs + 1);
        // Skydome writes 1, then MyScene writes 2 over it. Scene.csvbs comes last but has no rows,
        // so 2 stays.
        own.applyParams();
        EXPECT_FLOAT_EQ(shownValue(), 2.0f) << "the tables apply in order; the empty one is skipped";
    }
    EXPECT_EQ(mFile->find("Param/Bg/Field/Scene.csvbs")->getRefCount(), refs) << "the parameter lets go";
}

TEST_F(cBgSceneTest, TablesAreReappliedOnlyWhenSomethingFeedsThem) {
    std::unique_ptr<tBg> stage =
        stageWithTable(lightHeader(), {timeRow("All", "All", "All", 1), lightRow("Ex", "", "", "", 3)});
    cBgScene& scene = *stage->getScene();
    // A new scene starts with one refresh pending. The first apply uses it up and the mode falls
    // back to REFRESH_NONE.
    EXPECT_EQ(scene.mRefreshMode, cBgScene::REFRESH_NEXT);
    scene.applyParams();
    EXPECT_EQ(scene.mApplyCount, 1u);
    EXPECT_EQ(scene.mRefreshMode, cBgScene::REFRESH_NONE);
    EXPECT_FLOAT_EQ(shownValue(), 1.0f);
    // Each pass applies twice, once inside updateA and once directly, on top of the one apply
    // before the loop. The count is 3 after the first frame and 1 + 2 x 4 = 9 after the fourth.
    for (int frame = 1; frame <= 4; ++frame) {
        runFrames(*stage, 1);
        scene.applyParams();
        // The frame's own scene update applies too.
        EXPECT_EQ(scene.mApplyCount, 1u + 2u * frame) << "the first frames always apply";
    }
    // The fifth update is past the opening frames that always apply, so neither it nor the three
    // direct calls raise the count from 9. The -1 written into the light is a marker that an
    // unwanted apply would overwrite.
    runFrames(*stage, 1);
    sunLight().mColor.r = -1.0f;
    for (int i = 0; i < 3; ++i) scene.applyParams();
    EXPECT_EQ(scene.mApplyCount, 9u) << "the clock stands and nothing changed";
    EXPECT_FLOAT_EQ(shownValue(), -1.0f);

    struct Case {
        const char* what;
        std::function<void()> change;
        bool applies;
    };
    sCinema cinema;
    addCinemaStandIn(cinema, "Scene");
    // The cases run in order and lean on each other. The clock set moving in the third is still
    // moving in the fourth, where the cut-scene holds the apply back, and in the fifth, where it
    // applies again once the cut-scene has ended. Moving a case changes what the ones after it
    // prove.
    const Case cases[] = {
        {"refresh 2", [&] { scene.setRefreshMode(cBgScene::REFRESH_NEXT); }, true},
        {"changed overrides", [&] { scene.setOverwrite(4, "Near", 5.0f); }, true},
        {"the clock moved", [&] { mDate->mFrameAdvance = 1e-7; }, true},
        {"the clock moved during a cut-scene", [&] { playCinema(cinema, "Scene"); }, false},
        {"the cut-scene ended", [&] { cinema.stopRunning(); }, true},
        {"the clock stands again", [&] { mDate->mFrameAdvance = 0.0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const uint32_t before = scene.mApplyCount;
        scene.applyParams();
        EXPECT_EQ(scene.mApplyCount, before + (c.applies ? 1u : 0u));
    }
    EXPECT_FALSE(scene.mOverwrite.mbChanged) << "the apply clears the changed flag";

    // A running fade re-applies every frame until it ends.
    scene.setExRow("Ex", 3.0f);
    // The clock stands again after the last case, so the applies counted here come from the fade
    // alone. Ten calls are more than the fade needs, which shows that the applying stops by
    // itself.
    uint32_t applied = 0;
    for (int i = 0; i < 10; ++i) {
        const uint32_t before = scene.mApplyCount;
        scene.applyParams();
        applied += scene.mApplyCount - before;
    }
    EXPECT_EQ(applied, 4u) << "three frames of fade and the frame it ends";
    scene.setRefreshMode(cBgScene::REFRESH_ALWAYS);
    scene.applyParams();
    scene.applyParams();
    EXPECT_EQ(scene.mRefreshMode, cBgScene::REFRESH_ALWAYS) << "mode 1 stays";
}

TEST_F(cBgSceneTest, CalendarKeysFixedTimeWeatherBlendAndOverrideSlot) {
    // Broad rows sit beside narrower ones for the same slot, such as Dusk with 7 for any season
    // and weather and 11 for a cloudy summer. The value shown therefore proves that the closer
    // match was picked.
    std::unique_ptr<tBg> stage = stageWithTable(
        lightHeader(), {timeRow("All", "Sun", "All", 1), timeRow("All", "Rain", "All", 5),
                        timeRow("All", "Cloud", "Afternoon", 3), timeRow("All", "All", "Dusk", 7),
                        timeRow("Summer", "Cloud", "Dusk", 11), timeRow("All", "All", "Night", 9),
                        timeRow("Winter", "Snow", "Night", 13)});
    cBgScene& scene = *stage->getScene();
    scene.setRefreshMode(cBgScene::REFRESH_ALWAYS);
    scene.applyParams();
    EXPECT_FLOAT_EQ(shownValue(), 1.0f) << "sun all day";

    // From sun to rain, a quarter of the way.
    mDate->mClimates[1].mWeather = cSpecDate::WEATHER_RAIN;
    // The blend runs from the first climate to the second: 1 + (5 - 1) x 0.25 = 2.
    mDate->mWeatherBlend = 0.25f;
    scene.applyParams();
    EXPECT_FLOAT_EQ(shownValue(), 2.0f);
    mDate->mWeatherBlend = 1.0f;
    scene.applyParams();
    EXPECT_FLOAT_EQ(shownValue(), 5.0f) << "at 1 the rain row alone";
    mDate->mWeatherBlend = 0.0f;
    scene.applyParams();
    EXPECT_FLOAT_EQ(shownValue(), 1.0f) << "at 0 the sun row alone";

    // A stage with a fixed time shows its Night whatever the hour, with its season and weather.
    cBgDatabase& database = stage->getDatabase();
    // Slot 7 is Night and season 3 is Winter, so with snow the row of 13 wins over the general
    // Night row of 9, although the sun stands at 100 degrees.
    database.mSceneFixTime = 7;
    database.mSceneFixSeason = 3;
    database.mSceneFixWeather = cSpecDate::WEATHER_SNOW;
    mDate->mSunAngle = 100.0f;
    scene.applyParams();
    EXPECT_FLOAT_EQ(shownValue(), 13.0f);
    // The fixed time is taken off again so that the steps below test the script's slot and then
    // the calendar by themselves.
    database.mSceneFixTime = cBgDatabase::kNone;

    // The script's Dusk with its season and weather, until cleared. The slot's start is the
    // sun angle; Afternoon ends before it, so the Dusk row shows alone.
    mDate->mClimates[0].mWeather = cSpecDate::WEATHER_CLOUD;
    // Both climates get the same weather, so the blend left at 0 above cannot mix in another row.
    mDate->mClimates[1].mWeather = cSpecDate::WEATHER_CLOUD;
    scene.setOverrideTime(1, cSpecDate::WEATHER_CLOUD, 6);
    // Night and day angles must give the same 11, because the script's slot replaces the
    // calendar's sun angle.
    for (float sun : {320.0f, 100.0f}) {
        mDate->mSunAngle = sun;
        scene.applyParams();
        EXPECT_FLOAT_EQ(shownValue(), 11.0f) << sun;
    }
    // 0xFF in each place clears the override. At 320 degrees the calendar is back in Night, and
    // with the month still 0 the general row of 9 matches, not the winter one.
    scene.setOverrideTime(0xFF, 0xFF, 0xFF);
    mDate->mSunAngle = 320.0f;
    scene.applyParams();
    EXPECT_FLOAT_EQ(shownValue(), 9.0f) << "cleared: the calendar's night";
}

TEST_F(cBgSceneTest, ExtraRowsFadeFromOneToTheNext) {
    std::unique_ptr<tBg> stage =
        stageWithTable(lightHeader(), {timeRow("All", "All", "All", 100), lightRow("First", "", "", "", 1),
                                       lightRow("Second", "", "", "", 5), lightRow("Third", "", "", "", 9)});
    cBgScene& scene = *stage->getScene();
    cBgSceneParam& main = *scene.findMainParam();
    // Gets past the opening frames that always apply, so that later applies come from a fade or a
    // requested refresh.
    runFrames(*stage, 5);
    scene.applyParams();
    EXPECT_FLOAT_EQ(shownValue(), 100.0f);

    // A length of 0 puts the factor at 1 at once. With no fade running to cause applies, the call
    // has to ask for a refresh itself.
    scene.setExRow("First", 0.0f);
    EXPECT_EQ(scene.mRefreshMode, cBgScene::REFRESH_NEXT) << "no fade: a refresh at once";
    EXPECT_FLOAT_EQ(main.getFadeFactor(), 1.0f);
    scene.applyParams();
    EXPECT_FLOAT_EQ(shownValue(), 1.0f);

    // Over 60 frames from the first to the second row, each frame its own blend.
    scene.setExRow("Second", 60.0f);
    EXPECT_EQ(main.mFromHash, Vx::hashString("First"));
    EXPECT_EQ(main.mToHash, Vx::hashString("Second"));
    float last = 0.0f;
    int frames = 0;
    // Applying is what moves the fade on, so the loop ends by itself. The limit of 100 keeps a
    // fade that never ends from hanging the test.
    while (main.isFading() && frames < 100) {
        // The factor is read before the apply because the apply shows this value and then steps
        // it.
        const float f = main.getFadeFactor();
        scene.applyParams();
        // Close to either end one row is used alone, otherwise the two are mixed: a factor of 0.5
        // gives 1 + 4 x 0.5 = 3.
        const float expected = f < 1e-5f ? 1.0f : (f > 0.99999f ? 5.0f : 1.0f + 4.0f * f);
        ASSERT_NEAR(shownValue(), expected, 1e-4f) << "frame " << frames;
        ASSERT_GE(shownValue(), last);
        last = shownValue();
        ++frames;
    }
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 62);
    // Once the fade is over nothing feeds the tables, as the clock stands, so a refresh must be
    // asked for to see the final row.
    scene.setRefreshMode(cBgScene::REFRESH_NEXT);
    scene.applyParams();
    EXPECT_FLOAT_EQ(shownValue(), 5.0f) << "the second row alone at the end";

    // A third name fades on from the second.
    scene.setExRow("Third", 60.0f);
    EXPECT_EQ(main.mFromHash, Vx::hashString("Second"));
    // The first apply of the new fade still shows the from row, since the factor starts at 0.
    scene.applyParams();
    EXPECT_FLOAT_EQ(shownValue(), 5.0f);
    // Thirty of the 60 frames bring the value about halfway from 5 to 9. The checks just ask that
    // it lies strictly between.
    for (int i = 0; i < 30; ++i) scene.applyParams();
    EXPECT_GT(shownValue(), 5.0f);
    EXPECT_LT(shownValue(), 9.0f);
    while (main.isFading()) scene.applyParams();
    scene.setRefreshMode(cBgScene::REFRESH_NEXT);
    scene.applyParams();
    EXPECT_FLOAT_EQ(shownValue(), 9.0f);

    // Both names at once.
    scene.setExRows("Third", "First", 0.0f);
    scene.applyParams();
    EXPECT_FLOAT_EQ(shownValue(), 1.0f);
}

TEST_F(cBgSceneTest, OverridesOfEveryTarget) {
    std::unique_ptr<tBg> stage = stageWithTable(lightHeader({"ColorCinesco_Space", "ColorCinesco_MeshType"}),
                                                {timeRow("All", "All", "All", 1)});
    cBgScene& scene = *stage->getScene();
    // The first argument picks the target, as the checks below show: 0 hemisphere, 1 sun light, 2
    // rim, 3 camera light, 4 and 5 the two distance fogs, 6 height fog, 7 the colour filter. The
    // name picks a field within it.
    scene.setOverwrite(0, "ColorSky", Vx::Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    scene.setOverwrite(0, "ColorGround", Vx::Vec4(0.5f, 0.6f, 0.7f, 0.8f));
    scene.setOverwrite(0, "Direction", Vx::Vec3(0.0f, -1.0f, 0.0f));
    scene.setOverwrite(1, "Color", Vx::Vec4(0.9f, 0.8f, 0.7f, 0.6f));
    scene.setOverwrite(1, "Direction", Vx::Vec3(0.6f, -0.8f, 0.0f));
    scene.setOverwrite(2, "Color", Vx::Vec4(0.2f, 0.2f, 0.2f, 0.2f));
    scene.setOverwrite(2, "Direction", Vx::Vec3(0.0f, 0.0f, -1.0f));
    scene.setOverwrite(3, "Color", Vx::Vec4(0.3f, 0.3f, 0.3f, 0.3f));
    scene.setOverwrite(3, "Threshold", Vx::Vec4(9.0f, 9.0f, 0.25f, 0.75f));
    scene.setOverwrite(4, "Near", 11.0f);
    scene.setOverwrite(4, "Far", 12.0f);
    scene.setOverwrite(4, "Color", Vx::Vec4(0.4f, 0.4f, 0.4f, 1.0f));
    scene.setOverwrite(5, "Near", 21.0f);
    scene.setOverwrite(5, "Far", 22.0f);
    scene.setOverwrite(6, "High", 31.0f);
    scene.setOverwrite(6, "Low", 32.0f);
    scene.setOverwrite(6, "Color", Vx::Vec4(0.6f, 0.6f, 0.6f, 1.0f));
    scene.setOverwrite(7, "Space", 0.3f);
    // Given in degrees but kept in radians: 90 x 0.017453292 is about 1.5708.
    scene.setOverwrite(7, "Rotate", 90.0f);
    scene.setOverwrite(7, "RotateRadius", 4.0f);
    scene.setOverwrite(7, "Top_Scale", 1.25f);
    scene.setOverwrite(7, "Bottom_Blend", 0x105);
    scene.setOverwrite(7, "Top_Plane_ColorLO", 0x11223344u);
    scene.setOverwrite(7, "Top_Plane_ColorCI", 0x55667788u);
    scene.setOverwrite(7, "Bottom_Plane_ColorRI", 0x99AABBCCu);
    scene.setOverwrite(7, "Top_Ring_ColorOut", 0xDEADBEEFu);
    // An unknown name and an unknown target are stored like the others but reach no field when
    // applied. Target 1 still shows the 0.9 set under its proper name.
    scene.setOverwrite(1, "Colour", Vx::Vec4(0.0f, 0.0f, 0.0f, 0.0f));
    scene.setOverwrite(9, "Color", Vx::Vec4(0.0f, 0.0f, 0.0f, 0.0f));
    scene.setOverwrite(4, "Near", 13.0f);
    // An integer for an entry that already holds a float is converted to it, so the fog gets 23.0.
    scene.setOverwrite(5, "Near", 23);
    // Thirty calls were made. The two repeated Near values replace their earlier entries, and the
    // unknown name and target do count, which leaves 28.
    EXPECT_EQ(scene.mOverwrite.mEntries.size(), 28u) << "one entry per target and name";
    scene.applyParams();

    const Vx::cLightGroup& group = lightGroup();
    EXPECT_FLOAT_EQ(group.mHemisphere.mColorSky.b, 0.3f);
    EXPECT_FLOAT_EQ(group.mHemisphere.mColor.a, 0.8f);
    EXPECT_FLOAT_EQ(group.mHemisphere.mDirection.y, -1.0f);
    EXPECT_FLOAT_EQ(sunLight().mColor.r, 0.9f) << "the override lies over the table's 1";
    EXPECT_FLOAT_EQ(sunLight().mDirection.x, 0.6f);
    EXPECT_FLOAT_EQ(mShadow->mLightDirection.x, 0.6f) << "the sun's direction turns the shadow";
    EXPECT_FLOAT_EQ(mShadow->mLightDirection.y, -0.8f);
    EXPECT_FLOAT_EQ(group.mRim.mColor.g, 0.2f);
    EXPECT_FLOAT_EQ(group.mRim.mDirection.z, -1.0f);
    EXPECT_FLOAT_EQ(group.mCameraLight.mColor.r, 0.3f);
    EXPECT_FLOAT_EQ(group.mCameraLight.mThreshold.mMin, 0.25f) << "the value's third and fourth floats";
    EXPECT_FLOAT_EQ(group.mCameraLight.mThreshold.mMax, 0.75f);
    EXPECT_FLOAT_EQ(fogGroup().mDistance[0].mNear, 13.0f) << "the second value replaced the first";
    EXPECT_FLOAT_EQ(fogGroup().mDistance[0].mFar, 12.0f);
    EXPECT_FLOAT_EQ(fogGroup().mDistance[0].mColor.g, 0.4f);
    EXPECT_FLOAT_EQ(fogGroup().mDistance[1].mNear, 23.0f) << "stored in the float entry";
    EXPECT_FLOAT_EQ(fogGroup().mDistance[1].mFar, 22.0f);
    EXPECT_FLOAT_EQ(fogGroup().mHeight.mHigh, 31.0f);
    EXPECT_FLOAT_EQ(fogGroup().mHeight.mLow, 32.0f);
    EXPECT_FLOAT_EQ(fogGroup().mHeight.mColor.r, 0.6f);
    EXPECT_FLOAT_EQ(mCinesco->mSpace, 0.3f);
    EXPECT_FLOAT_EQ(mCinesco->mRotate, 90.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(mCinesco->mRotateRadius, 4.0f);
    // Mesh 0 takes the Top names and mesh 1 the Bottom names. Both are planes here, so the Ring
    // name finds nothing to write to.
    const auto* topPlane = dynamic_cast<const Vx::cColorCinesco::cMeshPlane*>(mCinesco->getMesh(0));
    const auto* bottomPlane = dynamic_cast<const Vx::cColorCinesco::cMeshPlane*>(mCinesco->getMesh(1));
    ASSERT_TRUE(topPlane && bottomPlane);
    EXPECT_FLOAT_EQ(topPlane->mScale, 1.25f);
    EXPECT_EQ(bottomPlane->mBlendMode, 5) << "the low byte";
    EXPECT_EQ(topPlane->mColors[1], 0x11223344u) << "LO is plane colour 1";
    EXPECT_EQ(topPlane->mColors[3], 0x55667788u) << "CI is plane colour 3";
    EXPECT_EQ(bottomPlane->mColors[5], 0x99AABBCCu);
    for (uint32_t c : topPlane->mColors) EXPECT_NE(c, 0xDEADBEEFu) << "a ring colour does not reach a plane";

    // Missing targets change nothing and break nothing.
    mRenderer->removeFilter(mCinesco.get());
    mFogs->clearGroups();
    lightGroup().mDirectionalLights.clear();
    scene.setOverwrite(7, "Space", 0.9f);
    scene.applyParams();
    EXPECT_FLOAT_EQ(mCinesco->mSpace, 0.3f);
    mLights->mGroups.clear();
    scene.setOverwrite(0, "ColorSky", Vx::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    scene.applyParams();
    mCinesco->regist();

    scene.clearOverwrites();
    // Clearing empties the list but also sets the changed flag, which makes the next apply run
    // even while the clock stands.
    EXPECT_TRUE(scene.mOverwrite.mEntries.empty());
    EXPECT_TRUE(scene.mOverwrite.mbChanged);
}

TEST_F(cBgSceneTest, SunFollowingStagesTurnTheLightWithTheCalendar) {
    std::unique_ptr<tBg> stage = stageWithTable(lightHeader({"Light_Dir_X", "Light_Dir_Y", "Light_Dir_Z"}),
                                                {timeRow("All", "All", "All", 1)});
    cBgScene& scene = *stage->getScene();
    // With this flag the light takes its direction from the calendar's sun.
    stage->getDatabase().mStageFlags |= cBgDatabase::FLAG_DIR_LIGHT_SUN;
    struct Case {
        Vx::Vec3 sun;
        Vx::Vec3 light;
    };
    // A sun direction that points down is used as it is. One that points up is negated as a whole,
    // so (0, 0.6, 0.8) becomes (0, -0.6, -0.8) and the light still falls from above.
    for (const Case& c :
         {Case{{0.0f, -0.6f, 0.8f}, {0.0f, -0.6f, 0.8f}}, Case{{0.0f, 0.6f, 0.8f}, {0.0f, -0.6f, -0.8f}}}) {
        mDate->mSunDirection = c.sun;
        scene.setRefreshMode(cBgScene::REFRESH_NEXT);
        scene.applyParams();
        EXPECT_FLOAT_EQ(sunLight().mDirection.y, c.light.y);
        EXPECT_FLOAT_EQ(sunLight().mDirection.z, c.light.z);
        EXPECT_FLOAT_EQ(mShadow->mLightDirection.z, c.light.z);
    }
}

// A stage's own table through a game day: the lights, fog and shadow at six sun angles
// against the test's own picks and blends of the same rows.
TEST_F(cBgSceneTest, AStageTableDrivesTheSceneThroughADay) {
    // The time is the name written into the table, the slot is the index into kSlots for its start
    // and end angle, and v is the value its row carries.
    struct Slot {
        const char* time;
        uint8_t slot;
        float v;
    };
    // Sunrise and the two sunset slots have no row. Those gaps are where the cross-fades appear.
    const Slot slots[] = {
        {"Dawn", 0, 1}, {"Morning", 2, 3}, {"Afternoon", 3, 5}, {"Dusk", 6, 7}, {"Night", 7, 9}};
    std::vector<SceneRow> rows;
    for (const Slot& s : slots) {
        SceneRow row = timeRow("All", "All", s.time, s.v);
        // The direction's x follows the row's value at a tenth, so the shadow shows the same blend
        // as the light. The y is the same in each row and must come through blending unchanged.
        row["Light_Dir_X"] = std::to_string(s.v / 10.0f);
        row["Light_Dir_Y"] = "-1";
        rows.push_back(row);
    }
    std::unique_ptr<tBg> stage = stageWithTable(lightHeader({"Light_Dir_X", "Light_Dir_Y"}), rows);
    cBgScene& scene = *stage->getScene();
    runFrames(*stage, 6);

    // The value at a sun angle: the slot holding it, else the cross-fade from the last slot
    // that ended to the next one that starts (across midnight too).
    auto expectedAt = [&](float sun) {
        // Walks back from the last row to the latest slot that has ended. If none has, previous
        // stays at the last row, which is the wrap over midnight.
        const size_t count = std::size(slots);
        size_t previous = count - 1;
        for (size_t k = count; k-- > 0;) {
            if (kSlots[slots[k].slot][1] <= sun) {
                previous = k;
                break;
            }
        }
        const size_t next = (previous + 1) % count;
        const float p = kSlots[slots[previous].slot][1];
        float n = kSlots[slots[next].slot][0];
        // The next slot starts on the following day, so its angle is moved up a full turn to keep
        // n - p positive.
        if (p > n) n += 360.0f;
        // The clamp also covers an angle inside the next slot, where the factor reaches 1 and that
        // row stands alone. At 90 degrees this gives Morning's 3.
        const float t = std::clamp((sun - p) / (n - p), 0.0f, 1.0f);
        return slots[previous].v + (slots[next].v - slots[previous].v) * t;
    };
    // 5 degrees lies before every slot's end: the last row (Night) with the first next, at a
    // negative factor, so Night alone.
    const float angles[6] = {5.0f, 40.0f, 90.0f, 210.0f, 280.0f, 355.0f};
    // Values worked out by hand, so that a mistake in expectedAt cannot pass unseen. At 40 degrees
    // a third of the way from 1 to 3 gives 1.667, and at 355 a quarter of the way from Night's 9
    // to Dawn's 1 gives 7.
    const float own[6] = {9.0f, 1.0f + 2.0f / 3.0f, 3.0f, 5.4f, 8.0f, 7.0f};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(angles[i]);
        mDate->mSunAngle = angles[i];
        mDate->mFrameAdvance = 1e-6;  // the clock runs
        // The opening frames are over and no refresh is pending, so the moving clock is what
        // allows exactly one apply per angle.
        const uint32_t before = scene.mApplyCount;
        scene.applyParams();
        ASSERT_EQ(scene.mApplyCount, before + 1);
        const float v = expectedAt(angles[i]);
        EXPECT_NEAR(v, own[i], 1e-4f);
        EXPECT_NEAR(sunLight().mColor.r, v, 1e-4f);
        // The fog and height values are fixed multiples of the row's value, so a linear blend
        // keeps the relation: at 210 degrees v is 5.4 and the near distance 540.
        EXPECT_NEAR(fogGroup().mDistance[0].mNear, 100.0f * v, 1e-2f);
        EXPECT_NEAR(fogGroup().mDistance[0].mFar, 100.0f * v + 50.0f, 1e-2f);
        EXPECT_NEAR(fogGroup().mHeight.mHigh, 10.0f * v, 1e-3f);
        EXPECT_NEAR(mShadow->mLightDirection.x, v / 10.0f, 1e-5f);
        EXPECT_FLOAT_EQ(mShadow->mLightDirection.y, -1.0f);
    }
}

}  // namespace
}  // namespace yoha::test
