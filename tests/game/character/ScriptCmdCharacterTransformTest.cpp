// Command group 43, commands 0-53: position, rotation, body points, placement, facing and the
// velocity components, on the preset characters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ChrCommandWorld.h"
#include "character/cChrDamage.h"
#include "character/cChrTarget.h"
#include "character/cChrVelocity.h"
#include "character/tCharacter.h"
#include "flow/sAction.h"

namespace yoha::test {
namespace {

using ChrCommandTransformTest = ChrCommandWorld;

// Each component is checked on its own with an absolute tolerance, since positions and angles that
// pass through trigonometry or a matrix rarely come out exact. A NaN component fails here, because
// no difference to NaN is within a tolerance.
void expectNear(const Vx::Vec3& got, const Vx::Vec3& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// 8-23 and 26: reading and writing the position, the pending position and the rotation.
TEST_F(ChrCommandTransformTest, PositionPendingPositionAndPoints) {
    // Command 16 writes a request, not the position: command 8 still reads (1, 2, 3) straight
    // after it, and (10, 20, 30) once preUpdate() has applied the request.
    mChr->setPosition(Vx::Vec3(1.0f, 2.0f, 3.0f));
    run("43.16 r10, #10.0, #20.0, #30.0");
    expectNear(regVec(run("43.8 r10, r20"), 20), Vx::Vec3(1, 2, 3));
    mChr->preUpdate();
    expectNear(regVec(run("43.8 r10, r20"), 20), Vx::Vec3(10, 20, 30));
    // A request for one axis leaves NaN in the others, and preUpdate() skips a NaN axis. So x
    // becomes 5 while y and z keep the 20 and 30 of the request before.
    run("43.17 r10, #5.0");
    EXPECT_EQ(mChr->mPosRequest.x, 5.0f);
    EXPECT_TRUE(std::isnan(mChr->mPosRequest.y));
    EXPECT_TRUE(std::isnan(mChr->mPosRequest.z));
    mChr->preUpdate();
    expectNear(mChr->getPosition(), Vx::Vec3(5, 20, 30));

    // These act at once, with no preUpdate() between. Command 12 gives (1, 2, 3), 14 replaces y
    // with 7 and 23 adds -1 to z, so the result is (1, 7, 2).
    run("43.12 r10, #1.0, #2.0, #3.0");
    run("43.14 r10, #7.0");
    run("43.23 r10, #-1.0");
    expectNear(mChr->getPosition(), Vx::Vec3(1, 7, 2));
    // 20: on the circle of radius r by the pitch.
    mChr->mAngle.x = 0.0f;
    // Radius 50 and depth 9. At pitch 0 the point is (0, 50, 9) and at pitch 90 it is (50, 0, 9),
    // so x follows the sine of the pitch and y the cosine.
    run("43.20 r10, #50.0, #9.0");
    expectNear(mChr->getPosition(), Vx::Vec3(0, 50, 9));
    mChr->mAngle.x = 90.0f;
    run("43.20 r10, #50.0, #9.0");
    expectNear(mChr->getPosition(), Vx::Vec3(50, 0, 9));

    mChr->mGroundPos = Vx::Vec3(4.0f, -1.0f, 0.5f);
    expectNear(regVec(run("43.9 r10, r20"), 20), mChr->mGroundPos);
    mChr->mAngle = Vx::Vec3(1.0f, 2.0f, 3.0f);
    expectNear(regVec(run("43.26 r10, r20"), 20), Vx::Vec3(1, 2, 3));

    // 10 and 11 through the world matrix (no model: every joint name gives it).
    mChr->mModel.reset();
    // With an unrotated matrix the local point is just added to the position: (10, 20, 30) plus
    // (1, 2, 3) gives (11, 22, 33). The check of the instruction pointer shows that the joint name
    // was consumed too.
    mChr->mMatrix = Vx::Matrix();
    mChr->setPosition(Vx::Vec3(10.0f, 20.0f, 30.0f));
    run("43.10 r10, r20, $1.0, $2.0, $3.0, \"Head\"");
    EXPECT_EQ(mLastIp, end());
    expectNear(regVec(*mScripts.back(), 20), Vx::Vec3(11, 22, 33));
    // The number after the three angles picks the part of the matrix returned. Here 3 gives the
    // translation, 4 the x axis negated, and 7 a zero vector.
    run("43.11 r10, r20, $0.0, $0.0, $0.0, $3, \"Head\"");
    expectNear(regVec(*mScripts.back(), 20), Vx::Vec3(10, 20, 30));
    run("43.11 r10, r20, $0.0, $0.0, $0.0, $4, \"\"");
    expectNear(regVec(*mScripts.back(), 20), Vx::Vec3(-1, 0, 0));
    run("43.11 r10, r20, $0.0, $0.0, $0.0, $7, \"\"");
    expectNear(regVec(*mScripts.back(), 20), Vx::Vec3());
    // With 0 the x axis is returned, turned by the angles passed in. The world matrix has no
    // rotation of its own, so the result must equal the x axis of a plain 90 degree yaw matrix.
    run("43.11 r10, r20, $0.0, $90.0, $0.0, $0, \"\"");
    expectNear(regVec(*mScripts.back(), 20),
               Vx::Matrix::fromEulerDegrees(Vx::Vec3(0.0f, 90.0f, 0.0f)).getAxis(Vx::AxisX));
}

// 27-36: angles, their wrap and the easings that setting them stops.
TEST_F(ChrCommandTransformTest, RotationTiltAndEasings) {
    // An easing left running would overwrite the angle in later updates, so it is started here to
    // show that command 27 stops it and clears its end value.
    mChr->getEaseAngle().play(Vx::iEasing::Normal, 10.0f, 0, 2.0f, Vx::Vec3(), Vx::Vec3(0, 90, 0), false);
    // The wrap works per axis: 370 - 360 = 10, -190 + 360 = 170 and 720 - 2 * 360 = 0.
    mChr->mAngle = Vx::Vec3(370.0f, -190.0f, 720.0f);
    run("43.27 r10");
    expectNear(mChr->mAngle, Vx::Vec3(10, 170, 0));
    EXPECT_FALSE(mChr->getEaseAngle().isActive());
    EXPECT_EQ(mChr->getEaseAngle().mEnd, Vx::Vec3());

    struct CASE {
        float mYaw;
        float mWant;
    };
    // Command 28 snaps the yaw to a side by its sign: 45 goes to 90 and -45 to -90. A yaw of 0
    // counts as the negative side, and 350 does too, being the same direction as -10.
    for (const CASE& c : {CASE{0.0f, -90.0f}, CASE{45.0f, 90.0f}, CASE{-45.0f, -90.0f}, CASE{350.0f, -90.0f}}) {
        mChr->mAngle.y = c.mYaw;
        run("43.28 r10");
        EXPECT_EQ(mChr->mAngle.y, c.mWant) << c.mYaw;
    }

    mChr->getEaseAngle().play(Vx::iEasing::Normal, 10.0f, 0, 2.0f, Vx::Vec3(), Vx::Vec3(0, 90, 0), false);
    // Command 29 sets (1, 2, 3), 33 adds 1 to each axis for (2, 3, 4), and 32 then replaces z,
    // which leaves (2, 3, -5).
    run("43.29 r10, #1.0, #2.0, #3.0");
    EXPECT_FALSE(mChr->getEaseAngle().isActive());
    run("43.33 r10, #1.0, #1.0, #1.0");
    run("43.32 r10, #-5.0");
    expectNear(mChr->mAngle, Vx::Vec3(2, 3, -5));

    run("43.34 r10, #0.25");
    EXPECT_EQ(mChr->mTurnRate, 0.25f);
    // The argument is cut to its low byte: 0x101 is stored as 1.
    run("43.35 r10, #0x101");
    EXPECT_EQ(mChr->mTiltAxis, 1u);
    mChr->getEaseTilt().play(Vx::iEasing::Normal, 10.0f, 0, 2.0f, 0.0f, 30.0f, false);
    // Setting the tilt moves both the current value and the end of the easing to 12, so nothing is
    // left that would pull the tilt on toward 30.
    run("43.36 r10, #12.0");
    EXPECT_FALSE(mChr->getEaseTilt().isActive());
    EXPECT_EQ(mChr->getEaseTilt().mCurrent, 12.0f);
    EXPECT_EQ(mChr->getEaseTilt().mEnd, 12.0f);
    mChr->getEaseTilt().play(Vx::iEasing::Normal, 10.0f, 0, 2.0f, 0.0f, 30.0f, false);
    mChr->getEaseTilt().update(5.0f);
    // The value is read half way, before command 7 runs. That command freezes the tilt where it
    // is: start and end both become this value instead of jumping to 0 or 30.
    const float tilt = mChr->getEaseTilt().mCurrent;
    mChr->getEaseAngle().play(Vx::iEasing::Normal, 10.0f, 0, 2.0f, Vx::Vec3(), Vx::Vec3(0, 90, 0), false);
    run("43.7 r10");
    EXPECT_FALSE(mChr->getEaseAngle().isActive());
    EXPECT_FALSE(mChr->getEaseTilt().isActive());
    EXPECT_EQ(mChr->getEaseTilt().mStart, tilt);
    EXPECT_EQ(mChr->getEaseTilt().mEnd, tilt);

    mChr->getEasePosY().play(Vx::iEasing::Normal, 10.0f, 0, 2.0f, 0.0f, 30.0f, false);
    run("43.6 r10");
    EXPECT_FALSE(mChr->getEasePosY().isActive());
    EXPECT_EQ(mChr->getEasePosY().mCurrent, 0.0f);

    mChr->mDamage->mHitAngle = 33.0f;
    run("43.39 r10");
    EXPECT_EQ(mChr->mAngle.y, 33.0f);
}

// 37, 38 and 40 turn at once: to the angle in free 3D play, else to the side of it.
TEST_F(ChrCommandTransformTest, Facing) {
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    // The yaws in the table follow from this centre. A target at +x gives -90 to the side. In mode
    // 2 the offset (100, 100) in x and z gives atan2(-100, -100) = -135, and (-100, -100) gives
    // atan2(100, 100) = 45. The height of 80 against 50 in the last rows must not change anything.
    mChr->mCenter = Vx::Vec3(0.0f, 50.0f, 0.0f);
    struct CASE {
        uint8_t mPlayMode;
        Vx::Vec3 mTarget;
        float mYaw;
    };
    const CASE cases[] = {
        {1, {100.0f, 50.0f, 100.0f}, -90.0f},
        {2, {100.0f, 50.0f, 100.0f}, -135.0f},
        {1, {-100.0f, 80.0f, -100.0f}, 90.0f},
        {2, {-100.0f, 80.0f, -100.0f}, 45.0f},
    };
    cChrTarget& target = *mChr->mTarget;
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mPlayMode) << " x " << c.mTarget.x);
        mGame->mPlayMode = c.mPlayMode;
        boar->mCenter = c.mTarget;
        // The angle is cleared before each of the three commands. Without that, the turn made by
        // one command would let the next one pass even if it did nothing.
        mChr->mAngle = Vx::Vec3();
        run("43.37 r10, r11", {{11, handle(boar)}});
        EXPECT_NEAR(mChr->mAngle.y, c.mYaw, 1e-3f);
        EXPECT_EQ(mChr->mAngle.x, 0.0f) << "the pitch stays";

        mChr->mAngle = Vx::Vec3();
        target.mKind = cChrTarget::KIND_POSITION;
        target.mPoint = c.mTarget;
        // Command 38 takes its point from the character's target, and register 3 reports whether
        // there was one: 1 here, 0 once the kind is KIND_NONE.
        EXPECT_EQ(reg(run("43.38 r10"), 3), 1u);
        EXPECT_NEAR(mChr->mAngle.y, c.mYaw, 1e-3f);

        mChr->mAngle = Vx::Vec3();
        // Command 40 finds the other character by the id stored here, not by a handle in a
        // register.
        mChr->mThrowPartner = boar->getId();
        run("43.40 r10");
        EXPECT_NEAR(mChr->mAngle.y, c.mYaw, 1e-3f);
    }
    // With no target, no throw partner and a null handle, none of the three commands may turn the
    // character. A yaw of 12 is used because no facing rule gives it.
    mChr->mAngle = Vx::Vec3(0.0f, 12.0f, 0.0f);
    target.mKind = cChrTarget::KIND_NONE;
    EXPECT_EQ(reg(run("43.38 r10"), 3), 0u);
    mChr->mThrowPartner = 0;
    run("43.40 r10");
    run("43.37 r10, #0");
    EXPECT_EQ(mChr->mAngle.y, 12.0f);
    mGame->mPlayMode = 1;
}

// 41 and 42 place at locators and onto the ground by the locator's floor mode; 24 and 1.
TEST_F(ChrCommandTransformTest, LocatorsGroundAndTakeonJoints) {
    cBgDatabase::LOCATOR_T gate;
    gate.mName = "Gate";
    gate.mPosition = Vx::Vec3(100.0f, 200.0f, 0.0f);
    gate.mRotation = 45.0f;
    // Floor mode 0 drops the character to the ground under the locator, so the height of 200 ends
    // at the floor's 10. Mode 3 on the fallback keeps the locator's own height of 100 above the
    // same floor.
    gate.mFloor = 0;
    cBgDatabase::LOCATOR_T fallback;
    fallback.mName = "-";
    fallback.mPosition = Vx::Vec3(-50.0f, 100.0f, 0.0f);
    fallback.mRotation = 90.0f;
    fallback.mFloor = 3;

    run("43.42 r10, \"Gate\"");
    EXPECT_EQ(mLastIp, end());
    expectNear(mChr->getPosition(), Vx::Vec3());  // no stage: nothing moves
    addStage(GroundShapes().floor(10.0f, -1000.0f, 1000.0f), {gate, fallback});

    // Placement replaces the whole rotation: the pitch and roll of 5 are cleared and the yaw comes
    // from the locator's 45. The running easing has to stop as well, or it would turn the
    // character away again.
    mChr->mAngle = Vx::Vec3(5.0f, 0.0f, 5.0f);
    mChr->getEaseAngle().play(Vx::iEasing::Normal, 10.0f, 0, 2.0f, Vx::Vec3(), Vx::Vec3(0, 90, 0), false);
    run("43.42 r10, \"Gate\"");
    expectNear(mChr->getPosition(), Vx::Vec3(100, 10, 0));
    expectNear(mChr->mAngle, Vx::Vec3(0, 45, 0));
    EXPECT_FALSE(mChr->getEaseAngle().isActive());
    run("43.42 r10, \"Nowhere\"");
    expectNear(mChr->getPosition(), Vx::Vec3(-50, 100, 0));  // an absent name is "-"

    mGame->mStage.mArea.mLocatorName = "Gate";
    run("43.41 r10");
    expectNear(mChr->getPosition(), Vx::Vec3(100, 10, 0));
    mGame->mStage.mArea.mLocatorName.clear();
    run("43.41 r10");
    expectNear(mChr->getPosition(), Vx::Vec3(-50, 100, 0));
    // A null character still has its argument consumed, so the script goes on at the right
    // instruction.
    run("43.41 #0");
    EXPECT_EQ(mLastIp, end());

    // Command 24 applies a floor mode at the present position. Passing -1 leaves y at 100, and 0
    // drops it to the floor's 10, while x and z stay.
    run("43.24 r10, #-1");
    expectNear(mChr->getPosition(), Vx::Vec3(-50, 100, 0));
    run("43.24 r10, #0");
    expectNear(mChr->getPosition(), Vx::Vec3(-50, 10, 0));

    // 1 appends the model's joint; a missing one is logged and changes nothing.
    const size_t joints = mChr->mGroundJoints.size();
    run("43.1 r10, \"Head\"");
    ASSERT_EQ(mChr->mGroundJoints.size(), joints + 1);
    mark();
    run("43.1 r10, \"Tail\"");
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(mChr->mGroundJoints.size(), joints + 1);
    EXPECT_EQ(countInLog("chrMove_addTakeonJoint: Transform not found (Puppet:Tail)"), 1u);

    run("43.0 r10, $1.0, $2.0, $3.0, \"Neck\", \"Hip\"");
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(mChr->mBaseOffset, Vx::Vec3(1, 2, 3));
    EXPECT_EQ(mChr->getCenterJointName(), "Neck");
    EXPECT_EQ(mChr->mBaseJoint, "Hip");
}

// 43-53 on the components, 2-5 stop them; indices past 4 change nothing.
TEST_F(ChrCommandTransformTest, VelocityComponents) {
    cChrVelocity& gravity = *mChr->mVelocities[1];
    // The component index is cut to its low byte, so 0x101 addresses component 1.
    run("43.43 r10, #2.0, $0x101");
    EXPECT_EQ(gravity.mSpeed, 2.0f);
    run("43.44 r10, #-0.5, $1");
    EXPECT_EQ(gravity.mAcceleration, -0.5f);
    // Speed: 2 + 1 = 3, then 3 * 2 = 6. Acceleration: -0.5 - 0.5 = -1, then -1 * 3 = -3. Adding
    // and scaling are mixed so that a swapped pair of commands would give other numbers.
    run("43.46 r10, #1.0, $1");
    run("43.48 r10, #2.0, $1");
    run("43.47 r10, #-0.5, $1");
    run("43.49 r10, #3.0, $1");
    EXPECT_EQ(gravity.mSpeed, 6.0f);
    EXPECT_EQ(gravity.mAcceleration, -3.0f);
    tScriptCmd& speed = run("43.50 r10, $1");
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(regFloat(speed, 6), 6.0);
    // The raw register contents are compared, so register 3 has to carry the same bits as the
    // floating-point result in register 6.
    EXPECT_EQ(reg(speed, 3), reg(speed, 6));
    EXPECT_EQ(regFloat(run("43.51 r10, $1"), 6), -3.0);

    // 45: the acceleration takes the speed's sign; a speed of 0 leaves it.
    cChrVelocity& plain = *mChr->mVelocities[0];
    struct CASE {
        float mSpeed;
        float mWant;
    };
    for (const CASE& c : {CASE{0.0f, 7.0f}, CASE{2.0f, 0.5f}, CASE{-2.0f, -0.5f}}) {
        plain.mSpeed = c.mSpeed;
        // The 7 is written again for every case, so the row with speed 0 can show that the old
        // acceleration was left alone.
        plain.mAcceleration = 7.0f;
        run("43.45 r10, #0.5, $0");
        EXPECT_EQ(plain.mAcceleration, c.mWant) << c.mSpeed;
    }

    mChr->mAngle.y = 30.0f;
    // The angle is taken relative to the character's yaw at the time of the call: 30 + 15 = 45.
    run("43.53 r10, #15.0, $3");
    EXPECT_EQ(mChr->mVelocity3.mAngle, 45.0f);
    run("43.52 r10, #-1.0, $4");
    EXPECT_EQ(mChr->mVelocity4.mDirection.x, -1.0f);
    run("43.52 r10, #9.0, $0");

    // Stops: 2 the plain and angle ones, 3 gravity, 4 angle and direction.
    for (cChrVelocity* v : mChr->mVelocities) {
        // All components get a speed and acceleration of 1 first, so that each stop command shows
        // both what it clears and what it leaves running.
        v->mSpeed = 1.0f;
        v->mAcceleration = 1.0f;
    }
    run("43.2 r10");
    EXPECT_EQ(mChr->mVelocities[0]->mSpeed, 0.0f);
    EXPECT_EQ(mChr->mVelocities[2]->mAcceleration, 0.0f);
    EXPECT_EQ(mChr->mVelocities[3]->mSpeed, 0.0f);
    EXPECT_EQ(mChr->mVelocities[1]->mSpeed, 1.0f);
    EXPECT_EQ(mChr->mVelocities[4]->mSpeed, 1.0f);
    run("43.3 r10");
    EXPECT_EQ(mChr->mVelocities[1]->mAcceleration, 0.0f);
    run("43.4 r10");
    EXPECT_EQ(mChr->mVelocities[4]->mSpeed, 0.0f);
    EXPECT_EQ(mChr->mVelocity4.mDirection, Vx::Vec3(1, 0, 0));
    mChr->mVelocities[0]->mSpeed = 3.0f;
    run("43.5 r10, #1");
    EXPECT_EQ(mChr->mVelocities[0]->mSpeed, 0.0f);

    // Component 5 and a stale character: arguments consumed, nothing changed, results 0.
    uint64_t gone = 0;
    {
        // The handle is taken while the character is alive, and the block's end destroys it, so
        // the value is a stale handle and not merely a null one.
        auto dead = std::make_unique<tCharacter>();
        gone = handle(dead.get());
    }
    struct REFUSED_T {
        std::string mLine;
        uint64_t mR6;
    };
    // The second column is the value expected in register 6. The speed query writes 0 when it is
    // refused, while the other commands leave the register unset. Register 20 starts at 77, which
    // shows that the position query wrote nothing to its output either.
    const REFUSED_T refused[] = {
        {"43.43 r10, #5.0, $5", kUnset},
        {"43.50 r10, $5", 0},
        {"43.50 r11, $1", 0},
        {"43.12 r11, #1.0, #2.0, #3.0", kUnset},
        {"43.8 r11, r20", kUnset},
        {"43.42 r11, \"Gate\"", kUnset},
    };
    for (const REFUSED_T& c : refused) {
        SCOPED_TRACE(c.mLine);
        tScriptCmd& s = run(c.mLine, {{11, gone}, {20, 77}});
        EXPECT_EQ(mLastIp, end());
        EXPECT_EQ(reg(s, 6), c.mR6);
        EXPECT_EQ(reg(s, 20), 77u);
    }
    // The stops above left every speed at 0, so a refused write that landed on some valid
    // component instead would show up here.
    for (cChrVelocity* v : mChr->mVelocities) EXPECT_EQ(v->mSpeed, 0.0f);
    run("43.110 r10");
    EXPECT_EQ(mLastIp, -1) << "past the last command";
}

// An enemy's own script under the frame loop: it starts its spawn move, looks at the puppet by
// name, turns to it once the look target resolves and then walks by its first velocity
// component.
TEST_F(ChrCommandTransformTest, AnEnemySpawnsFacesThePuppetAndWalks) {
    startCharacterProcesses();
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    mChr->setPosition(Vx::Vec3(400.0f, 0.0f, 0.0f));
    boar->setPosition(Vx::Vec3(0.0f, 0.0f, 60.0f));
    boar->mAngle.y = 90.0f;
    boar->mAction = 13;
    boar->mEnemy->mEntryTarget = Vx::Vec3(40.0f, 0.0f, 0.0f);
    // The look loop repeats command 38 a frame apart until register 3 is no longer 0, then copies
    // that result to register 20, where the test can read it after later commands. The idle loop
    // keeps the script from running off its end.
    const auto result = tools::assembleVxs(
        ".script 1 8 16\n    42.101 r10\n    42.84 r10, \"Puppet\"\n"
        "look: 1.0 n16=1\n    43.38 r10\n    2.1 @look\n    4.1 r20, r3\n"
        "    43.43 r10, #4.0, $0\nidle: 1.0 n16=1\n    2.0 @idle\n");
    ASSERT_TRUE(result.ok()) << result.errorText();
    boar->mScript = std::make_unique<tScriptCmd>(result.mImage, "Boar.vxs", nullptr);
    tScriptCmd& script = *boar->mScript;
    // The script addresses its own character through register 10, so the handle has to be in place
    // before the first frame runs.
    script.getRecord(1)[10] = handle(boar);
    const auto frame = [this] {
        mGame->update();
        mTasks->updateFrame();
    };
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_NEAR(boar->getPosition().z, 0.0f, 1e-3f) << "the spawn move ends in the plane";
    EXPECT_FALSE(boar->mEnemy->isEntering());
    EXPECT_EQ(script.getRecord(1)[20], 1u) << "the look target resolved";
    EXPECT_EQ(boar->mAngle.y, -90.0f) << "facing the puppet at +x";
    // The position is sampled after the spawn move has ended, so the growth in x measured over the
    // next five frames comes from the walk and not from the entry toward x = 40.
    const float x = boar->getPosition().x;
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_GT(boar->getPosition().x, x + 5.0f) << "walking toward the puppet";
}

}  // namespace
}  // namespace yoha::test
