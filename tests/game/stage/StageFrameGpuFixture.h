#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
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
#include "render/sShader.h"
#include "system/sConfig.h"
#include "system/sTask.h"

namespace yoha::test {

// A stage scene on Mesa offscreen, run as the main loop runs it: the scheduler updates and
// draws, the renderer renders its frame, which tests read back. The scene's post filters are
// left out (they need the full shader pack); the clear colour is pure blue.
class StageFrameGpuFixture : public SceneEnvFixture {
protected:
    static constexpr int kSize = 64;
    static constexpr uint32_t kClear = 0xFF0000FFu;

    void SetUp() override {
        Zarnik::INITIALIZE_PARAM_T param;
        param.width = kSize;
        param.height = kSize;
        param.title = "stage frame test";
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
        for (Vx::iFilter* filter : filters()) mRenderer->removeFilter(filter);
        mRenderer->removeFilter(mCinesco.get());
        mRenderer->removeFilter(mGodRay.get());
        mRenderer->mClearColor = kClear;
        mGame = std::make_unique<::sShader>();
        mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mGame->setupScene(scene); });
        if (!Vx::sTask::get()) mTasks = std::make_unique<Vx::sTask>(1);

        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vx::Vec3(200.0f, 180.0f, -250.0f);
        mCamera->mTarget = Vx::Vec3(200.0f, 0.0f, 200.0f);
        mCamera->updateMatrices();
        // A camera standing still: what follows the eye's move since last frame stays put.
        mCamera->mPrevPosition = mCamera->mPosition;
    }
    // Kills what the scheduler still runs and lets it delete them (before the shared programs
    // and the device go).
    void stopTasks() {
        if (Vx::sTask* tasks = Vx::sTask::get()) {
            tasks->killAll();
            // Sound channels are tasks too: the engine lets the killed ones go before the
            // scheduler deletes them.
            if (Vx::sAudio* audio = Vx::sAudio::get()) audio->update();
            tasks->updateFrame();
        }
    }
    void TearDown() override {
        stopTasks();
        mTasks.reset();
        mCamera.reset();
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

    // The stage "Field" of the definition, loaded and handed to the scheduler, which starts it.
    tBg* startStage(tools::StageDefineDesc desc = {}) {
        if (desc.mMain.empty()) desc.mMain = {{"TaskClass", "Dungeon"}};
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
            afterUpdate();
            tasks.draw();
            mRenderer->render();
        }
    }
    // What the main loop runs between the scheduler's update and the draw.
    virtual void afterUpdate() {}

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
    // Pixels of rows [y0, y1) that are not the clear colour.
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

}  // namespace yoha::test
