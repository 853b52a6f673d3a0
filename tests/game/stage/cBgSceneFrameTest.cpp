/*
 * Drives one stage through 100 task-manager frames of a scripted day and reads the result from the
 * sun light's red value, the rain, the wind channels and the sound engine. Each entry of the day
 * sets the weather once, then the sun angle before each of its 20 updates. The rain and wind
 * checks build on the frames already run, so they come after the loop. Killing the stage is the
 * last step, since it ends the channels checked before it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/stage/SceneEnvSupport.h"
#include "stage/cBgWeather.h"
#include "stage/tWRRain.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

class cBgSceneFrameTest : public SceneEnvFixture {};

// The stage "Field" with a scene table, run by the task manager's frame phases over a day whose
// sun the test moves; at noon the calendar turns to rain.
TEST_F(cBgSceneFrameTest, AStageFollowsAnInjectedDayIntoRainAndLeavesNoChannelPlaying) {
    // Every slot of both weathers: sun rows 1 (Dawn) to 8 (Night), rain rows 11 to 18.
    const char* const slots[8] = {"Dawn",    "Sunrise", "Morning", "Afternoon",
                                  "SunsetY", "SunsetR", "Dusk",    "Night"};
    std::vector<SceneRow> rows;
    for (int i = 0; i < 8; ++i) {
        // The row's value names its slot and weather: at i = 3 Afternoon gets 4 under sun and 14
        // under rain, so one float shows which row was applied.
        rows.push_back(timeRow("All", "Sun", slots[i], static_cast<float>(i + 1)));
        rows.push_back(timeRow("All", "Rain", slots[i], static_cast<float>(i + 11)));
    }
    load(lightHeader(), rows);
    tools::StageDefineDesc desc;
    desc.mMain = {{"TaskClass", "Dungeon"}, {"EnvSound", "Wind"}};
    // The smart pointer lets go here, so the stage has to be accepted by the task manager on the
    // add below.
    tBg* stage = loaded(makeStage(desc)).release();
    Vx::sTask& tasks = *Vx::sTask::get();
    ASSERT_TRUE(tasks.add(stage, tBg::kTaskList));
    mDate->mFrameAdvance = 1e-6;  // the clock runs: the tables are applied every frame
    mDate->mWindCurrent = Vx::Vec3(0.0f, 0.0f, 1.0f);

    struct Frame {
        float angle;
        uint8_t weather;
        float light;
    };
    const Frame day[] = {{90, cSpecDate::WEATHER_SUN, 3},
                         {150, cSpecDate::WEATHER_SUN, 4},
                         {150, cSpecDate::WEATHER_RAIN, 14},
                         {100, cSpecDate::WEATHER_RAIN, 13},
                         {160, cSpecDate::WEATHER_RAIN, 14}};
    int frame = 0;
    for (const Frame& f : day) {
        SCOPED_TRACE(std::to_string(f.angle) + " weather " + std::to_string(f.weather));
        setWeather(f.weather);
        for (int i = 0; i < 20; ++i, ++frame) {
            mDate->mSunAngle = f.angle;
            tasks.updateFrame();
        }
        EXPECT_FLOAT_EQ(sunLight().mColor.r, f.light) << "the scene's light";
    }

    cBgScene& scene = *stage->getScene();
    ASSERT_EQ(scene.mWeathers.size(), 1u);
    const auto* rain = dynamic_cast<const cBgWeatherRain*>(scene.mWeathers.front().get());
    ASSERT_NE(rain, nullptr);
    // The last three entries are rain, 3 x 20 = 60 frames, and the intensity grows by 1/300 a
    // frame to 0.2.
    EXPECT_NEAR(rain->getRain()->mIntensity, 60.0f / 300.0f, 1e-4f) << "rained for 60 frames";
    ASSERT_EQ(rain->mSounds.size(), 1u);
    EXPECT_NE(channel(rain->mSounds[0].mKey), nullptr);
    const Vx::cAudioChannel* lightWind = channel(scene.mAmbient[0].mKey);
    ASSERT_NE(lightWind, nullptr);
    EXPECT_FLOAT_EQ(lightWind->mVolume.mCurrent, 1.0f) << "risen over 60 frames, full light wind";
    const Vx::cAudioChannel* strongWind = channel(scene.mAmbient[1].mKey);
    ASSERT_NE(strongWind, nullptr);
    EXPECT_FLOAT_EQ(strongWind->mVolume.mCurrent, 0.0f);

    stage->kill();
    tasks.updateFrame();
    int live = 0;
    for (const Vx::cAudioChannel* sound : mSounds->engine->getChannels()) live += sound->isLiveChannel();
    EXPECT_EQ(live, 0) << "no channel is left playing";
}

}  // namespace
}  // namespace yoha::test
