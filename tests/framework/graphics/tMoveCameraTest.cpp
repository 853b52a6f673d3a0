/*
 * Checks how a camera's move mode decides which easings drive its pose. In Move the easings feed
 * position and target directly; in Roll the eye is computed from target, distance, yaw and pitch,
 * with the position easing as an offset. The tests set pose fields or easings, switch mode where
 * needed, call updateA for a frame and compare the pose. Order matters: a mode switch seeds
 * easings from the pose held at that moment, so the pose has to be set first.
 */
#include "graphics/tMoveCamera.h"

#include <gtest/gtest.h>

#include "graphics/sCamera.h"

namespace {

using Vx::Vec3;

void expectVec(const Vec3& actual, const Vec3& expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

class MoveCameraTest : public ::testing::Test {
protected:
    // Declared before mCamera, so it is constructed first and destroyed last.
    Vx::sCamera mCameras{1280, 720};
    Vx::tMoveCamera mCamera{0};
};

TEST_F(MoveCameraTest, MoveFollowsRunningEasingsAndKeepsValuesSetDirectly) {
    EXPECT_EQ(mCamera.getMoveMode(), Vx::tMoveCamera::MODE_MOVE);
    EXPECT_TRUE(mCamera.hasMoveMode());
    // Set directly: the stopped easings take the values up instead of pulling them back.
    mCamera.mPosition = {1, 2, 3};
    mCamera.mTwist = 10;
    mCamera.mFov = 50;
    mCamera.updateA();
    expectVec(mCamera.mPosition, {1, 2, 3});
    EXPECT_FLOAT_EQ(mCamera.mTwist, 10);
    EXPECT_FLOAT_EQ(mCamera.mFov, 50);
    expectVec(mCamera.mPositionEasing.mCurrent, {1, 2, 3});
    EXPECT_FLOAT_EQ(mCamera.mFovEasing.mCurrent, 50);
    EXPECT_FALSE(mCamera.isMoving());

    // A running easing moves its value from where it was seeded, at the time rate.
    mCamera.mTimeRate = 2.0f;
    // From 0 to 40 in 8 time units is 5 per unit, and each update advances 2 units. The first
    // update shows time 0, the second time 2 (z = 10), the fifth time 8 (z = 40); the sixth finds
    // the easing finished.
    mCamera.mTargetEasing.playFromCurrent(Vx::iEasing::Normal, 8, Vx::iEasing::Linear, 0, {0, 0, 40}, true);
    EXPECT_TRUE(mCamera.isMoving());
    mCamera.updateA();
    mCamera.updateA();
    expectVec(mCamera.mTarget, {0, 0, 10});  // the value at time 2: one step behind the clock
    for (int i = 0; i < 4; ++i) mCamera.updateA();
    expectVec(mCamera.mTarget, {0, 0, 40});
    EXPECT_FALSE(mCamera.isMoving());
    expectVec(mCamera.mPosition, {1, 2, 3});
}

TEST_F(MoveCameraTest, RollStartsFromTheEyeWhereItIs) {
    const struct {
        Vec3 position, target;
    } poses[] = {
        {{100, 50, -200}, {10, 0, 20}},
        {{0, 0, -500}, {0, 0, 0}},
        {{-300, -80, 40}, {5, 5, 5}},
        {{0, 400, 1}, {0, 0, 0}},
    };
    for (const auto& pose : poses) {
        SCOPED_TRACE(pose.position.x);
        // A fresh camera per pose, because setting a mode that is already active does not seed the
        // easings again.
        Vx::tMoveCamera camera(1);
        camera.mPosition = pose.position;
        camera.mTarget = pose.target;
        camera.setMoveMode(Vx::tMoveCamera::MODE_ROLL);
        EXPECT_FLOAT_EQ(camera.mDistanceEasing.mCurrent, Vec3::distance(pose.position, pose.target));
        camera.updateA();
        // The eye is rebuilt from distance and angles, hence the wider tolerance. The last pose is
        // the hardest: 400 up and 1 across is a pitch of about -89.9 degrees, close to straight
        // down.
        expectVec(camera.mPosition, pose.position, 2e-2f);
        expectVec(camera.mTarget, pose.target);
    }
}

TEST_F(MoveCameraTest, RollPlacesTheEyeByDistanceYawAndPitch) {
    mCamera.setMoveMode(Vx::tMoveCamera::MODE_ROLL);
    // The expected eye is target + 100 * (-sin yaw * cos pitch, -sin pitch, -cos yaw * cos pitch).
    // Yaw 90 gives x = 5 - 100 = -95; pitch 30 gives y = -50 and z = -86.6025, so a positive pitch
    // puts the eye below the target.
    const struct {
        float yaw, pitch;
        Vec3 eye;  // around a target at (5, 0, 0), 100 away
    } cases[] = {
        {0, 0, {5, 0, -100}},  // on -z
        {90, 0, {-95, 0, 0}},
        {180, 0, {5, 0, 100}},
        {0, 30, {5, -50, -86.6025f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw * 1000 + c.pitch);
        mCamera.mTargetEasing.setValue({5, 0, 0});
        mCamera.mDistanceEasing.setValue(100);
        mCamera.mYawEasing.setValue(c.yaw);
        mCamera.mPitchEasing.setValue(c.pitch);
        mCamera.updateA();
        expectVec(mCamera.mPosition, c.eye);
        // The angles read back through the camera's own yaw and pitch.
        const float yaw = mCamera.getYaw();
        // Half a turn may read back as -180 or 180; adding 360 to the negative form lets both
        // match the 180 case.
        EXPECT_NEAR(yaw < -179.0f ? yaw + 360.0f : yaw, c.yaw, 1e-2f);
        EXPECT_NEAR(mCamera.getPitch(), c.pitch, 1e-2f);
    }
    // The position easing adds an offset to the orbit position.
    mCamera.mPositionEasing.setValue({0, 10, 0});
    // The loop left yaw 0 and pitch 30 in place, so y becomes -50 + 10 = -40.
    mCamera.updateA();
    expectVec(mCamera.mPosition, {5, -40, -86.6025f});
}

// Starts one easing per case and expects isMoving to report it only if the mode uses it: Move
// ignores distance, Path ignores position but still counts fov, and Fix ignores even fov.
TEST_F(MoveCameraTest, IsMovingAsksTheEasingsOfTheMode) {
    using M = Vx::tMoveCamera;
    enum Running { POSITION, TARGET, DISTANCE, YAW, TWIST, FOV };
    const struct {
        uint8_t mode;
        Running running;
        bool moving;
    } cases[] = {
        {M::MODE_FIX, POSITION, false},  {M::MODE_FIX, FOV, false},       {M::MODE_MOVE, POSITION, true},
        {M::MODE_MOVE, TARGET, true},    {M::MODE_MOVE, DISTANCE, false}, {M::MODE_MOVE, TWIST, true},
        {M::MODE_ROLL, DISTANCE, true},  {M::MODE_ROLL, YAW, true},       {M::MODE_ROLL, FOV, true},
        {M::MODE_PATH, POSITION, false}, {M::MODE_PATH, FOV, true},       {M::MODE_OTHER, TARGET, false},
        {M::MODE_OTHER, TWIST, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << int(c.running));
        // Stops the easing left running by the previous case; otherwise it could make isMoving
        // true before this case has started its own.
        mCamera.reset();
        mCamera.setMoveMode(c.mode);
        EXPECT_FALSE(mCamera.isMoving());
        auto play = [](Vx::cEasing<float>& e) { e.play(Vx::iEasing::Normal, 10, 0, 0, 0.0f, 1.0f, true); };
        switch (c.running) {
            case POSITION:
                mCamera.mPositionEasing.play(Vx::iEasing::Normal, 10, 0, 0, {}, {1, 0, 0}, true);
                break;
            case TARGET:
                mCamera.mTargetEasing.play(Vx::iEasing::Normal, 10, 0, 0, {}, {1, 0, 0}, true);
                break;
            case DISTANCE:
                play(mCamera.mDistanceEasing);
                break;
            case YAW:
                play(mCamera.mYawEasing);
                break;
            case TWIST:
                play(mCamera.mTwistEasing);
                break;
            case FOV:
                play(mCamera.mFovEasing);
                break;
        }
        EXPECT_EQ(mCamera.isMoving(), c.moving);
    }
}

TEST_F(MoveCameraTest, ModeSwitchSeedsFovAndTwistOnlyWhenStopped) {
    mCamera.mFov = 50;
    mCamera.mTwist = 5;
    // Running before the switch, so Roll must leave it active, while the stopped twist easing
    // takes up the camera's 5.
    mCamera.mFovEasing.play(Vx::iEasing::Normal, 10, 0, 0, 40.0f, 60.0f, true);
    mCamera.setMoveMode(Vx::tMoveCamera::MODE_ROLL);
    EXPECT_TRUE(mCamera.mFovEasing.isActive());
    EXPECT_FLOAT_EQ(mCamera.mTwistEasing.mCurrent, 5);
    // The same mode again changes nothing.
    mCamera.mDistanceEasing.setValue(7);
    mCamera.setMoveMode(Vx::tMoveCamera::MODE_ROLL);
    EXPECT_FLOAT_EQ(mCamera.mDistanceEasing.mCurrent, 7);
    // Reset: Move, rate 1, every easing stopped on the default pose.
    mCamera.mTimeRate = 3;
    mCamera.reset();
    EXPECT_EQ(mCamera.getMoveMode(), Vx::tMoveCamera::MODE_MOVE);
    EXPECT_FLOAT_EQ(mCamera.mTimeRate, 1);
    EXPECT_FALSE(mCamera.mFovEasing.isActive());
    EXPECT_FLOAT_EQ(mCamera.mFovEasing.mCurrent, 40);
    expectVec(mCamera.mPositionEasing.mCurrent, {0, 200, -500});
    EXPECT_FLOAT_EQ(mCamera.mDistanceEasing.mCurrent, 0);
}

}  // namespace
