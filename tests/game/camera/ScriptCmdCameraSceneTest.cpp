// A cut-scene-style script run through the task scheduler's frames: it makes a second camera
// with a target of its own, shakes it and moves its eye through three keys, plays a camera
// animation on the game camera, runs the game camera along a three-key path and hands the view
// back to the game camera's own component with a view hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CameraScriptSupport.h"
#include "camera/cCameraComponentAnimation.h"
#include "camera/cCameraComponentFix.h"
#include "camera/tGameCamera.h"
#include "device/RenderTarget.h"
#include "file/cFileContents.h"
#include "file/sFile.h"
#include "framework/graphics/RendererGpuFixture.h"
#include "support/ModelFixtures.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

constexpr const char* kScene = R"(.script 1 8 64
    10.1 $1, $0.0, $0.0, $360.0, $360.0, $32, $16
    10.13 $1, $40, $2.0, $2.0, $2.0
    12.1 $1, $10, $0, $0.0, $0.0, $0.0, $0.0, $100.0, $0.0, $0.0
    10.18 $1
    12.3 $1, $10, $0, $0.0, $100.0, $100.0, $0.0
    10.18 $1
    12.3 $1, $10, $0, $0.0, $100.0, $100.0, $100.0
    10.18 $1
    14.9 "Animation"
    14.8
    14.7 "Animation"
    14.12 r6
    4.1 r10, r6
    11.4 r10
    4.1 r11, r6
    11.8 r11, #1, "Cam/Shot.zkanm"
    11.0 r10, r11, #1, #0.0
    11.3 r10
    13.0 $0
    13.1 $0, $0, $0, $0.0, $0.0, $-300.0, $0.0, $0.0, $0.0, $0.0, $40.0
    13.1 $0, $0, $10, $200.0, $0.0, $-300.0, $0.0, $0.0, $0.0, $0.0, $40.0
    13.1 $0, $0, $20, $200.0, $200.0, $-300.0, $0.0, $0.0, $0.0, $0.0, $40.0
    13.2 #0, #0.0, $0
    10.12 $3, $0
    13.9 $0
    1.0 n16=1
    14.9 "Fix"
    14.0 $10
    10.12 $4, $0
    0.3
)";

// What the test reads after each frame.
struct FRAME_T {
    Vec3 mEye;        // the second camera's
    Vec3 mGameEye;
    float mPathTime;  // the time the path pose was taken at
    uint8_t mMode;
    bool mAnimating;
    uint16_t mHold;
};

class CameraSceneGpu : public RendererGpuFixture {
protected:
    void SetUp() override {
        RendererGpuFixture::SetUp();
        tScriptCmd::registerCommands();
        Vx::setDataRoot("dataWin");
        std::filesystem::create_directories(mWorkDir / "dataWin");
        mFile = std::make_unique<Vx::sFile>(2);
        tools::ANM_DESC_T a;
        a.frameRate = 30.0f;
        a.frameCount = 10;
        a.tracks.push_back(track("camera:position", 3, {1, 2, 3}, 0));
        a.tracks.push_back(track("camera:target", 3, {4, 5, 6}, 0));
        a.tracks.push_back(track("camera:up", 3, {0, 1, 0}, 0));
        a.tracks.push_back(track("camera:fov", 1, {0.5f}, 0));
        load("Cam/Shot.zkanm", tools::writeAnimation(a));
        tools::MDL_DESC_T d;
        d.camera = true;
        load(cCameraComponentAnimation::kCameraModelPath, tools::writeModel(d));
        mFile->waitIdle();
        mTasks = std::make_unique<Vx::sTask>(1);
    }
    void TearDown() override {
        mTasks.reset();
        mFile.reset();
        RendererGpuFixture::TearDown();
    }
    void load(const std::string& path, const std::vector<uint8_t>& bytes) {
        mWorkDir.write("dataWin/" + path, std::string(bytes.begin(), bytes.end()));
        Vx::sFile::READ_PARAM_T sync;
        sync.mSync = 1;
        ASSERT_NE(mFile->read(path, sync), -1);
    }
    // The game camera of list 11 with a fixed view (selected) and an animation component.
    tGameCamera* makeGameCamera() {
        auto* camera = new tGameCamera();
        auto fix = std::make_unique<cCameraComponentFix>(camera, "Fix");
        fix->mData.mPosition = Vec3(0, 100, -500);
        fix->mData.mLookat = Vec3(0, 100, 0);
        fix->mData.mFov = 40.0f;
        fix->mData.mPanRate = 0.0f;
        camera->addComponent(std::move(fix));
        camera->addComponent(std::make_unique<cCameraComponentAnimation>(camera, "Animation"));
        camera->setSelector(std::make_unique<cCameraComponentSelectorFix>());
        camera->reset();
        EXPECT_TRUE(mTasks->add(camera, tGameCamera::kTaskList));
        return camera;
    }

    std::unique_ptr<Vx::sFile> mFile;
    std::unique_ptr<Vx::sTask> mTasks;
};

TEST_F(CameraSceneGpu, ASecondCameraAPathAndAnAnimationHandBackToTheGameCamera) {
    tGameCamera* game = makeGameCamera();
    const auto assembled = tools::assembleVxs(kScene);
    ASSERT_TRUE(assembled.ok()) << assembled.errorText();
    uint64_t slot = 1;
    ASSERT_TRUE(mTasks->add(new tScriptCmd(assembled.mImage, "scene.vxs", &slot), 0));
    auto* animation = dynamic_cast<cCameraComponentAnimation*>(game->findComponent("Animation"));
    ASSERT_NE(animation, nullptr);

    std::vector<FRAME_T> frames;
    Vx::tCamera* second = nullptr;
    for (int i = 0; i < 200 && slot != 0; ++i) {
        mTasks->updateFrame();
        if (!second) {
            second = mCameras->findById(1);
            if (!second) continue;
            ASSERT_NE(second->getTarget(), nullptr);
            EXPECT_EQ(second->getTarget()->getRenderTargetData()->getWidth(), 32);
            EXPECT_EQ(second->getTarget()->getRenderTargetData()->getHeight(), 16);
            EXPECT_TRUE(second->isShaking());
        }
        frames.push_back({second->mPosition, game->mPosition, game->mPrevTime, game->getMoveMode(),
                          animation->mAnimation.getData() != nullptr && (animation->mAnimation.mPlayFlags & 1) == 0,
                          game->getCutBlend().mFrames});
    }
    ASSERT_EQ(slot, 0u) << "the script ended";
    ASSERT_NE(second, nullptr);

    // The second camera's eye reaches its three keys in order.
    size_t at = 0;
    for (const Vec3& key : {Vec3(100, 0, 0), Vec3(100, 100, 0), Vec3(100, 100, 100)}) {
        while (at < frames.size() && !(frames[at].mEye == key)) ++at;
        ASSERT_LT(at, frames.size()) << key.x << " " << key.y << " " << key.z;
    }
    // The animation played for its 20 frames.
    size_t animating = 0;
    for (const FRAME_T& f : frames) animating += f.mAnimating ? 1 : 0;
    EXPECT_GE(animating, 19u);
    // On the path, the game camera's eye passes the keys at their times.
    const Vec3 keys[3] = {Vec3(0, 0, -300), Vec3(200, 0, -300), Vec3(200, 200, -300)};
    int seen = 0;
    for (const FRAME_T& f : frames) {
        if (f.mMode != Vx::tMoveCamera::MODE_PATH) continue;
        for (int k = 1; k < 3; ++k) {
            if (f.mPathTime != 10.0f * static_cast<float>(k)) continue;
            EXPECT_NEAR(f.mGameEye.x, keys[k].x, 1e-3f) << k;
            EXPECT_NEAR(f.mGameEye.y, keys[k].y, 1e-3f) << k;
            EXPECT_NEAR(f.mGameEye.z, keys[k].z, 1e-3f) << k;
            seen |= 1 << k;
        }
    }
    EXPECT_EQ(seen, 6) << "both later key times were read";

    // Back in the component mode the hold starts at the path's end and ends at the game
    // camera's own view.
    size_t hold = 0;
    while (hold < frames.size() && frames[hold].mHold == 0) ++hold;
    ASSERT_LT(hold, frames.size());
    EXPECT_EQ(frames[hold].mMode, tGameCamera::MODE_COMPONENT);
    EXPECT_NEAR(frames[hold].mGameEye.x, 200.0f, 1e-3f);
    EXPECT_NEAR(frames[hold].mGameEye.y, 200.0f, 1e-3f);
    for (int i = 0; i < 10; ++i) mTasks->updateFrame();
    EXPECT_EQ(game->mPosition, Vec3(0, 100, -500));
    EXPECT_EQ(game->mTarget, Vec3(0, 100, 0));
    EXPECT_FLOAT_EQ(game->mFov, 40.0f);
}

}  // namespace
}  // namespace yoha::test
