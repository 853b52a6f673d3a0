// A stage with a grass file through the frame loop on Mesa offscreen: the stage reads its
// field, the calendar's weather makes the rain or the snow renderer, and the scheduler updates
// and draws them with the renderer's frame read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/StageFrameGpuFixture.h"
#include "grass/cGrassWriter.h"
#include "stage/cBgGrass.h"
#include "stage/cBgWeather.h"
#include "stage/tWRRain.h"
#include "stage/tWRSnow.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

class StageWeatherFrameGpu : public StageFrameGpuFixture {
protected:
    void SetUp() override {
        StageFrameGpuFixture::SetUp();
        if (HasFatalFailure()) return;
        cBgGrass::createShaders();
        tWRSnow::setupShared();
        // A field of 4 x 4 cells of 100 units, 16 blades each, in the stage's folder.
        const std::vector<uint8_t> grass = tools::writeGrass(tools::makeGrassField(4, 4, 16));
        resident(std::string(kFolder) + "/Grass00.grs", std::string(grass.begin(), grass.end()));
        mDate->mFrameAdvance = 1e-6;
    }
    void TearDown() override {
        stopTasks();
        tWRSnow::releaseShared();
        cBgGrass::releaseShaders();
        StageFrameGpuFixture::TearDown();
    }

    // The stage "Field" under the calendar's weather, started by the scheduler.
    tBg* startStage(uint8_t weather) {
        setWeather(weather);
        return StageFrameGpuFixture::startStage();
    }
};

// A clear day first, for the blades alone; then the same field in rain and in GPU snow: the
// weather adds pixels over the empty sky above the field, which the clear day leaves alone.
TEST_F(StageWeatherFrameGpu, AGrassStageInRainThenInGpuSnow) {
    tBg* sunny = startStage(cSpecDate::WEATHER_SUN);
    frames(3);
    ASSERT_EQ(sunny->getGrasses().size(), 1u) << "the stage read its grass file";
    EXPECT_GT(sunny->getGrasses()[0]->getDrawCount(), 0u);
    const std::vector<uint8_t> clear = readFrame();
    const int blades = covered(clear, 0, kSize);
    EXPECT_GT(blades, 100) << "blades cover the field";
    EXPECT_TRUE(sunny->getScene()->mWeathers.empty());
    sunny->kill();
    frames(1);

    struct CASE_T {
        uint8_t mWeather;
        const char* mName;
        int mFrames;  // rain fades in over 300 frames
    };
    for (const CASE_T& c :
         {CASE_T{cSpecDate::WEATHER_RAIN, "rain", 60}, CASE_T{cSpecDate::WEATHER_SNOW, "snow", 10}}) {
        SCOPED_TRACE(c.mName);
        tBg* stage = startStage(c.mWeather);
        frames(c.mFrames);
        const cBgScene& scene = *stage->getScene();
        ASSERT_EQ(scene.mWeathers.size(), 1u);
        const iWeatherRenderer* renderer = nullptr;
        if (c.mWeather == cSpecDate::WEATHER_RAIN) {
            const auto* rain = dynamic_cast<const cBgWeatherRain*>(scene.mWeathers.front().get());
            ASSERT_NE(rain, nullptr);
            renderer = rain->getRain();
        } else {
            const auto* snow = dynamic_cast<const cBgWeatherSnow*>(scene.mWeathers.front().get());
            ASSERT_NE(snow, nullptr);
            ASSERT_TRUE(snow->getSnow()->isGpu()) << "a stage that does not move in 3D snows on the GPU";
            renderer = snow->getSnow();
        }
        ASSERT_NE(renderer, nullptr);
        EXPECT_GT(renderer->getDrawCounter(), 0u);
        EXPECT_GT(renderer->mIntensity, 0.0f);
        const std::vector<uint8_t> frame = readFrame();
        EXPECT_GT(covered(frame, 0, kSize), blades / 2) << "the blades still show";
        // The same frame drawn again without the weather: what differs is the weather's alone
        // (the blades sway with time, so an earlier frame is no reference).
        const_cast<iWeatherRenderer*>(renderer)->mbActive = 0;
        Vx::sTask::get()->draw();
        mRenderer->render();
        const std::vector<uint8_t> without = readFrame();
        const_cast<iWeatherRenderer*>(renderer)->mbActive = 1;
        EXPECT_GT(changed(without, frame, 0, kSize), 5) << "streaks or flakes";
        stage->kill();
        frames(1);
    }
}

}  // namespace
}  // namespace yoha::test
