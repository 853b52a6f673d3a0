// Command groups 10 (cameras and viewports) and 12 (camera movement) on real cameras over the
// offscreen GL device: one instruction at a time through the group's handler, the cameras
// stepped by hand with a frame delta of 1.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "CameraScriptSupport.h"
#include "device/RenderTarget.h"
#include "framework/graphics/RendererGpuFixture.h"
#include "graphics/tMoveCamera.h"
#include "system/sPause.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

using Vx::tCamera;
using Vx::tMoveCamera;
using Vx::Vec3;

// Feeds single script lines to the handlers of groups 10 and 12 and compares the camera's fields
// with what the line asked for. Cameras come from the script command itself through create(), are
// found again by id with camera(), and move when step() calls updateA. A true result means the
// script goes on to the next instruction, while false stands for a wait or an undefined command.
// Most checks split a command's immediate effect, read before any step, from its eased effect,
// read after stepping. The task object is made after the base set-up and released before the base
// tear-down.
class CameraScriptGpu : public RendererGpuFixture {
protected:
    void SetUp() override {
        RendererGpuFixture::SetUp();
        mTasks = std::make_unique<Vx::sTask>(1);
    }
    void TearDown() override {
        // The cameras (and their targets) go before the device.
        mTasks.reset();
        RendererGpuFixture::TearDown();
    }

    // The cast gives null for a camera that is not a tMoveCamera and passes a null lookup through,
    // so callers test the pointer before using it.
    tMoveCamera* camera(uint8_t id) const { return dynamic_cast<tMoveCamera*>(mCameras->findById(id)); }
    // Makes the camera by running command 10.0 and then sets the frame delta, so that one step
    // counts as one frame. The id is promoted to int by std::to_string and so reaches the script
    // text as digits. ASSERT_NE cannot stand here because the function returns a value. The id
    // must be free, since the command skips a taken one.
    tMoveCamera& create(uint8_t id) {
        EXPECT_TRUE(runLine(10, "10.0 $" + std::to_string(id) + ", $0.0, $0.0, $720.0, $720.0"));
        tMoveCamera* c = camera(id);
        EXPECT_NE(c, nullptr);
        c->setFrameDelta(1.0f);
        return *c;
    }
    // An easing of n frames has arrived after n + 1 steps: the tests below use 11 steps for 10
    // frames, 21 for 20 and 31 for 30.
    static void step(tCamera& c, int frames = 1) {
        for (int i = 0; i < frames; ++i) c.updateA();
    }

    std::unique_ptr<Vx::sTask> mTasks;
};

// A second instruction for a taken id changes nothing and is skipped whole; the camera's task
// waits for list 11; the rectangle is scaled from 720 reference lines to the 64-pixel render.
TEST_F(CameraScriptGpu, CreatingTwiceWithOneIdMakesOneCameraAndSkipsTheSecondInstruction) {
    EXPECT_TRUE(runLine(10, "10.0 $3, $0.0, $0.0, $360.0, $720.0"));
    EXPECT_TRUE(runLine(10, "10.0 $3, $90.0, $90.0, $90.0, $90.0"));
    ASSERT_EQ(mCameras->getCameras().size(), 1u);
    tMoveCamera* c = camera(3);
    ASSERT_NE(c, nullptr);
    // 360 * 64 / 720 = 32 wide and 720 * 64 / 720 = 64 high. Had the second instruction been
    // applied, both would be 90 * 64 / 720 = 8.
    EXPECT_FLOAT_EQ(c->getViewport().mWidth, 32.0f);
    EXPECT_FLOAT_EQ(c->getViewport().mHeight, 64.0f);
    EXPECT_FLOAT_EQ(c->getViewport().mX, 0.0f);
    EXPECT_EQ(c->getTarget(), nullptr);
    // No frame is run in this test, so the queued add is applied by hand before list 11 is read.
    mTasks->applyAdds();
    ASSERT_EQ(mTasks->getList(11).size(), 1u);
    EXPECT_EQ(mTasks->getList(11).front(), c);

    // Command 3 kills the task; an id without a camera is passed over.
    EXPECT_TRUE(runLine(10, "10.3 $9"));
    EXPECT_TRUE(runLine(10, "10.3 $3"));
    // The kill marks the task and does not delete it on the spot, which is why c can still be read
    // here.
    EXPECT_FALSE(c->isLive());
}

TEST_F(CameraScriptGpu, TheRenderTargetFollowsTheCreationMode) {
    struct CASE {
        const char* line;
        int width;  // 0: no target
        int height;
    };
    // 0x10010 keeps its low half 0x0010 = 16 and 0x20008 keeps 0x0008 = 8. A zero in either size
    // word leaves the camera without a target. Command 10.2 takes no size words and uses the
    // viewport, here 360 * 64 / 720 = 32 on both sides.
    const CASE cases[] = {
        {"10.1 $1, $0.0, $0.0, $360.0, $360.0, $16, $8", 16, 8},
        {"10.1 $1, $0.0, $0.0, $360.0, $360.0, $0x10010, $0x20008", 16, 8},  // words cut to 16 bits
        {"10.1 $1, $0.0, $0.0, $360.0, $360.0, $16, $0", 0, 0},
        {"10.1 $1, $0.0, $0.0, $360.0, $360.0, $0, $8", 0, 0},
        {"10.2 $1, $0.0, $0.0, $360.0, $360.0", 32, 32},  // the scaled viewport
        {"10.0 $1, $0.0, $0.0, $360.0, $360.0", 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.line);
        // The cases share id 1, and creation skips a taken id, so without this the later cases
        // would look at the first case's camera.
        mCameras->killAll();
        EXPECT_TRUE(runLine(10, c.line));
        const tMoveCamera* cam = camera(1);
        ASSERT_NE(cam, nullptr);
        if (c.width == 0) {
            EXPECT_EQ(cam->getTarget(), nullptr);
            continue;
        }
        ASSERT_NE(cam->getTarget(), nullptr);
        EXPECT_EQ(cam->getTarget()->getRenderTargetData()->getWidth(), c.width);
        EXPECT_EQ(cam->getTarget()->getRenderTargetData()->getHeight(), c.height);
    }
}

TEST_F(CameraScriptGpu, ACameraMadeDuringThePauseKeepsUpdating) {
    Vx::sPause pause;
    const uint32_t states[] = {0, Vx::sPause::FLAG_PAUSED, Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_STEP};
    const bool keeps[] = {false, true, false};
    for (int i = 0; i < 3; ++i) {
        // The pause state has to be set before the camera is made, because the flag is checked
        // right after creation. Paused alone sets it; paused together with the step flag does not.
        // Clearing the old cameras frees id 4 for the next round.
        mCameras->killAll();
        pause.setFlags(states[i]);
        const tMoveCamera& c = create(4);
        EXPECT_EQ((c.getFlags() & tCamera::FLAG_KEEP_UPDATING) != 0, keeps[i]) << i;
    }
}

// The camera word: one id, or every id below the camera count. Ids without a camera are
// passed over, so with cameras 0 and 2 only camera 0 changes.
TEST_F(CameraScriptGpu, ANegativeWordReachesEveryIdBelowTheCameraCount) {
    create(0);
    create(1);
    create(2);
    EXPECT_TRUE(runLine(10, "10.8 $-1, $55.0"));
    for (uint8_t id = 0; id < 3; ++id) EXPECT_FLOAT_EQ(camera(id)->mNear, 55.0f) << int(id);
    EXPECT_TRUE(runLine(10, "10.8 $0x101, $66.0"));  // low 8 bits: camera 1
    EXPECT_FLOAT_EQ(camera(1)->mNear, 66.0f);

    tMoveCamera* one = camera(1);
    one->kill();
    // Takes the camera out of the list at once, without running a frame. The count drops from 3 to
    // 2, so the word -1 now covers ids 0 and 1: id 1 finds nothing and camera 2 keeps the 55 it
    // got from the first command.
    mCameras->unlistCamera(one);
    EXPECT_TRUE(runLine(10, "10.10 $-1, $7.0, $900.0"));
    EXPECT_FLOAT_EQ(camera(0)->mNear, 7.0f);
    EXPECT_FLOAT_EQ(camera(0)->mFar, 900.0f);
    EXPECT_FLOAT_EQ(camera(2)->mNear, 55.0f) << "two cameras: ids 0 and 1 only";
    // An id with no camera at all is skipped behind its arguments.
    EXPECT_TRUE(runLine(10, "10.9 $7, $1.0"));
}

TEST_F(CameraScriptGpu, ViewClipFreeControlAndDistanceRangeCommands) {
    tMoveCamera& c = create(1);
    // Stores a default view in the order position, target, field of view, twist. Command 10.5
    // later copies it into the live view; the position is overwritten in between so that the copy
    // can be seen.
    EXPECT_TRUE(runLine(10, "10.4 $1, $1.0, $2.0, $3.0, $4.0, $5.0, $6.0, $30.0, $10.0"));
    EXPECT_EQ(c.mDefaultPosition, Vec3(1, 2, 3));
    c.mPosition = Vec3(9, 9, 9);
    EXPECT_TRUE(runLine(10, "10.5 $1"));
    EXPECT_EQ(c.mPosition, Vec3(1, 2, 3));
    EXPECT_EQ(c.mTarget, Vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(c.mFov, 30.0f);
    EXPECT_FLOAT_EQ(c.mTwist, 10.0f);

    CameraScriptLine read(10, "10.7 [r10], $1");
    // r10 carries the address of the script variable at byte 0, and must be set before the line
    // runs. Command 10.7 writes the camera's target there as three doubles, which are narrowed to
    // float for the comparison.
    read.record()[10] = read.variable(0);
    EXPECT_TRUE(read.run());
    const auto* v = reinterpret_cast<const double*>(read.script().getVariablesStart());
    EXPECT_EQ(Vec3(float(v[0]), float(v[1]), float(v[2])), Vec3(4, 5, 6));

    EXPECT_TRUE(runLine(10, "10.11 $1, $1"));
    EXPECT_NE(c.getFlags() & tCamera::FLAG_FREE, 0);
    EXPECT_TRUE(runLine(10, "10.11 $1, $0"));
    EXPECT_EQ(c.getFlags() & tCamera::FLAG_FREE, 0);
    EXPECT_TRUE(runLine(10, "10.19 $1, $100.0, $800.0"));
    EXPECT_FLOAT_EQ(c.mDistance.mMin, 100.0f);
    EXPECT_FLOAT_EQ(c.mDistance.mMax, 800.0f);
    EXPECT_EQ(c.mDistance.mMode, 0);
}

TEST_F(CameraScriptGpu, MoveKindsOutsideZeroToFourBecomeZero) {
    tMoveCamera& c = create(1);
    // 7 is plainly out of range. 0x102 would become the valid kind 2 if it were cut to 8 bits
    // first, so its result of 0 shows that the whole word is range-checked.
    const uint32_t kinds[] = {0, 1, 2, 3, 4, 7, 0x102};
    const uint8_t modes[] = {0, 1, 2, 3, 4, 0, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(runLine(10, "10.12 $" + std::to_string(kinds[i]) + ", $1"));
        EXPECT_EQ(c.getMoveMode(), modes[i]) << kinds[i];
    }
    // A plain camera has no move kind: the command passes it over.
    tCamera plain(6);
    EXPECT_TRUE(runLine(10, "10.12 $2, $6"));
    EXPECT_TRUE(runLine(10, "10.18 $6"));
}

TEST_F(CameraScriptGpu, AWeakerShakeIsIgnoredAndStopResetsAmplitudeAndStrength) {
    tMoveCamera& c = create(1);
    EXPECT_TRUE(runLine(10, "10.13 $1, $10, $4.0, $4.0, $4.0"));
    ASSERT_TRUE(c.isShaking());
    EXPECT_EQ(c.getShakeEasing().mCurrent, Vec3(4, 4, 4));
    EXPECT_EQ(c.getShakeEasing().mKind, 2);
    EXPECT_FLOAT_EQ(c.getShakeEasing().mParam, 2.0f);
    // Two steps take the shake away from its starting amplitude, so that an unwanted restart would
    // show up as a changed value.
    step(c, 2);
    const Vec3 running = c.getShakeEasing().mCurrent;
    // Operand form, weaker: the running shake goes on unchanged; so does a zero amplitude,
    // whose sum is smaller too.
    EXPECT_TRUE(runLine(10, "10.14 #1, #30, #1.0, #1.0, #1.0"));
    // Had the weaker shake been taken, the amplitude would read (1, 1, 1) and the duration 30. Its
    // sum is 1 + 1 + 1 = 3, against 4 + 4 + 4 = 12 at the start of the running one; the later 5 +
    // 5 + 5 = 15 wins.
    EXPECT_EQ(c.getShakeEasing().mCurrent, running);
    EXPECT_FLOAT_EQ(c.getShakeEasing().mDuration, 10.0f);
    EXPECT_TRUE(runLine(10, "10.13 $1, $5, $0.0, $0.0, $0.0"));
    EXPECT_TRUE(c.isShaking());
    // Stronger: restarts.
    EXPECT_TRUE(runLine(10, "10.14 #1, #30, #5.0, #5.0, #5.0"));
    EXPECT_EQ(c.getShakeEasing().mCurrent, Vec3(5, 5, 5));
    EXPECT_FLOAT_EQ(c.getShakeEasing().mDuration, 30.0f);

    EXPECT_TRUE(runLine(10, "10.16 $1, $10, $0.5, $2.0"));
    EXPECT_FLOAT_EQ(c.getShakeScale().mCurrent, 0.5f);
    EXPECT_FLOAT_EQ(c.getShakeScale().mEnd, 2.0f);
    step(c, 5);
    const float halfway = c.getShakeScale().mCurrent;
    EXPECT_GT(halfway, 0.5f);
    // Command 10.17 gives an end value and no start, so the scale carries on from wherever the
    // earlier easing has brought it. Command 10.16 takes both ends.
    EXPECT_TRUE(runLine(10, "10.17 $1, $10, $3.0"));
    EXPECT_FLOAT_EQ(c.getShakeScale().mStart, halfway);
    EXPECT_FLOAT_EQ(c.getShakeScale().mEnd, 3.0f);

    // The scale easing from 10.17 is still running here, so this also shows that the stop ends it.
    // The amplitude goes to 0 while the scale returns to its neutral 1.
    EXPECT_TRUE(runLine(10, "10.15 $1"));
    EXPECT_FALSE(c.isShaking());
    EXPECT_EQ(c.getShakeEasing().mCurrent, Vec3(0, 0, 0));
    EXPECT_FALSE(c.getShakeScale().isActive());
    EXPECT_FLOAT_EQ(c.getShakeScale().mCurrent, 1.0f);
}

TEST_F(CameraScriptGpu, WaitingOnAMovingCameraEndsWithTheEasingAndNeverInKindZero) {
    tMoveCamera& c = create(1);
    EXPECT_TRUE(runLine(12, "12.3 $1, $10, $0, $0.0, $0.0, $0.0, $100.0"));
    CameraScriptLine wait(10, "10.18 $1");
    int frames = 0;
    // run() is also false for an undefined command, so waited() confirms that this is a real wait.
    // The limit of 100 turns a wait that never ends into a failed count instead of a hang.
    while (!wait.run() && frames < 100) {
        EXPECT_TRUE(wait.waited());
        step(c);
        ++frames;
    }
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(c.mPosition, Vec3(0, 0, 100));

    EXPECT_TRUE(runLine(12, "12.3 $1, $10, $0, $0.0, $0.0, $0.0, $0.0"));
    // The new easing is left running and just the move kind changes, so the wait ends because of
    // kind 0 and not because the movement has finished.
    EXPECT_TRUE(runLine(10, "10.12 $0, $1"));
    EXPECT_TRUE(c.mPositionEasing.isActive());
    EXPECT_TRUE(wait.run()) << "kind 0 never moves";
    EXPECT_TRUE(runLine(10, "10.18 $200")) << "no camera";
}

TEST_F(CameraScriptGpu, AFadeToTheCurrentColourStopsIt) {
    tMoveCamera& c = create(1);
    EXPECT_TRUE(runLine(10, "10.20 $1, $0xFF000000"));
    EXPECT_EQ(c.getFadeColor(), 0xFF000000u);
    EXPECT_FALSE(c.getFadeColorEasing().isActive());
    EXPECT_TRUE(runLine(10, "10.21 $1, $1, $30, $0, $0.0, $0xFFFFFFFF"));
    EXPECT_TRUE(c.getFadeColorEasing().isActive());
    step(c, 10);
    const uint32_t now = c.getFadeColor();
    EXPECT_NE(now, 0xFF000000u);
    // The fade is 10 frames into its 30 when its goal becomes the colour it has reached. The
    // easing goes inactive at once, and the five steps after it show that the old goal of white is
    // dropped.
    EXPECT_TRUE(runLine(10, "10.21 $1, $1, $30, $0, $0.0, $" + std::to_string(now)));
    EXPECT_FALSE(c.getFadeColorEasing().isActive());
    step(c, 5);
    EXPECT_EQ(c.getFadeColor(), now);
}

// Group 12 --------------------------------------------------------------------------------

TEST_F(CameraScriptGpu, PositionEasesOverTheFramesOrMovesAtOnceWithNone) {
    tMoveCamera& c = create(1);
    c.mPosition = Vec3(0, 0, 0);
    // With 0 frames the command writes the position itself, before any update. The step that
    // follows checks that the update does not put an older value back.
    EXPECT_TRUE(runLine(12, "12.3 $1, $0, $0, $0.0, $10.0, $20.0, $30.0"));
    EXPECT_EQ(c.mPosition, Vec3(10, 20, 30)) << "in the same frame";
    step(c);
    EXPECT_EQ(c.mPosition, Vec3(10, 20, 30));

    EXPECT_TRUE(runLine(12, "12.3 $1, $30, $0, $0.0, $40.0, $20.0, $30.0"));
    step(c, 16);
    EXPECT_GT(c.mPosition.x, 10.0f);
    EXPECT_LT(c.mPosition.x, 40.0f);
    step(c, 15);
    EXPECT_EQ(c.mPosition, Vec3(40, 20, 30));

    // The speed factor scales the frame time of every easing: twice as fast.
    EXPECT_TRUE(runLine(12, "12.0 $1, $2.0"));
    EXPECT_TRUE(runLine(12, "12.10 $1, $30, $0, $0.0, $90.0"));
    // At factor 2 each step counts as two frames, so the 30-frame easing needs 30 / 2 = 15 steps
    // and the usual extra one.
    step(c, 16);
    EXPECT_FLOAT_EQ(c.mTwist, 90.0f);
}

TEST_F(CameraScriptGpu, FromCommandsSetTheStartAndOperandFormsReadBeforeTheWord) {
    tMoveCamera& c = create(1);
    CameraScriptLine two(12, "12.2 [r10], [r11], $1, $20, $0, $0.0");
    auto* v = reinterpret_cast<double*>(two.script().getVariablesStart());
    v[0] = 1, v[1] = 2, v[2] = 3, v[3] = 4, v[4] = 5, v[5] = 6;
    two.record()[10] = two.variable(0);
    // Byte 24 is the fourth double, as three doubles of 8 bytes come before it. r10 thus points at
    // the start (1, 2, 3) and r11 at the end (4, 5, 6).
    two.record()[11] = two.variable(24);
    EXPECT_TRUE(two.run());
    EXPECT_EQ(c.mPosition, Vec3(1, 2, 3));
    EXPECT_EQ(c.mPositionEasing.mEnd, Vec3(4, 5, 6));

    struct CASE {
        const char* line;
        const float* value;
        float expected;
    };
    // The rows run in order on one camera and no step is taken, so each value is what the command
    // wrote itself. Rows with two values at the end check the start, such as 5 for a twist from 5
    // to 50. Rows with 0 frames check a value that applies at once, and 12.16 checks the end
    // because its easing has just begun.
    const CASE cases[] = {
        {"12.9 $1, $10, $0, $0.0, $5.0, $50.0", &c.mTwist, 5.0f},
        {"12.11 #8.0, $1, $0, $0, $0.0", &c.mTwist, 8.0f},
        {"12.12 $1, $10, $0, $0.0, $25.0, $60.0", &c.mFov, 25.0f},
        {"12.14 #70.0, $1, $0, $0, $0.0", &c.mFov, 70.0f},
        {"12.15 $1, $10, $0, $0.0, $300.0, $400.0", &c.mDistanceEasing.mCurrent, 300.0f},
        {"12.16 $1, $10, $0, $0.0, $500.0", &c.mDistanceEasing.mEnd, 500.0f},
        {"12.20 $1, $2, $10, $0, $0.0, $-5.0, $5.0", &c.mPitchEasing.mCurrent, -5.0f},
    };
    for (const CASE& k : cases) {
        EXPECT_TRUE(runLine(12, k.line)) << k.line;
        EXPECT_FLOAT_EQ(*k.value, k.expected) << k.line;
    }
    EXPECT_EQ(c.mPitchEasing.mMode, 2) << "the given play mode";
}

TEST_F(CameraScriptGpu, YawDeltaEndsAtTheSum) {
    tMoveCamera& c = create(1);
    EXPECT_TRUE(runLine(10, "10.12 $2, $1"));
    // Puts the yaw at 10 with no frames, giving the delta a known base: 10 + 90 = 100, reached
    // after 11 steps.
    EXPECT_TRUE(runLine(12, "12.17 $1, $1, $0, $0, $0.0, $10.0, $10.0"));
    EXPECT_TRUE(runLine(12, "12.19 $1, $1, $10, $0, $0.0, $90.0"));
    step(c, 11);
    EXPECT_FLOAT_EQ(c.mYawEasing.mCurrent, 100.0f);
}

TEST_F(CameraScriptGpu, CirclingPlacesTheEyeOnTheCircleAndLooksAtTheCentre) {
    tMoveCamera& c = create(1);
    c.mPosition = Vec3(0, 0, 0);
    c.mTarget = Vec3(0, 0, 0);
    CameraScriptLine line(12, "12.23 [r10], $1, $20, $0, $0.0, $90.0, $100.0, $50.0");
    auto* v = reinterpret_cast<double*>(line.script().getVariablesStart());
    v[0] = 10, v[1] = 0, v[2] = 20;
    line.record()[10] = line.variable(0);
    EXPECT_TRUE(line.run());
    const uint8_t mode = c.getMoveMode();
    step(c, 21);
    // At 90 degrees the radius lies wholly along negative x: 10 - 100 = -90, with z staying at the
    // centre's 20. The height 50 is added to the centre's y of 0. The tolerance covers float
    // rounding in the sine and cosine.
    EXPECT_NEAR(c.mPosition.x, 10.0f - 100.0f, 1e-3f);
    EXPECT_NEAR(c.mPosition.y, 50.0f, 1e-3f);
    EXPECT_NEAR(c.mPosition.z, 20.0f, 1e-3f);
    EXPECT_EQ(c.mTarget, Vec3(10, 0, 20));
    EXPECT_EQ(c.getMoveMode(), mode);

    // Again on the same circle: both easings stop where they are.
    EXPECT_TRUE(runLine(12, "12.0 $1, $1.0"));
    // Sets the position easing to exactly where the eye is, before the same instruction is run
    // again with r10 still pointing at the centre.
    c.mPositionEasing.setValue(c.mPosition);
    EXPECT_TRUE(line.run());
    EXPECT_FALSE(c.mTargetEasing.isActive());
    EXPECT_EQ(c.mTargetEasing.mEnd, Vec3(10, 0, 20));
}

TEST_F(CameraScriptGpu, MovementCommandsPassOverAPlainCamera) {
    tCamera plain(5);
    const Vec3 before = plain.mPosition;
    // Zero frames would move a tMoveCamera within the command, so the unchanged position is
    // conclusive without a step.
    EXPECT_TRUE(runLine(12, "12.3 $5, $0, $0, $0.0, $1.0, $2.0, $3.0"));
    EXPECT_TRUE(runLine(12, "12.0 $-1, $3.0"));
    EXPECT_EQ(plain.mPosition, before);
    CameraScriptLine bad(12, "12.24 $5");
    EXPECT_FALSE(bad.run()) << "past the table: undefined";
}

}  // namespace
}  // namespace yoha::test
