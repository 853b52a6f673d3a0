#include "graphics/tPathCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/sCamera.h"

namespace {

using Vx::Vec3;
using Group = Vx::tPathCamera::Group;
using Key = Vx::tPathCamera::cKey;

void expectVec(const Vec3& actual, const Vec3& expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

bool isFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class PathCameraTest : public ::testing::Test {
protected:
    void SetUp() override { mCamera.setMoveMode(Vx::tPathCamera::MODE_PATH); }

    // count keys 10 time units apart along x from x0; twist i and fov 40 + i at key i.
    Group* addLine(int count, float x0, float step = 10.0f) {
        Group* group = mCamera.addGroup();
        for (int i = 0; i < count; ++i) {
            const float x = x0 + 100.0f * static_cast<float>(i);
            group->addKey(step * static_cast<float>(i), {x, 0, 0}, {x, 0, 100}, static_cast<float>(i),
                          40.0f + static_cast<float>(i));
        }
        return group;
    }
    // One frame of the path: the time first, then the pose (the order of a frame's update
    // is the other way round; tests that look at one step at a time call them directly).
    void step() {
        mCamera.updatePath();
        mCamera.updateMove(false);
    }

    Vx::sCamera mCameras{1280, 720};
    Vx::tPathCamera mCamera{0};
};

TEST_F(PathCameraTest, OneOrTwoKeysHoldTheFirstKeysPose) {
    for (int count : {1, 2}) {
        SCOPED_TRACE(count);
        mCamera.clearGroups();
        addLine(count, 50);
        for (float t : {0.0f, 3.0f, 10.0f, 25.0f}) {
            SCOPED_TRACE(t);
            mCamera.mTime = t;
            mCamera.evaluate();
            expectVec(mCamera.mPosition, {50, 0, 0});
            expectVec(mCamera.mTarget, {50, 0, 100});
            EXPECT_NEAR(mCamera.mTwist, 0.0f, 1e-5f);
            EXPECT_NEAR(mCamera.mFov, 40.0f, 1e-4f);
            EXPECT_EQ(mCamera.mbEvaluated, 1);
        }
    }
}

TEST_F(PathCameraTest, SplinePassesThroughTheKeys) {
    addLine(5, 0);
    const struct {
        float time;
        Vec3 position;
        float twist;
    } cases[] = {
        {0, {0, 0, 0}, 0},    {10, {100, 0, 0}, 1}, {15, {150, 0, 0}, 1.5f},
        {30, {300, 0, 0}, 3}, {40, {400, 0, 0}, 4}, {55, {400, 0, 0}, 4},  // past the end: the last key
        {-5, {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        mCamera.mTime = c.time;
        mCamera.evaluate();
        expectVec(mCamera.mPosition, c.position);
        EXPECT_NEAR(mCamera.mTwist, c.twist, 1e-4f);
        EXPECT_NEAR(mCamera.mFov, 40.0f + c.twist, 1e-4f);
    }
}

TEST_F(PathCameraTest, ParameterOfATime) {
    Group group;
    for (float t : {20.0f, 40.0f, 60.0f}) group.addKey(t, {}, {}, 0, 40);
    const struct {
        float time, u;
    } cases[] = {
        {-1, 0}, {0, 0}, {10, 0.5f}, {20, 0}, {30, 0.5f}, {40, 1}, {50, 1.5f}, {60, 2}, {90, 2},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Vx::tPathCamera::calcParameter(group, c.time), c.u) << c.time;
    }
    // Two keys at one time give the segment's start, not 0 / 0.
    Group same;
    for (float t : {0.0f, 10.0f, 10.0f, 20.0f}) same.addKey(t, {}, {}, 0, 40);
    EXPECT_FLOAT_EQ(Vx::tPathCamera::calcParameter(same, 10), 1.0f);
    EXPECT_FLOAT_EQ(Vx::tPathCamera::calcParameter(same, 15), 2.5f);
    Group first;
    for (float t : {10.0f, 10.0f, 20.0f}) first.addKey(t, {}, {}, 0, 40);
    EXPECT_FLOAT_EQ(Vx::tPathCamera::calcParameter(first, 10), 0.0f);
}

TEST_F(PathCameraTest, SwitchAtTheEndCarriesTheOvershoot) {
    Group* first = addLine(4, 0);
    Group* second = addLine(4, 1000);
    mCamera.setNext(1, 0);
    EXPECT_EQ(first->mpNext, second);
    mCamera.mTime = 29.5f;
    mCamera.mTimeRate = 1.0f;
    mCamera.updatePath();
    EXPECT_EQ(mCamera.mbSwitchPending, 1);
    EXPECT_EQ(mCamera.mbEnded, 0);
    EXPECT_FLOAT_EQ(mCamera.mPrevTime, 29.5f);
    mCamera.updateMove(false);
    EXPECT_EQ(mCamera.mCurrentGroup, 1);
    EXPECT_EQ(mCamera.mNextGroup, Vx::tPathCamera::kNoGroup);
    EXPECT_FLOAT_EQ(mCamera.mTime, 0.5f);
    EXPECT_EQ(second->mpPrev, first);
    EXPECT_EQ(second->mbStartFromCamera, 0);
    // The spline enters the new group from the old group's key before its last.
    const Key* keys[4];
    second->getControlKeys(0.05f, keys);
    EXPECT_EQ(keys[0], first->getKey(2));
    EXPECT_EQ(keys[1], second->getKey(0));
    EXPECT_GT(mCamera.mPosition.x, 1000.0f);

    // Without a next group the second group ends and holds.
    for (int i = 0; i < 40; ++i) step();
    EXPECT_EQ(mCamera.mbEnded, 1);
    EXPECT_FLOAT_EQ(mCamera.mTime, 30.0f);
    expectVec(mCamera.mPosition, {1300, 0, 0});
}

TEST_F(PathCameraTest, SwitchInTheMiddleStartsFromTheCamerasPose) {
    addLine(4, 0);
    Group* second = addLine(4, 1000);
    mCamera.setNext(1, 0);
    mCamera.mTime = 15;
    mCamera.mPosition = {7, 8, 9};
    mCamera.mTarget = {1, 1, 1};
    mCamera.mTwist = 3;
    mCamera.mFov = 33;
    mCamera.mbSwitchPending = 1;  // as a script asks for it
    mCamera.updateMove(false);
    EXPECT_EQ(mCamera.mCurrentGroup, 1);
    EXPECT_FLOAT_EQ(mCamera.mTime, 0.0f);
    EXPECT_EQ(second->mbStartFromCamera, 1);
    EXPECT_FLOAT_EQ(second->mStartKey.mTime, 0.0f);
    // At time 0 the camera stays where it was; then it heads for the second key.
    expectVec(mCamera.mPosition, {7, 8, 9});
    expectVec(mCamera.mTarget, {1, 1, 1});
    EXPECT_NEAR(mCamera.mTwist, 3, 1e-4f);
    EXPECT_NEAR(mCamera.mFov, 33, 1e-4f);
    mCamera.mTime = 10;
    mCamera.evaluate();
    expectVec(mCamera.mPosition, {1100, 0, 0});
}

TEST_F(PathCameraTest, RepeatNextLoopsAndWithoutItTheNextIsUsedOnce) {
    addLine(4, 0);
    addLine(4, 1000);
    // A group that names itself with repeat loops for ever.
    mCamera.setNext(0, 1);
    for (int i = 0; i < 100; ++i) {
        step();
        EXPECT_EQ(mCamera.mCurrentGroup, 0);
        EXPECT_EQ(mCamera.mbEnded, 0);
        ASSERT_LT(mCamera.mTime, 31.0f);
    }
    EXPECT_EQ(mCamera.mNextGroup, 0);

    // Two groups alternate: each switch keeps the named next group, so the script names
    // the other one once it is in; the spline links follow.
    mCamera.setNext(1, 1);
    int switches = 0;
    uint16_t group = mCamera.mCurrentGroup;
    for (int i = 0; i < 200; ++i) {
        step();
        if (mCamera.mCurrentGroup != group) {
            ++switches;
            group = mCamera.mCurrentGroup;
            EXPECT_EQ(mCamera.mNextGroup, group);  // repeat kept the index
            mCamera.setNext(group == 0 ? 1 : 0, 1);
        }
        EXPECT_EQ(mCamera.mbEnded, 0);
    }
    EXPECT_GE(switches, 5);
    EXPECT_EQ(mCamera.getGroup(0)->mpNext, mCamera.getGroup(1));
    EXPECT_EQ(mCamera.getGroup(1)->mpNext, mCamera.getGroup(0));

    // Without repeat the next index is used once.
    mCamera.setNext(group == 0 ? 1 : 0, 0);
    for (int i = 0; i < 100; ++i) step();
    EXPECT_EQ(mCamera.mNextGroup, Vx::tPathCamera::kNoGroup);
    EXPECT_EQ(mCamera.mbEnded, 1);
}

TEST_F(PathCameraTest, SetTimeAndTheEnds) {
    addLine(4, 0);
    mCamera.setTime(-1);
    EXPECT_FLOAT_EQ(mCamera.mTime, 30.0f);
    EXPECT_EQ(mCamera.mbEnded, 1);
    mCamera.setTimeRate(0.5f);
    EXPECT_FLOAT_EQ(mCamera.mTime, 15.0f);
    EXPECT_EQ(mCamera.mbEnded, 0);
    addLine(2, 0);
    mCamera.setNext(1, 0);
    mCamera.setTime(-1);
    EXPECT_EQ(mCamera.mbEnded, 0);  // a next group follows
    mCamera.setNext(Vx::tPathCamera::kNoGroup, 0);
    EXPECT_EQ(mCamera.getGroup(0)->mpNext, nullptr);
    mCamera.setNext(7, 0);  // out of range: no link, and no group to switch to
    EXPECT_EQ(mCamera.getGroup(0)->mpNext, nullptr);

    // Backwards past the start: time 0 and ended.
    mCamera.mTime = 0.5f;
    mCamera.mTimeRate = -1.0f;
    mCamera.updatePath();
    EXPECT_FLOAT_EQ(mCamera.mTime, 0.0f);
    EXPECT_EQ(mCamera.mbEnded, 1);
    // Not playing, or not in mode Path: the time stands.
    mCamera.mTimeRate = 1.0f;
    mCamera.mbPlaying = 0;
    mCamera.updatePath();
    EXPECT_FLOAT_EQ(mCamera.mTime, 0.0f);
    mCamera.mbPlaying = 1;
    mCamera.setMoveMode(Vx::tPathCamera::MODE_MOVE);
    mCamera.mbEvaluated = 1;
    mCamera.updatePath();
    EXPECT_FLOAT_EQ(mCamera.mTime, 0.0f);
    EXPECT_EQ(mCamera.mbEvaluated, 0);
}

TEST_F(PathCameraTest, ShortAndMissingGroupsNeverReadOutside) {
    // No group, and an empty group: the pose stays.
    mCamera.mPosition = {1, 2, 3};
    mCamera.evaluate();
    expectVec(mCamera.mPosition, {1, 2, 3});
    mCamera.addGroup();
    mCamera.mTime = 5;
    mCamera.evaluate();
    expectVec(mCamera.mPosition, {1, 2, 3});
    mCamera.mCurrentGroup = 9;
    mCamera.evaluate();
    expectVec(mCamera.mPosition, {1, 2, 3});

    // A previous group with one key gives that key, an empty one this group's first key.
    Group previous;
    previous.addKey(0, {-50, 0, 0}, {}, 0, 40);
    Group empty;
    Group group;
    for (int i = 0; i < 4; ++i) group.addKey(10.0f * i, {100.0f * i, 0, 0}, {}, 0, 40);
    const Key* keys[4];
    group.mpPrev = &previous;
    group.getControlKeys(0.5f, keys);
    EXPECT_EQ(keys[0], previous.getKey(0));
    group.mpPrev = &empty;
    group.getControlKeys(0.5f, keys);
    EXPECT_EQ(keys[0], group.getKey(0));
    // A next group with one key: the spline ends on this group's last key.
    group.mpPrev = nullptr;
    group.mpNext = &previous;
    group.getControlKeys(2.5f, keys);
    EXPECT_EQ(keys[3], group.getKey(3));
    group.mpNext = &group;
    group.getControlKeys(2.5f, keys);
    EXPECT_EQ(keys[3], group.getKey(1));

    // Keys sharing a time give a finite pose all along.
    mCamera.clearGroups();
    EXPECT_EQ(mCamera.getGroupCount(), 0u);
    Group* same = mCamera.addGroup();
    for (float t : {0.0f, 10.0f, 10.0f, 10.0f, 20.0f}) same->addKey(t, {t, 0, 0}, {t, 0, 1}, t, 40);
    for (float t = -1; t <= 21; t += 0.5f) {
        mCamera.mTime = t;
        mCamera.evaluate();
        EXPECT_TRUE(isFinite(mCamera.mPosition)) << t;
        EXPECT_TRUE(std::isfinite(mCamera.mTwist)) << t;
    }
}

TEST_F(PathCameraTest, ResetAndTheFrameUpdate) {
    addLine(4, 0);
    mCamera.mbSwitchPending = 1;
    mCamera.mbEvaluated = 1;
    mCamera.reset();
    EXPECT_EQ(mCamera.mbSwitchPending, 0);
    EXPECT_EQ(mCamera.mbEvaluated, 0);
    EXPECT_EQ(mCamera.getMoveMode(), Vx::tPathCamera::MODE_MOVE);

    // Through the task update: the pose of the time before this frame's advance.
    mCamera.setMoveMode(Vx::tPathCamera::MODE_PATH);
    mCamera.mTime = 10;
    mCamera.updateA();
    expectVec(mCamera.mPosition, {100, 0, 0});
    EXPECT_FLOAT_EQ(mCamera.mTime, 11.0f);
    EXPECT_EQ(mCamera.mbEvaluated, 0);  // cleared by the time step that follows
}

}  // namespace
