// Command group 13: the key paths of a path camera, one instruction at a time, the camera
// stepped by hand with a frame delta of 1.
#include <gtest/gtest.h>

#include <string>

#include "CameraScriptSupport.h"
#include "graphics/sCamera.h"
#include "graphics/tPathCamera.h"

namespace yoha::test {
namespace {

using Vx::tPathCamera;
using Vx::Vec3;

// Script lines name their camera by number, so $1 reaches mCamera without the test handing over a
// pointer. A run that returns true lets the thread go on; false stands for a wait or for a command
// that does not exist.
class PathCameraScript : public ::testing::Test {
protected:
    PathCameraScript() { mCamera.setFrameDelta(1.0f); }

    // Group 0 with keys at 0 and 10 frames, group 1 with keys at 0 and 20.
    void twoGroups() {
        // Clearing leaves a single group, so group 1 has to be added before its keys are sent: a
        // key for a group that does not exist is dropped without an error.
        EXPECT_TRUE(runLine(13, "13.0 $1"));
        mCamera.addGroup();
        // The operands are camera, group, time, position, target, twist and field of view.
        for (const char* line : {"13.1 $1, $0, $0, $0.0, $0.0, $0.0, $0.0, $0.0, $1.0, $0.0, $40.0",
                                 "13.1 $1, $0, $10, $100.0, $0.0, $0.0, $0.0, $0.0, $1.0, $0.0, $40.0",
                                 "13.1 $1, $1, $0, $0.0, $50.0, $0.0, $0.0, $0.0, $1.0, $0.0, $40.0",
                                 "13.1 $1, $1, $20, $0.0, $90.0, $0.0, $0.0, $0.0, $1.0, $0.0, $40.0"}) {
            EXPECT_TRUE(runLine(13, line)) << line;
        }
    }

    // Declared before the path camera, so it is built first and destroyed last.
    Vx::sCamera mCameras{1280, 720};
    tPathCamera mCamera{1};
};

TEST_F(PathCameraScript, ClearingLeavesOneEmptyGroupAndKeysGoOnlyToGroupsThatExist) {
    mCamera.addGroup();
    mCamera.addGroup();
    // Set to a group that the clearing removes, so the command has to bring the index back to 0.
    mCamera.mCurrentGroup = 1;
    EXPECT_TRUE(runLine(13, "13.0 $1"));
    ASSERT_EQ(mCamera.getGroupCount(), 1u);
    EXPECT_EQ(mCamera.mCurrentGroup, 0);
    EXPECT_EQ(mCamera.getGroup(0)->getKeyCount(), 0u);
    EXPECT_EQ(mCamera.getGroup(0)->mpNext, nullptr);

    // Group 1 went with the clearing. The command still counts as done, but no key is stored.
    EXPECT_TRUE(runLine(13, "13.1 $1, $1, $5, $0.0, $0.0, $0.0, $0.0, $0.0, $0.0, $0.0, $40.0"));
    EXPECT_EQ(mCamera.getGroup(0)->getKeyCount(), 0u);
    // 0x10000 has low 16 bits of 0, so the key lands in group 0. The other operands all differ, so
    // two swapped fields would show.
    EXPECT_TRUE(runLine(13, "13.1 $1, $0x10000, $5, $1.0, $2.0, $3.0, $4.0, $5.0, $6.0, $7.0, $45.0"));
    ASSERT_EQ(mCamera.getGroup(0)->getKeyCount(), 1u) << "the group's low 16 bits";
    const tPathCamera::cKey* key = mCamera.getGroup(0)->getKey(0);
    EXPECT_FLOAT_EQ(key->mTime, 5.0f);
    EXPECT_EQ(key->mPosition, Vec3(1, 2, 3));
    EXPECT_EQ(key->mTarget, Vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(key->mTwist, 7.0f);
    EXPECT_FLOAT_EQ(key->mFov, 45.0f);
}

TEST_F(PathCameraScript, TheGroupLengthEndsAPathWithoutANextGroup) {
    twoGroups();
    // A time of -1 stands for the end of the current group: group 0 has its last key at 10, so the
    // time becomes 10.
    EXPECT_TRUE(runLine(13, "13.5 #-1.0, $1"));
    EXPECT_FLOAT_EQ(mCamera.mTime, 10.0f);
    EXPECT_EQ(mCamera.mbEnded, 1);
    EXPECT_TRUE(runLine(10, "10.12 $3, $1"));
    EXPECT_TRUE(runLine(13, "13.9 $1")) << "ended: goes on at once";

    // With a next group the path has not ended and the thread waits on it.
    EXPECT_TRUE(runLine(13, "13.3 $1, $1, $0"));
    EXPECT_EQ(mCamera.getGroup(0)->mpNext, mCamera.getGroup(1));
    EXPECT_TRUE(runLine(13, "13.2 #0, #3.0, $1"));
    EXPECT_EQ(mCamera.mbEnded, 0);
    // The false result alone could also mean an unknown command; waited() tells the two apart.
    CameraScriptLine wait(13, "13.9 $1");
    EXPECT_FALSE(wait.run());
    EXPECT_TRUE(wait.waited());

    // Rate: half the current group's length; group 1 is 20 frames long.
    EXPECT_TRUE(runLine(13, "13.2 #1, #0.0, $1"));
    EXPECT_EQ(mCamera.mCurrentGroup, 1);
    // 0.5 * 20 = 10. Taken from group 0, which is 10 long, the result would be 5.
    EXPECT_TRUE(runLine(13, "13.6 #0.5, $1"));
    EXPECT_FLOAT_EQ(mCamera.mTime, 10.0f);
}

TEST_F(PathCameraScript, TimeComparisonHasAMargin) {
    mCamera.mTime = 10.0f;
    struct CASE {
        const char* line;
        int64_t flag;
    };
    // The camera stands at 10. The first value differs from 10 even as a float, so an exact
    // comparison would not give 0, while a difference of 0.01 already lies outside the margin. The
    // flag is 1 when the camera is past the given time and -1 when it is before it.
    const CASE cases[] = {
        {"13.7 #10.000001, $1", 0},
        {"13.7 #9.99, $1", 1},
        {"13.7 #10.01, $1", -1},
        {"13.7 #10.01, $9", 0},  // no camera
    };
    for (const CASE& c : cases) {
        CameraScriptLine line(13, c.line);
        EXPECT_TRUE(line.run()) << c.line;
        EXPECT_EQ(static_cast<int64_t>(line.reg(3)), c.flag) << c.line;
    }
    // One line object is run twice, as a waiting thread would do: it holds at 10 and goes on once
    // the time has reached 12.
    CameraScriptLine wait(13, "13.8 #12.0, $1");
    EXPECT_FALSE(wait.run());
    mCamera.mTime = 12.0f;
    EXPECT_TRUE(wait.run());
}

TEST_F(PathCameraScript, LinksAndTheSwitchAtTheNextPathUpdate) {
    twoGroups();
    EXPECT_TRUE(runLine(13, "13.3 $1, $0x8001, $1"));
    // The number is kept whole, with bit 15 still set.
    EXPECT_EQ(mCamera.mNextGroup, 0x8001);
    EXPECT_EQ(mCamera.getGroup(0)->mpNext, nullptr) << "bit 15: no link";
    EXPECT_TRUE(runLine(13, "13.3 $1, $7, $0"));
    EXPECT_EQ(mCamera.getGroup(0)->mpNext, nullptr) << "out of range";

    EXPECT_TRUE(runLine(13, "13.3 $1, $1, $0"));
    EXPECT_TRUE(runLine(10, "10.12 $3, $1"));
    EXPECT_TRUE(runLine(13, "13.2 #0, #2.0, $1"));
    EXPECT_TRUE(runLine(13, "13.4 $1, $1"));
    // The command only notes the switch. The current group stays 0 until updateA() carries it out.
    EXPECT_EQ(mCamera.mbSwitchPending, 1);
    EXPECT_EQ(mCamera.mbRepeatNext, 1);
    EXPECT_EQ(mCamera.mCurrentGroup, 0);
    mCamera.updateA();
    EXPECT_EQ(mCamera.mCurrentGroup, 1);
}

TEST_F(PathCameraScript, CommandsPassOverCamerasThatAreNoPathCameras) {
    Vx::tMoveCamera plain(4);
    EXPECT_TRUE(runLine(13, "13.0 $4"));
    EXPECT_TRUE(runLine(13, "13.5 #3.0, $-1"));
    EXPECT_FLOAT_EQ(mCamera.mTime, 3.0f) << "every camera: the path camera only";
    // This camera has no path time that could reach 50, so a wait here would hold the thread for
    // good.
    EXPECT_TRUE(runLine(13, "13.8 #50.0, $4"));
    EXPECT_TRUE(runLine(13, "13.9 $4"));
    EXPECT_FALSE(runLine(13, "13.10 $4")) << "past the table";
}

}  // namespace
}  // namespace yoha::test
