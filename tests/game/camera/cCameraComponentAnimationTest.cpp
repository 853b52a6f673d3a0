/*
 * Steps the animation component of a game camera by hand and checks the player's time and flags,
 * the view it yields and the release of a forced view. SetUp() puts an animation into the file
 * manager, component() builds the camera with the component forced, and play() hands the shot to
 * the component's player. Tests that need a moving shot call loadCameraModel() before component(),
 * because time stands still without the model. With a frame delta of 1, one update() moves the
 * shot by one timer frame unless the game clock scales it.
 */
#include "camera/cCameraComponentAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "camera/tGameCamera.h"
#include "flow/iGame.h"
#include "framework/file/FileTestSupport.h"
#include "graphics/sCamera.h"
#include "support/ModelFixtures.h"
#include "system/Hash.h"

namespace {

using namespace yoha::tools;
using Vx::Vec3;
using Anim = Vx::cCameraAnimation;

// The game camera with its stage-less components (the animation component first) over a file
// manager holding two camera animations: 10 frames at 30 a second, that is 20 timer frames.
class CameraAnimationComponent : public yoha::test::FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        ANM_DESC_T a;
        a.frameRate = 30.0f;
        a.frameCount = 10;
        // Each track carries a single value, so the expected view does not depend on the time at
        // which a test looks at it.
        a.tracks.push_back(yoha::test::track("camera:position", 3, {1, 2, 3}, 0));
        a.tracks.push_back(yoha::test::track("camera:target", 3, {4, 5, 6}, 0));
        // An up vector along x is far from an upright one, so it can be told from the vector the
        // camera derives itself.
        a.tracks.push_back(yoha::test::track("camera:up", 3, {1, 0, 0}, 0));
        a.tracks.push_back(yoha::test::track("camera:fov", 1, {0.5f}, 0));
        const std::vector<uint8_t> bytes = writeAnimation(a);
        writeData("Cam/Shot.zkanm", std::string(bytes.begin(), bytes.end()));
        ASSERT_NE(mFile->read("Cam/Shot.zkanm", sync()), -1);
    }
    void TearDown() override {
        // Done by hand because the member would otherwise outlive FileFixture::TearDown().
        mpCamera.reset();
        FileFixture::TearDown();
    }
    void loadCameraModel() {
        MDL_DESC_T d;
        d.camera = true;
        const std::vector<uint8_t> bytes = writeModel(d);
        writeData(cCameraComponentAnimation::kCameraModelPath, std::string(bytes.begin(), bytes.end()));
        ASSERT_NE(mFile->read(cCameraComponentAnimation::kCameraModelPath, sync()), -1);
        // The model has to be finished before component() builds the camera that looks for it.
        mFile->waitIdle();
    }
    // The camera and its animation component, the component forced and given the whole weight.
    cCameraComponentAnimation& component() {
        mpCamera = std::make_unique<tGameCamera>();
        mpCamera->setFrameDelta(1.0f);
        // The components must exist before one can be forced by name, and the reset follows the
        // forcing so that the weight is already 1 when a test begins.
        mpCamera->setupComponents();
        mpCamera->forceComponent("Animation");
        mpCamera->reset();
        auto* animation = dynamic_cast<cCameraComponentAnimation*>(mpCamera->getComponents().front().get());
        EXPECT_NE(animation, nullptr);
        return *animation;
    }
    // Starts the shot on the component's player, looping or once.
    void play(cCameraComponentAnimation& c, bool loop) {
        Vx::cCamAnmDataGroup* group = c.mAnimation.createDataGroup();
        ASSERT_TRUE(group->addData(1, "Cam/Shot.zkanm"));
        // The id goes on the component's own list, from which clearData() deletes the group later.
        c.mDataGroups.push_back(static_cast<int32_t>(group->getId()));
        c.mAnimation.play(group->findData(1), 0.0f);
        if (loop) c.mAnimation.mPlayFlags |= Anim::PLAY_LOOP;
    }

    Vx::sCamera mCameras{1280, 720};
    std::unique_ptr<tGameCamera> mpCamera;
};

TEST_F(CameraAnimationComponent, ALoopWrapsByTheLengthAndFlagsThatFrameOnly) {
    loadCameraModel();
    cCameraComponentAnimation& c = component();
    // Without the model or the weight the checks on time below would fail for a reason that has
    // nothing to do with looping.
    ASSERT_NE(c.mAnimation.getCameraModel(), nullptr);
    ASSERT_EQ(c.mWeight, 1.0f);
    play(c, true);
    EXPECT_FLOAT_EQ(c.getLength(), 20.0f);
    // Nineteen steps stay below the length of 20. The next one reaches it exactly, and 20 - 20 = 0
    // is already the wrapped time.
    for (int frame = 1; frame <= 19; ++frame) c.update();
    EXPECT_FLOAT_EQ(c.mAnimation.mTime, 19.0f);
    EXPECT_EQ(c.mAnimation.mPlayFlags & Anim::PLAY_WRAPPED, 0);
    c.update();
    EXPECT_FLOAT_EQ(c.mAnimation.mTime, 0.0f);
    EXPECT_NE(c.mAnimation.mPlayFlags & Anim::PLAY_WRAPPED, 0);
    c.update();
    EXPECT_FLOAT_EQ(c.mAnimation.mTime, 1.0f);
    EXPECT_EQ(c.mAnimation.mPlayFlags & Anim::PLAY_WRAPPED, 0) << "for that frame only";

    // The node's pose is the view, and its up vector the camera's until the component goes.
    EXPECT_EQ(c.mEye, Vec3(1, 2, 3));
    EXPECT_EQ(c.mLookAt, Vec3(4, 5, 6));
    // The track holds radians and the component degrees: 0.5 * 57.295776 is about 28.65.
    EXPECT_NEAR(c.mFov, 0.5f * 57.295776f, 1e-3f);
    EXPECT_EQ(mpCamera->getUp(), Vec3(1, 0, 0));
    std::string line;
    c.describe(line);
    EXPECT_NE(line.find(" Animation 1.0/20.0"), std::string::npos) << line;

    // Any animation component that goes lets the camera derive its up vector again.
    { cCameraComponentAnimation other(mpCamera.get(), "Other"); }
    // The other component was destroyed at its closing brace, so the shot's (1, 0, 0) has already
    // given way to the derived vector.
    EXPECT_EQ(mpCamera->getUp(), Vx::calcCameraUp(mpCamera->getDirection(), mpCamera->mTwist));
}

TEST_F(CameraAnimationComponent, AShotPlayedOnceStopsAtItsLengthAndHandsTheViewBack) {
    loadCameraModel();
    cCameraComponentAnimation& c = component();
    play(c, false);
    c.mbReturnWhenDone = 1;
    for (int frame = 1; frame <= 19; ++frame) c.update();
    EXPECT_EQ(mpCamera->getSelector()->getForcedName(), Vx::hashString("Animation")) << "still playing";
    // The first of these two calls reaches 20 and the second must stay there; a looping shot would
    // now stand at 1.
    c.update();
    c.update();
    EXPECT_FLOAT_EQ(c.mAnimation.mTime, 20.0f);
    EXPECT_NE(c.mAnimation.mPlayFlags & Anim::PLAY_STOPPED, 0);
    // A forced name of 0 means that no component is forced any more.
    EXPECT_EQ(mpCamera->getSelector()->getForcedName(), 0u);
    EXPECT_EQ(c.mbReturnWhenDone, 0);

    // Clearing deletes the registered groups (the playing one stops) and sets 300 blend frames.
    c.mBlendFrames = 120;
    // Read before the clearing, which empties the list.
    const uint32_t id = static_cast<uint32_t>(c.mDataGroups.front());
    c.clearData();
    EXPECT_EQ(c.mBlendFrames, 300);
    EXPECT_TRUE(c.mDataGroups.empty());
    EXPECT_EQ(c.mAnimation.findDataGroup(id), nullptr);
    EXPECT_EQ(c.mAnimation.getData(), nullptr);
    std::string line;
    c.describe(line);
    EXPECT_EQ(line.find("Animation 20"), std::string::npos) << "no data, no time";
}

TEST_F(CameraAnimationComponent, TheGameClockScalesTheStep) {
    loadCameraModel();
    cCameraComponentAnimation& c = component();
    play(c, true);
    // The other tests run without a game, and there the step is the full frame delta.
    iGame game;
    struct Case {
        const char* what;
        uint8_t focusMode;
        float stopTime;
        float step;
    };
    // A stop time of -1 means that no time stop runs. From 0 up to 30 the shot stands still, then
    // it creeps on at a tenth of its speed.
    const Case cases[] = {
        {"running", 0, -1.0f, 1.0f},
        {"hit stop", 3, -1.0f, 0.0f},
        {"time stop, first frame", 0, 0.0f, 0.0f},
        {"time stop, frame 29", 0, 29.0f, 0.0f},
        {"time stop from frame 30", 0, 30.0f, 0.1f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        game.mTime.mFocusMode = k.focusMode;
        game.mTime.mStopTime = k.stopTime;
        EXPECT_FLOAT_EQ(game.mTime.getTimeFactor(nullptr), k.step);
        // All rows add up to 1.1 frames, far below the length of 20, so no wrap can spoil the
        // difference.
        const float before = c.mAnimation.mTime;
        c.update();
        EXPECT_NEAR(c.mAnimation.mTime - before, k.step, 1e-6f);
    }
}

TEST_F(CameraAnimationComponent, WithoutACameraModelTimeStandsAndTheViewStays) {
    cCameraComponentAnimation& c = component();
    EXPECT_EQ(c.mAnimation.getCameraModel(), nullptr);
    play(c, false);
    const Vec3 eye = c.mEye;
    // Only what is logged from here on counts, so the message must come from the updates.
    mark();
    for (int frame = 0; frame < 5; ++frame) c.update();
    EXPECT_EQ(c.mAnimation.mTime, 0.0f);
    EXPECT_EQ(c.mEye, eye);
    EXPECT_NE(logSinceMark().find("No camera model"), std::string::npos) << "still applied";
    // A reset stops it.
    c.mbReturnWhenDone = 1;
    c.reset();
    EXPECT_EQ(c.mAnimation.getData(), nullptr);
    EXPECT_EQ(c.mbReturnWhenDone, 0);
}

}  // namespace
