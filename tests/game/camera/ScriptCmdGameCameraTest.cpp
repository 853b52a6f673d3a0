// Command groups 11 (camera animation) and 14 (the game camera), one instruction at a time
// on a game camera stepped by hand; the camera animations are written with the model writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CameraScriptSupport.h"
#include "camera/cCameraComponentAnimation.h"
#include "camera/cCameraComponentBehind.h"
#include "camera/cCameraComponentFix.h"
#include "camera/cCameraComponentWorldMap.h"
#include "framework/file/FileTestSupport.h"
#include "game/camera/CameraTestSupport.h"
#include "support/ModelFixtures.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using Anim = Vx::cCameraAnimation;
using Vx::Vec3;

// Group 11 ---------------------------------------------------------------------------------

// The game camera with its animation component forced, over a file manager holding a camera
// model and a 20-frame camera animation "Cam/Shot.zkanm".
class CameraAnimationScript : public FileFixture {
protected:
    // Builds the animation and the camera model in memory, writes them out and loads them through
    // the file manager before the camera exists. waitIdle ends the loading, so nothing is still in
    // progress when the components are set up. setupComponents must come before findComponent,
    // which looks the animation component up by name.
    void SetUp() override {
        FileFixture::SetUp();
        tools::ANM_DESC_T a;
        a.frameRate = 30.0f;
        // 10 frames at 30 a second last a third of a second, which is 20 updates at 60 a second.
        // The wait test below counts on that 20.
        a.frameCount = 10;
        a.tracks.push_back(track("camera:position", 3, {1, 2, 3}, 0));
        a.tracks.push_back(track("camera:target", 3, {4, 5, 6}, 0));
        a.tracks.push_back(track("camera:up", 3, {0, 1, 0}, 0));
        a.tracks.push_back(track("camera:fov", 1, {0.5f}, 0));
        const std::vector<uint8_t> anim = tools::writeAnimation(a);
        writeData("Cam/Shot.zkanm", std::string(anim.begin(), anim.end()));
        ASSERT_NE(mFile->read("Cam/Shot.zkanm", sync()), -1);
        tools::MDL_DESC_T d;
        d.camera = true;
        const std::vector<uint8_t> model = tools::writeModel(d);
        writeData(cCameraComponentAnimation::kCameraModelPath, std::string(model.begin(), model.end()));
        ASSERT_NE(mFile->read(cCameraComponentAnimation::kCameraModelPath, sync()), -1);
        mFile->waitIdle();

        mpCamera = std::make_unique<tGameCamera>();
        mpCamera->setFrameDelta(1.0f);
        mpCamera->setupComponents();
        mpCamera->forceComponent("Animation");
        mpCamera->reset();
        mpComponent = dynamic_cast<cCameraComponentAnimation*>(mpCamera->findComponent("Animation"));
        ASSERT_NE(mpComponent, nullptr);
        // The handle names the player inside the component, not the component itself; the group 11
        // commands take it in r10.
        mAnim = handleOf(&mpComponent->mAnimation);
    }
    void TearDown() override {
        // The camera goes first, while the file manager its component was set up with is still
        // there.
        mpCamera.reset();
        FileFixture::TearDown();
    }
    // Runs the line with r10 = the animation handle and r11 = a.
    CameraScriptLine line(const std::string& text, uint64_t a = 0) {
        // Each call builds a separate line with its own registers, so a test that needs a result
        // or a repeated wait must keep the line in a variable.
        return CameraScriptLine(11, text, {{10, mAnim}, {11, a}});
    }
    // Command 11.4 makes a data group in the player named by r10 and leaves the group's handle in
    // register 6. A result of 0 means that no group was made.
    uint64_t newGroup() {
        CameraScriptLine make = line("11.4 r10");
        EXPECT_TRUE(make.run());
        return make.reg(6);
    }

    // Declared before mpCamera, so it is also destroyed after it.
    Vx::sCamera mCameras{1280, 720};
    std::unique_ptr<tGameCamera> mpCamera;
    cCameraComponentAnimation* mpComponent = nullptr;
    uint64_t mAnim = 0;
};

TEST_F(CameraAnimationScript, GroupsCollectLoadedFilesAndTheWaitLastsUntilTheEnd) {
    const uint64_t group = newGroup();
    ASSERT_NE(group, 0u);
    CameraScriptLine id = line("11.7 r11", group);
    EXPECT_TRUE(id.run());
    const auto groupId = static_cast<uint32_t>(id.reg(6));
    // Goes from handle to id and back: the group found under the id must be the very object the
    // handle names.
    EXPECT_EQ(handleOf(mpComponent->mAnimation.findDataGroup(groupId)), group);

    EXPECT_TRUE(line("11.8 r11, #1, \"Cam/Shot.zkanm\"", group).run());
    // The instruction still succeeds and the script goes on; the missing file shows up as an empty
    // slot for data id 2.
    EXPECT_TRUE(line("11.8 r11, #2, \"Cam/NotLoaded.zkanm\"", group).run());
    const auto* g = mpComponent->mAnimation.findDataGroup(groupId);
    EXPECT_NE(g->findData(1), nullptr);
    EXPECT_EQ(g->findData(2), nullptr) << "a file that is not loaded is not kept";

    // An unknown data id leaves the player as it is.
    EXPECT_TRUE(line("11.0 r10, r11, #5, #0.0", group).run());
    EXPECT_EQ(mpComponent->mAnimation.getData(), nullptr);
    EXPECT_TRUE(line("11.3 r10").run()) << "stopped: goes on";

    EXPECT_TRUE(line("11.0 r10, r11, #1, #0.0", group).run());
    EXPECT_EQ(mpComponent->mAnimation.getData(), g->findData(1));
    EXPECT_EQ(mpComponent->mAnimation.mPlayFlags, 0);
    CameraScriptLine wait = line("11.3 r10");
    int frames = 0;
    // The component is updated directly, without the camera's own update, so the count is the
    // animation's length alone. The limit of 100 keeps a wait that never ends from hanging the
    // test.
    while (!wait.run() && frames < 100) {
        mpComponent->update();
        ++frames;
    }
    EXPECT_EQ(frames, 20) << "the animation's length";

    // Looping: the wait goes on past the length; command 2 stops it and the wait ends.
    EXPECT_TRUE(line("11.0 r10, r11, #1, #0.0", group).run());
    // The loop flag has to be set after command 11.0, because starting an animation sets the play
    // flags to 0.
    mpComponent->mAnimation.mPlayFlags |= Anim::PLAY_LOOP;
    // 45 updates are two full lengths of 20 and 5 more, so a player that did not loop would have
    // ended long before.
    for (int i = 0; i < 45; ++i) mpComponent->update();
    EXPECT_FALSE(wait.run());
    // A halted animation counts as finished for the wait although it keeps its data. Resuming with
    // 0 makes the same wait hold again.
    EXPECT_TRUE(line("11.1 r10, #1").run());
    EXPECT_TRUE(wait.run()) << "halted";
    EXPECT_TRUE(line("11.1 r10, #0").run());
    EXPECT_FALSE(wait.run());
    EXPECT_TRUE(line("11.2 r10").run());
    EXPECT_EQ(mpComponent->mAnimation.getData(), nullptr);
    // An exact comparison: stopping leaves the stopped flag alone, so the loop flag set above is
    // gone too.
    EXPECT_EQ(mpComponent->mAnimation.mPlayFlags, Anim::PLAY_STOPPED);
    EXPECT_TRUE(wait.run());
}

TEST_F(CameraAnimationScript, ADeletedGroupStopsItsAnimationAndItsHandleGoesDead) {
    const uint64_t group = newGroup();
    CameraScriptLine id = line("11.7 r11", group);
    EXPECT_TRUE(id.run());
    const uint64_t groupId = id.reg(6);

    // Command 11.6 turns an id back into a handle and puts it in both register 6 and register 3.
    // An unknown id leaves 0 in both.
    CameraScriptLine find = line("11.6 r10, r11", groupId);
    EXPECT_TRUE(find.run());
    EXPECT_EQ(find.reg(6), group);
    EXPECT_EQ(find.reg(3), group);
    CameraScriptLine unknown = line("11.6 r10, #999999");
    EXPECT_TRUE(unknown.run());
    EXPECT_EQ(unknown.reg(6), 0u);
    EXPECT_EQ(unknown.reg(3), 0u);

    EXPECT_TRUE(line("11.8 r11, #1, \"Cam/Shot.zkanm\"", group).run());
    EXPECT_TRUE(line("11.0 r10, r11, #1, #0.0", group).run());
    EXPECT_NE(mpComponent->mAnimation.getData(), nullptr);
    // Deleting takes the group's id in r11, not its handle. The player is playing data from this
    // group, so its data pointer is cleared and it is marked stopped instead of being left on
    // deleted data.
    EXPECT_TRUE(line("11.5 r10, r11", groupId).run());
    EXPECT_EQ(mpComponent->mAnimation.getData(), nullptr);
    EXPECT_NE(mpComponent->mAnimation.mPlayFlags & Anim::PLAY_STOPPED, 0);

    // The group is gone: its handle is refused by every command that takes one.
    CameraScriptLine stale = line("11.7 r11", group);
    // The stale handle makes the commands do nothing, yet each still returns true, so a script
    // holding an old handle runs on. Register 6 reads 0 where a result is expected.
    EXPECT_TRUE(stale.run());
    EXPECT_EQ(stale.reg(6), 0u);
    EXPECT_TRUE(line("11.8 r11, #1, \"Cam/Shot.zkanm\"", group).run());
    EXPECT_TRUE(line("11.0 r10, r11, #1, #0.0", group).run());
    EXPECT_EQ(mpComponent->mAnimation.getData(), nullptr);

    // An animation handle that names no player: nothing, results 0.
    CameraScriptLine other(11, "11.4 r10", {{10, group}});
    EXPECT_TRUE(other.run());
    EXPECT_EQ(other.reg(6), 0u);
    EXPECT_FALSE(line("11.9 r10").run()) << "past the table";
}

// Group 14 ---------------------------------------------------------------------------------

// A game camera with Fix (selected), Behind, WorldMap and Animation components and the
// character 7 in team 2.
class GameCameraScript : public CameraWorld {
protected:
    // The camera owns its components, and the fixture keeps raw pointers for direct checks. The
    // selector is installed and the camera reset once all four components are in.
    GameCameraScript() {
        tGameCamera& camera = makeCamera();
        auto fix = std::make_unique<cCameraComponentFix>(&camera, "Fix");
        fix->mData.mPosition = Vec3(0, 100, -500);
        fix->mData.mLookat = Vec3(0, 100, 0);
        fix->mData.mFov = 40.0f;
        fix->mData.mPanRate = 0.0f;
        // The pointer is taken before the move, which leaves fix empty.
        mpFix = fix.get();
        camera.addComponent(std::move(fix));
        mpBehind = static_cast<cCameraComponentBehind*>(
            camera.addComponent(std::make_unique<cCameraComponentBehind>(&camera, "Behind")));
        mpMap = static_cast<cCameraComponentWorldMap*>(
            camera.addComponent(std::make_unique<cCameraComponentWorldMap>(&camera, "WorldMap")));
        mpAnimation = static_cast<cCameraComponentAnimation*>(
            camera.addComponent(std::make_unique<cCameraComponentAnimation>(&camera, "Animation")));
        camera.setSelector(std::make_unique<cCameraComponentSelectorFix>());
        camera.reset();
        mpTarget = addCharacter(2, 7);
        placeCharacter(*mpTarget, Vec3(0, 0, 0), 90.0f);
    }
    // The line with r10 = the character and r11 = a.
    CameraScriptLine line(const std::string& text, uint64_t a = 0) {
        // The character goes in as a handle in r10. Commands that need something else there, such
        // as an adjustment, build their line by hand.
        return CameraScriptLine(14, text, {{10, handleOf(mpTarget)}, {11, a}});
    }
    // Sets the delta before each update, so a call counts as one frame whatever a test did in
    // between.
    void frame() {
        mpCamera->setFrameDelta(1.0f);
        mpCamera->updateA();
    }

    cCameraComponentFix* mpFix = nullptr;
    cCameraComponentBehind* mpBehind = nullptr;
    cCameraComponentWorldMap* mpMap = nullptr;
    cCameraComponentAnimation* mpAnimation = nullptr;
    tCharacter* mpTarget = nullptr;
};

// A second set-up for the character keeps the first adjustment, with the new offsets,
// strength and easing, but its joint and second character stay.
TEST_F(GameCameraScript, AddingTwiceForOneCharacterKeepsTheFirstAdjustment) {
    CameraScriptLine first = line("14.2 r10, \"Head\", $1.0, $2.0, $3.0, $10, $0.5");
    EXPECT_TRUE(first.run());
    const uint64_t handle = first.reg(6);
    ASSERT_NE(handle, 0u);
    // The adjustment is looked up with the character's id 7, and its handle must equal the one the
    // script received.
    auto* adjust = dynamic_cast<cCTAdjust_Character*>(mpCamera->findTempAdjust(0, 7));
    ASSERT_NE(adjust, nullptr);
    EXPECT_EQ(handleOf(adjust), handle);
    EXPECT_EQ(adjust->mJoint, "Head");
    EXPECT_EQ(adjust->mJointOffset, Vec3(1, 2, 3));
    // The weight eases up to 1 over the given 10 frames. The strength is a separate factor, which
    // ends up in mWeightScale, as the second set-up shows with 0.8.
    EXPECT_FLOAT_EQ(adjust->mWeight.mEnd, 1.0f);
    EXPECT_FLOAT_EQ(adjust->mWeight.mDuration, 10.0f);
    EXPECT_EQ(adjust->mWeight.mKind, 3);
    EXPECT_FLOAT_EQ(adjust->mWeight.mParam, -1.0f);

    tCharacter* other = addCharacter(2, 9);
    // r10 is the adjustment here and r11 the second character; the adjustment stores that
    // character's id.
    EXPECT_TRUE(CameraScriptLine(14, "14.6 r10, r11", {{10, handle}, {11, handleOf(other)}}).run());
    EXPECT_EQ(adjust->mOtherId, 9);

    // This form has no joint name, and its three offsets go to mFront, mUp and mFar where the
    // joint form filled mJointOffset. The same handle and a count of 1 show that the existing
    // object was reused.
    CameraScriptLine second = line("14.1 r10, $4.0, $5.0, $6.0, $20, $0.8");
    EXPECT_TRUE(second.run());
    EXPECT_EQ(second.reg(6), handle);
    EXPECT_EQ(mpCamera->getTempAdjustCount(), 1u);
    EXPECT_FLOAT_EQ(adjust->mFront, 4.0f);
    EXPECT_FLOAT_EQ(adjust->mUp, 5.0f);
    EXPECT_FLOAT_EQ(adjust->mFar, 6.0f);
    EXPECT_FLOAT_EQ(adjust->mWeightScale, 0.8f);
    EXPECT_FLOAT_EQ(adjust->mWeight.mDuration, 20.0f);
    EXPECT_EQ(adjust->mJoint, "Head");
    EXPECT_EQ(adjust->mOtherId, 9);

    // Axes and the kept angle.
    EXPECT_TRUE(line("14.4 r10, $0x1A").run());
    // The low four bits of 0x1A are 0xA, and shifted left by two they give 0x28. Bit 0x10 of the
    // word would land on 0x40, outside the mask 0x3C, so it plays no part in this check.
    EXPECT_EQ(adjust->mFlags & 0x3C, 0x28);
    EXPECT_TRUE(line("14.5 r10").run());
    EXPECT_NE(adjust->mFlags & iCameraTempAdjust::FLAG_KEEP_ANGLE, 0);

    // A character the manager does not list: nothing, result 0.
    tCharacter stranger;
    CameraScriptLine refused(14, "14.1 r10, $4.0, $5.0, $6.0, $20, $0.8", {{10, handleOf(&stranger)}});
    EXPECT_TRUE(refused.run());
    EXPECT_EQ(refused.reg(6), 0u);
    EXPECT_EQ(mpCamera->getTempAdjustCount(), 1u);
}

TEST_F(GameCameraScript, ReleasingWithNoFramesEndsTheAdjustmentInTheSameFrame) {
    EXPECT_TRUE(line("14.1 r10, $0.0, $50.0, $0.0, $0, $1.0").run());
    ASSERT_EQ(mpCamera->getTempAdjustCount(), 1u);
    frame();
    // The handle has to be taken now, since the lookup finds nothing once the adjustment has been
    // deleted.
    const uint64_t handle = handleOf(mpCamera->findTempAdjust(0, 7));
    EXPECT_TRUE(line("14.3 r10, $0").run());
    // The release itself just marks the adjustment, which can still be found. The next update
    // removes it, as there are no frames to fade over.
    EXPECT_TRUE(mpCamera->findTempAdjust(0, 7)->isReleased());
    frame();
    EXPECT_EQ(mpCamera->getTempAdjustCount(), 0u);
    // The handle of the deleted adjustment is refused.
    tCharacter* other = addCharacter(2, 9);
    EXPECT_TRUE(CameraScriptLine(14, "14.6 r10, r11", {{10, handle}, {11, handleOf(other)}}).run());
    EXPECT_TRUE(line("14.3 r10, $0").run()) << "none left";
}

TEST_F(GameCameraScript, AnAdjustmentWithoutAGameCameraIsReturnedUnregistered) {
    mpCamera.reset();
    CameraScriptLine add = line("14.1 r10, $1.0, $2.0, $3.0, $10, $1.0");
    EXPECT_TRUE(add.run());
    // With no camera to list it, the adjustment can be reached through the returned handle alone.
    // It is filled in as usual, with the character's id and the first offset.
    const auto* adjust = scriptCmd::pointerOf<const iCameraTempAdjust>(add.reg(6));
    ASSERT_NE(adjust, nullptr);
    EXPECT_EQ(adjust->mId, 7);
    EXPECT_FLOAT_EQ(adjust->mFront, 1.0f);
    // Every camera command still moves past its arguments.
    EXPECT_TRUE(line("14.0 $30").run());
    EXPECT_TRUE(line("14.19 $10, $0, $0.0, $100.0, \"WorldMap\"").run());
    CameraScriptLine find = line("14.7 \"Behind\"");
    EXPECT_TRUE(find.run());
    EXPECT_EQ(find.reg(6), 0u);
    CameraScriptLine behind = line("14.10");
    EXPECT_TRUE(behind.run());
    EXPECT_EQ(behind.reg(3), 0u);
}

TEST_F(GameCameraScript, ComponentsByNameAndTheirParameters) {
    CameraScriptLine find = line("14.7 \"Behind\"");
    EXPECT_TRUE(find.run());
    EXPECT_EQ(find.reg(6), handleOf(mpBehind));
    EXPECT_EQ(find.reg(3), handleOf(mpBehind));
    CameraScriptLine none = line("14.7 \"Nothing\"");
    EXPECT_TRUE(none.run());
    EXPECT_EQ(none.reg(6), 0u);
    CameraScriptLine hasBehind = line("14.10");
    EXPECT_TRUE(hasBehind.run());
    // Register 3 holds a plain yes or no here, unlike the lookup by name, which puts the handle
    // there.
    EXPECT_EQ(hasBehind.reg(3), 1u);

    const uint64_t behind = handleOf(mpBehind);
    const uint64_t animation = handleOf(mpAnimation);
    // The word is cut to its low 16 bits: 0x10078 becomes 0x78 = 120.
    EXPECT_TRUE(line("14.11 r11, #0x10078", behind).run());
    EXPECT_EQ(mpBehind->mBlendFrames, 120);
    CameraScriptLine anim = line("14.12 r11", animation);
    EXPECT_TRUE(anim.run());
    // The result is the player inside the component, the same kind of handle that the group 11
    // commands take in r10.
    EXPECT_EQ(anim.reg(6), handleOf(&mpAnimation->mAnimation));
    EXPECT_TRUE(line("14.13 r11, #42", animation).run());
    EXPECT_EQ(mpAnimation->mDataGroups, std::vector<int32_t>{42});
    EXPECT_TRUE(line("14.14 r11, #1", animation).run());
    EXPECT_EQ(mpAnimation->mbReturnWhenDone, 1);
    EXPECT_TRUE(line("14.15 r11, #600.0", behind).run());
    EXPECT_FLOAT_EQ(mpBehind->mData.mDistance, 600.0f);
    EXPECT_TRUE(line("14.16 r11, #-12.0", behind).run());
    EXPECT_FLOAT_EQ(mpBehind->mData.mDefaultAngleV, -12.0f);

    // The component of the wrong class for the row, or no component, is passed over.
    CameraScriptLine wrong = line("14.12 r11", behind);
    EXPECT_TRUE(wrong.run());
    EXPECT_EQ(wrong.reg(6), 0u);
    EXPECT_TRUE(line("14.13 r11, #43", behind).run());
    EXPECT_TRUE(line("14.15 r11, #1.0", animation).run());
    // Still the 600 set earlier: the command with the animation component's handle changed nothing
    // on Behind.
    EXPECT_FLOAT_EQ(mpBehind->mData.mDistance, 600.0f);
    // Uses the test fixture's own address as a handle, an object that is no camera component at
    // all.
    EXPECT_TRUE(line("14.11 r11, #5", handleOf(this)).run());

    // Named offsets: one per name, the first kept; removing by name.
    EXPECT_TRUE(line("14.18 r11, $1.0, $2.0, $3.0, $50.0, \"Talk\"", behind).run());
    EXPECT_TRUE(line("14.18 r11, $9.0, $9.0, $9.0, $90.0, \"Talk\"", behind).run());
    EXPECT_EQ(mpBehind->getOffsetCount(), 1u);
    EXPECT_TRUE(line("14.18 r11, $0.0, $0.0, $0.0, $10.0, \"Look\"", behind).run());
    EXPECT_EQ(mpBehind->getOffsetCount(), 2u);
    EXPECT_TRUE(line("14.17 r11, \"Talk\"", behind).run());
    EXPECT_EQ(mpBehind->getOffsetCount(), 1u);
    EXPECT_FALSE(line("14.21").run()) << "past the table";
}

TEST_F(GameCameraScript, ForcingAndReselectingGiveTheChosenComponentTheWholeWeight) {
    EXPECT_TRUE(line("14.9 \"Behind\"").run());
    EXPECT_EQ(mpCamera->getSelector()->getForcedName(), Vx::hashString("Behind"));
    // Command 14.9 stores the hash of the forced name, and 14.8 then makes the selection. The
    // switch is immediate: Behind has weight 1, the others 0, and the blend already rests at its
    // end value 1.
    EXPECT_TRUE(line("14.8").run());
    EXPECT_FLOAT_EQ(mpBehind->mWeight, 1.0f);
    EXPECT_FLOAT_EQ(mpFix->mWeight, 0.0f);
    EXPECT_FLOAT_EQ(mpMap->mWeight, 0.0f);
    EXPECT_FALSE(mpCamera->getBlend().isActive());
    EXPECT_FLOAT_EQ(mpCamera->getBlend().mCurrent, 1.0f);
}

TEST_F(GameCameraScript, ZoomEasesToAValueOrBackToTheBaseLength) {
    const float base = mpMap->mData.mZoomLength;
    // Moves the zoom away from the base length, so that the start of the next easing can be told
    // from its end.
    mpMap->mZoom.setValue(250.0f);
    // The value is where the zoom starts, and the end is the base length. A negative value means
    // starting from the current zoom, here 250. The next line gives 100, which applies at once as
    // both start and current value.
    EXPECT_TRUE(line("14.20 $10, $0, $0.0, $-1.0, \"WorldMap\"").run());
    EXPECT_TRUE(mpMap->mZoom.isActive());
    EXPECT_FLOAT_EQ(mpMap->mZoom.mStart, 250.0f);
    EXPECT_FLOAT_EQ(mpMap->mZoom.mEnd, base);
    EXPECT_TRUE(line("14.20 $10, $0, $0.0, $100.0, \"WorldMap\"").run());
    EXPECT_FLOAT_EQ(mpMap->mZoom.mCurrent, 100.0f);
    EXPECT_FLOAT_EQ(mpMap->mZoom.mStart, 100.0f);
    EXPECT_FLOAT_EQ(mpMap->mZoom.mEnd, base);
    // Command 14.19 works the other way round: it starts from the current zoom, 100, and the value
    // given is the end.
    EXPECT_TRUE(line("14.19 $10, $0, $0.0, $300.0, \"WorldMap\"").run());
    EXPECT_FLOAT_EQ(mpMap->mZoom.mStart, 100.0f);
    EXPECT_FLOAT_EQ(mpMap->mZoom.mEnd, 300.0f);
    // Another kind of component under the name: nothing.
    EXPECT_TRUE(line("14.19 $10, $0, $0.0, $5.0, \"Behind\"").run());
    EXPECT_FLOAT_EQ(mpMap->mZoom.mEnd, 300.0f);
}

// The view held at the command is mixed out over the hold frames into the computed view.
TEST_F(GameCameraScript, TheViewHoldMixesTheSnapshotOutOverItsFrames) {
    frame();
    const Vec3 computed = mpCamera->mPosition;
    ASSERT_EQ(computed, Vec3(0, 100, -500));
    // The view is displaced by hand, so that the command's snapshot differs clearly from what the
    // Fix component computes.
    mpCamera->mPosition = Vec3(0, 100, -1500);
    mpCamera->mFov = 60.0f;
    // The low 16 bits count: 0x1000A becomes 0x000A = 10 frames.
    EXPECT_TRUE(line("14.0 $0x1000A").run());
    EXPECT_EQ(mpCamera->getCutBlend().mFrames, 10);
    frame();
    EXPECT_EQ(mpCamera->mPosition, Vec3(0, 100, -1500)) << "b = 1 in the first frame";
    EXPECT_FLOAT_EQ(mpCamera->mFov, 60.0f);
    // With the first frame these make six, so the mix is under way and z lies strictly between the
    // snapshot's -1500 and the computed -500.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_GT(mpCamera->mPosition.z, -1500.0f);
    EXPECT_LT(mpCamera->mPosition.z, -500.0f);
    // Eleven frames in all since the command, one more than the hold. The snapshot no longer has
    // any share, and the field of view is back at the 40 set on the Fix component.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(mpCamera->mPosition, computed);
    EXPECT_FLOAT_EQ(mpCamera->mFov, 40.0f);
}

}  // namespace
}  // namespace yoha::test
