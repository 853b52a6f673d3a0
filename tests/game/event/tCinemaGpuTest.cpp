// A cut-scene's model on Mesa offscreen: the model comes out of the cut-scene's archive and is
// made on the file system's finalize thread, then the task draws it from the renderer's lists
// on the main thread, where its GPU objects are made; the frame is read back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "cinema/CinemaFileWriter.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderTarget.h"
#include "event/cCinemaDatabase.h"
#include "event/sCinema.h"
#include "event/tCinema.h"
#include "file/cFileReadCb.h"
#include "game/hud/HudTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "model/cModel.h"
#include "support/ModelFixtures.h"
#include "support/OffscreenDevice.h"
#include "system/Hash.h"
#include "system/sConfig.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

constexpr const char* kModelPath = "Model/Cinema/Op/Panel.zkmdl";

// The graphics managers with the engine's fixed model shaders, whose scene constants are an
// identity view-projection: a model at the identity is placed in clip space. The scheduler
// and the file system (one loader thread and the finalize thread) come from the HUD fixture.
class CinemaModelGpu : public GameHudFixture {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        ASSERT_TRUE(yoha::test::openOffscreenDevice(kSize, "cut-scene model test"));
        mbDevice = true;
        GameHudFixture::SetUp();
        Vx::registerEngineReadCallbacks(*mFile);
        if (!Vx::sConfig::get()) mConfig = std::make_unique<Vx::sConfig>();
        mGraphics = std::make_unique<Vx::sGraphics>(kSize, kSize);
        mCameras = std::make_unique<Vx::sCamera>(kSize, kSize);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mTexture = std::make_unique<Vx::sTexture>();
        mShadow = std::make_unique<Vx::sShadow>();
        mLights = std::make_unique<Vx::sLight>();
        mFogs = std::make_unique<Vx::sFog>();
        mShaders = std::make_unique<Vx::sShader>();
        mShaders->reset();
        Vx::cModel::setupFixedShaders();
        mRenderer = std::make_unique<Vx::sRenderer>();
        mRenderer->mClearColor = 0xFF000000u;
        mScene = Zarnik::createConstantBuffer(64);
        mShaders->setSceneBinder([this](const Vx::sShader::SCENE_T&) {
            auto* rows = static_cast<float*>(mScene->mapVsPs(0));
            std::memcpy(rows, &Vx::Matrix::identity, sizeof(Vx::Matrix));
            mScene->unmap();
        });
    }
    void TearDown() override {
        if (!mbDevice) return;
        mCinema.reset();
        GameHudFixture::TearDown();
        Vx::cModel::clearFixedShaders();
        mRenderer.reset();
        mShaders.reset();
        mScene.reset();
        mFogs.reset();
        mLights.reset();
        mShadow.reset();
        mTexture.reset();
        mCamera.reset();
        mCameras.reset();
        mGraphics.reset();
        mConfig.reset();
        Zarnik::shutdown();
    }

    // The scheduler's frame and draw, then the renderer's frame, read back through an RGBA8
    // copy: the row through the middle of the picture.
    std::vector<uint8_t> frameRow() {
        mTasks->updateFrame();
        mTasks->draw();
        mRenderer->render();
        auto rgba8 = Zarnik::createRenderTarget(kSize, kSize, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), kSize, kSize, *mRenderer->getSceneTarget(), 4);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(rgba8->readPixels(bytes));
        const size_t row = static_cast<size_t>(kSize / 2) * kSize * 4;
        return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(row),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(row + kSize * 4));
    }
    static bool isRed(const std::vector<uint8_t>& row, int x) {
        const uint8_t* p = &row[static_cast<size_t>(x) * 4];
        return p[0] > 200 && p[1] < 30 && p[2] < 30;
    }
    static bool isBlack(const std::vector<uint8_t>& row, int x) {
        const uint8_t* p = &row[static_cast<size_t>(x) * 4];
        return p[0] < 30 && p[1] < 30 && p[2] < 30;
    }

    bool mbDevice = false;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<Vx::sTexture> mTexture;
    std::unique_ptr<Vx::sShadow> mShadow;
    std::unique_ptr<Vx::sLight> mLights;
    std::unique_ptr<Vx::sFog> mFogs;
    std::unique_ptr<Vx::sShader> mShaders;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::shared_ptr<Zarnik::CConstantBuffer> mScene;
    std::unique_ptr<sCinema> mCinema;
};

// A red panel over the middle half of clip-space x: the cut-scene's archive holds it, its
// definition lists it. Loaded through sCinema, it is made on the finalize thread; played, it is
// drawn where the task's position puts it, and not at all while hidden.
TEST_F(CinemaModelGpu, AModelMadeOnTheFinalizeThreadIsDrawnOnTheMainThread) {
    ASSERT_TRUE(Zarnik::isMainThread());
    const uint8_t white[4] = {255, 255, 255, 255};
    tools::MDL_DESC_T panel = meshModel({rectangle("Panel", -0.5f, 0.5f, 0.5f, -0.5f, white, true)});
    panel.materials[0].color = {1, 0, 0, 1};
    tools::cArchiveWriter writer;
    writer.add(kModelPath, tools::writeModel(panel));
    const std::vector<uint8_t> archive = writer.build();
    writeData("Cinema_Op.arc", std::string(archive.begin(), archive.end()));
    writeData("Param/Cinema/Op/Define.json",
              tools::writeCinemaDefine({{{{"mBgDir", "Home"}}}, {kModelPath}, {}}));

    mCinema = std::make_unique<sCinema>();
    mCinema->addDatabase(std::make_unique<cCinemaDatabase>("Op"));
    ASSERT_TRUE(mCinema->load({Vx::hashString("Op"), 1}));
    mFile->waitIdle();
    tCinema* prepared = mCinema->getPrepared();
    ASSERT_NE(prepared, nullptr);
    ASSERT_EQ(prepared->mModels.size(), 1u) << "the model came with the archive";
    mCinema->play();
    tCinema* task = mCinema->getRunning();
    ASSERT_EQ(task, prepared);
    tCinema::CINEMA_MODEL_T& model = task->mModels[0];

    std::vector<uint8_t> row = frameRow();
    EXPECT_TRUE(isBlack(row, kSize / 2)) << "a model is hidden until the script shows it";

    model.mbVisible = 1;
    row = frameRow();
    EXPECT_TRUE(isRed(row, kSize / 2)) << "drawn in the middle";
    EXPECT_TRUE(isBlack(row, 4)) << "the left quarter is clear";
    EXPECT_TRUE(isBlack(row, kSize - 5)) << "and the right quarter";

    // Moved half a clip-space width to the right: the panel covers the right half.
    model.mPosition.setValue(Vx::Vec3{0.5f, 0.0f, 0.0f});
    row = frameRow();
    EXPECT_TRUE(isBlack(row, kSize / 4)) << "no longer left of the middle";
    EXPECT_TRUE(isRed(row, kSize * 3 / 4)) << "but right of it";

    model.mbVisible = 0;
    row = frameRow();
    EXPECT_TRUE(isBlack(row, kSize * 3 / 4)) << "hidden again";

    mCinema->requestEnd();
    mCinema->stopRunning();
    mTasks->updateFrame();
    EXPECT_FALSE(mCinema->isPlaying());
}

}  // namespace
}  // namespace yoha::test
