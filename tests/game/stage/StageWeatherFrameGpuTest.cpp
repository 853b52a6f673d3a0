// A stage with a grass file through the frame loop on Mesa offscreen: the stage reads its
// field, the calendar's weather makes the rain or the snow renderer, and the scheduler updates
// and draws them with the renderer's frame read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/sAudio.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "game/stage/SceneEnvSupport.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sShader.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "grass/cGrassWriter.h"
#include "render/sShader.h"
#include "stage/cBgGrass.h"
#include "stage/cBgWeather.h"
#include "stage/tWRRain.h"
#include "stage/tWRSnow.h"
#include "system/sConfig.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

constexpr int kSize = 64;
constexpr uint32_t kClear = 0xFF0000FFu;

class StageWeatherFrameGpu : public SceneEnvFixture {
protected:
    void SetUp() override {
        Zarnik::INITIALIZE_PARAM_T param;
        param.width = kSize;
        param.height = kSize;
        param.title = "stage weather test";
        ASSERT_TRUE(Zarnik::initialize(param))
            << "no OpenGL 4.5 core context (Mesa, SDL_VIDEODRIVER=offscreen)";
        mbDevice = true;
        // The graphics managers come first: the scene fixture's renderer sizes its targets by them.
        if (!Vx::sConfig::get()) mConfig = std::make_unique<Vx::sConfig>();
        mGraphics = std::make_unique<Vx::sGraphics>(kSize, kSize);
        mCameras = std::make_unique<Vx::sCamera>(kSize, kSize);
        mTexture = std::make_unique<Vx::sTexture>();
        mRegistry = std::make_unique<Vx::sShader>();
        mRegistry->reset();
        SceneEnvFixture::SetUp();
        // The scene's post filters need the full shader pack; this test looks at the scene itself.
        for (Vx::iFilter* filter : filters()) mRenderer->removeFilter(filter);
        mRenderer->removeFilter(mCinesco.get());
        mRenderer->removeFilter(mGodRay.get());
        mRenderer->mClearColor = kClear;
        mGame = std::make_unique<::sShader>();
        mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mGame->setupScene(scene); });
        if (!Vx::sTask::get()) mTasks = std::make_unique<Vx::sTask>(1);
        cBgGrass::createShaders();
        tWRSnow::setupShared();

        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(200.0f, 180.0f, -250.0f);
        mCamera->mTarget = Vec3(200.0f, 0.0f, 200.0f);
        mCamera->updateMatrices();
        // A camera standing still: the weather's centre follows the eye's move since last frame.
        mCamera->mPrevPosition = mCamera->mPosition;

        // A field of 4 x 4 cells of 100 units, 16 blades each, in the stage's folder.
        const std::vector<uint8_t> grass = tools::writeGrass(tools::makeGrassField(4, 4, 16));
        resident(std::string(kFolder) + "/Grass00.grs", std::string(grass.begin(), grass.end()));
        mDate->mFrameAdvance = 1e-6;
    }
    void TearDown() override {
        if (Vx::sTask* tasks = Vx::sTask::get()) {
            tasks->killAll();
            tasks->updateFrame();
        }
        mTasks.reset();
        mCamera.reset();
        tWRSnow::releaseShared();
        cBgGrass::releaseShaders();
        if (mbDevice) {
            SceneEnvFixture::TearDown();
            mGame.reset();
            mRegistry.reset();
            mTexture.reset();
            mCameras.reset();
            mGraphics.reset();
            mConfig.reset();
            Zarnik::shutdown();
        }
    }

    // The stage "Field" under the calendar's weather, started by the scheduler.
    tBg* startStage(uint8_t weather) {
        setWeather(weather);
        tools::StageDefineDesc desc;
        desc.mMain = {{"TaskClass", "Dungeon"}};
        tBg* stage = loaded(makeStage(desc)).release();
        EXPECT_TRUE(Vx::sTask::get()->add(stage, tBg::kTaskList));
        return stage;
    }
    void frames(int count) {
        Vx::sTask& tasks = *Vx::sTask::get();
        for (int i = 0; i < count; ++i) {
            // As the main loop does: the engine forgets ended channels before the tasks run.
            if (Vx::sAudio* audio = Vx::sAudio::get()) audio->update();
            tasks.updateFrame();
            tasks.draw();
            mRenderer->render();
        }
    }
    std::vector<uint8_t> readFrame() const {
        auto rgba8 = Zarnik::createRenderTarget(kSize, kSize, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), kSize, kSize, *mRenderer->getSceneTarget(), 4);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(rgba8->readPixels(bytes));
        return bytes;
    }
    // Pixels of rows [y0, y1) where two frames differ by more than a rounding step.
    static int changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
                for (int c = 0; c < 3; ++c) {
                    if (std::abs(int{a[at + c]} - int{b[at + c]}) > 3) {
                        ++count;
                        break;
                    }
                }
            }
        }
        return count;
    }
    static int covered(const std::vector<uint8_t>& bytes, int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const uint8_t* p = &bytes[(static_cast<size_t>(y) * kSize + x) * 4];
                if (!(p[0] < 8 && p[1] < 8 && p[2] > 247)) ++count;
            }
        }
        return count;
    }

    bool mbDevice = false;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sTexture> mTexture;
    std::unique_ptr<Vx::sShader> mRegistry;
    std::unique_ptr<::sShader> mGame;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::tCamera> mCamera;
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
