// The common resources' set-up runs as after-load jobs on the finalize thread while the main
// thread goes on with its frames: whatever the set-up writes that a frame reads (system
// textures, the model shaders' fixed set, the achievement tables, the applied system save, the
// HUD groups) must be published safely.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "character/sCharacter.h"
#include "event/sCinema.h"
#include "file/GameReadCallbacks.h"
#include "file/iFileReadCb.h"
#include "file/sResource.h"
#include "flow/sRootProcess.h"
#include "framework/system/AchieveTestSupport.h"
#include "game/state/GameSaveTestSupport.h"
#include "graphics/sTexture.h"
#include "hud/sHud.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "state/sSystem.h"
#include "system/Hash.h"
#include "system/sAchieve.h"
#include "system/sTask.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

// Holds a loader on a ".gate" file until opened, so that the set-up waits for it.
class GateCb : public Vx::iFileReadCb {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("gate");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override {
        std::unique_lock<std::mutex> lock(mMutex);
        mOpened.wait(lock, [this] { return mbOpen; });
        entry.releaseBuffer();
    }
    void open() {
        std::lock_guard<std::mutex> lock(mMutex);
        mbOpen = true;
        mOpened.notify_all();
    }

private:
    mutable std::mutex mMutex;
    mutable std::condition_variable mOpened;
    bool mbOpen = false;
};

class CommonResourceSetupThreadsTest : public GameSaveFixture {
protected:
    void SetUp() override {
        GameSaveFixture::SetUp();
        registerGameReadCallbacks(*mFile);
        mGate = new GateCb;
        mFile->addReadCallback(mGate);
        writeData("Hold.gate", "x");
        resident(Vx::sAchieve::kStatPath, standardStats());
        resident(Vx::sAchieve::kDataPath, standardDatas());
        mTasks = std::make_unique<Vx::sTask>(1);
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mTextures = std::make_unique<Vx::sTexture>();
        mAudio = std::make_unique<::sAudio>();
        mEffect = std::make_unique<::sEffect>();
        mGameHud = std::make_unique<::sHud>();
        mCharacter = std::make_unique<sCharacter>();
        mBg = std::make_unique<sBg>();
        makeSpec();
        mCinema = std::make_unique<sCinema>();
        mAchieve = std::make_unique<Vx::sAchieve>();
        mSystem = std::make_unique<sSystem>();
        mRoot = std::make_unique<sRootProcess>();
        // Each step takes a little while, so that frames run between them.
        sResource::setStepHook(
            [](const char*) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    }
    void TearDown() override {
        mGate->open();
        sResource::setStepHook({});
        mRoot.reset();
        mSystem.reset();
        mAchieve.reset();
        mCinema.reset();
        mSpec.reset();
        mBg.reset();
        mCharacter.reset();
        mGameHud.reset();
        mEffect.reset();
        mAudio.reset();
        mTextures.reset();
        mFrameworkHud.reset();
        mTasks.reset();
        GameSaveFixture::TearDown();
    }

    // What a frame of the main thread does with what the set-up writes.
    void frame(int n) {
        mTasks->updateFrame();
        mFrameworkHud->update();
        for (uint32_t i = 0; i < Vx::sTexture::kSystemTextureCount; ++i) mTextures->getSystemTexture(i);
        for (uint32_t i = 0; i < Vx::cModel::kFixedShaderCount; ++i) Vx::cModel::getFixedShader(i);
        mAchieve->setStatInt(Vx::hashString("Stat_Up"), n);
        {
            // An entry is used under the manager's lock: a load of the tables replaces them.
            Vx::cScopedLock lock(*mAchieve);
            if (Vx::iAchieveData* data = mAchieve->findData(Vx::hashString("Ach_Ten"))) data->isUnlocked();
        }
        // The system save captures the achievements and the seen demos.
        if (n % 16 == 0) mSave->saveSystemData(false, 0.0f);
    }

    GateCb* mGate = nullptr;  // owned by the file manager
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sTexture> mTextures;
    std::unique_ptr<::sAudio> mAudio;
    std::unique_ptr<::sEffect> mEffect;
    std::unique_ptr<::sHud> mGameHud;
    std::unique_ptr<sCharacter> mCharacter;
    std::unique_ptr<sBg> mBg;
    std::unique_ptr<sCinema> mCinema;
    std::unique_ptr<Vx::sAchieve> mAchieve;
    std::unique_ptr<sSystem> mSystem;
    std::unique_ptr<sRootProcess> mRoot;
};

TEST_F(CommonResourceSetupThreadsTest, FramesRunWhileTheSetUpRuns) {
    ASSERT_GE(mFile->read(Vx::cPath("Hold.gate")), 0);
    mRoot->create();
    ASSERT_NE(sResource::get(), nullptr);
    EXPECT_FALSE(sResource::isLoaded());

    int n = 0;
    for (; n < 8; ++n) frame(n);
    mGate->open();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!sResource::isLoaded() && std::chrono::steady_clock::now() < deadline) frame(n++);
    ASSERT_TRUE(sResource::isLoaded());
    for (int i = 0; i < 4; ++i) frame(n++);
    mFile->waitIdle();
    drain();
    EXPECT_NE(mAchieve->findData(Vx::hashString("Ach_Ten")), nullptr);
    EXPECT_GT(n, 12);
}

}  // namespace
}  // namespace yoha::test
