/*
 * Checks how a character finds, keeps and loses the ground, and how the movement helpers around it
 * turn, steer and place it. The ground tests build a stage from flat floors, create a character
 * with villager(), and either call groundFrame() for a full probe and ground step or call one
 * stage alone. They then read the flag words, the velocity and the remembered ground back from the
 * character. The last test hands the same work to the running character processes, so the frame
 * loop itself drives the walk, the fall and the landing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "flow/sAction.h"
#include "game/character/GroundWorld.h"
#include "particle/sEffect.h"
#include "stage/cBgObjectPlane.h"
#include "stage/cBgObjectSphere.h"
#include "system/Hash.h"

namespace {

using Vx::Vec3;
using yoha::test::GroundShapes;
using C = tCharacter;

// A plane receiver over the whole test area that keeps the hits it was offered.
class RecordingReceiver : public iEffectReceiver {
public:
    uint32_t getTypeId() const override { return 1; }
    Vx::Vec2 getSize() const override { return {100000.0f, 100000.0f}; }
    // Accepts each hit, so the effect code treats this receiver as struck. The copy kept in
    // mOffered is what the test reads afterwards.
    bool acceptsHit(const EFFECT_HIT_T& hit) const override {
        mOffered.push_back(hit);
        return true;
    }
    // Mutable because acceptsHit() is const in the interface and still has to record.
    mutable std::vector<EFFECT_HIT_T> mOffered;
};

// Adds the shared ground step to the stage, camera and character helpers that the base world
// provides.
class GroundTest : public yoha::test::GroundWorld {
protected:
    // One ground frame of the character: the post-process probe (as the pass resets and runs
    // it) and the phase-C ground step.
    static void groundFrame(tCharacter& character) {
        // The results of the last probe are cleared first, then refilled, and only then acted on.
        // Without the reset, a floor found a frame earlier could still count after the character
        // has left it.
        character.resetGroundResults();
        character.probeGround();
        character.updateGround();
    }
};

// Landing, walking off and staying in the air, stage by stage.
TEST_F(GroundTest, LandingAndLeavingTheGround) {
    struct Case {
        const char* mName;
        float mFloor;         // floor height; NaN: no stage
        float mStart;         // start height
        float mFall;          // vertical speed
        // As the cases below show, -1 lands normally, -2 refuses the ground only while
        // ACT_FLAG_TDOWN is set, and -3 refuses it altogether.
        int16_t mLandAction;  // mLandAction
        bool mTdown;
        bool mLands;
        bool mAirborne;
    };
    // NaN cannot be mistaken for a real floor height, but it also compares unequal to itself, so
    // the loop has to test it with std::isnan.
    const float kNoStage = NAN;
    // The second and third cases bracket the landing reach at a fall speed of 15: from 30 above
    // the floor the character lands in this frame, from 40 it stays in the air.
    const Case cases[] = {
        {"no stage: ground at 0", kNoStage, 10.0f, -15.0f, -1, false, true, false},
        {"30 above falling 15 lands", 0.0f, 30.0f, -15.0f, -1, false, true, false},
        {"40 above falling 15 does not", 0.0f, 40.0f, -15.0f, -1, false, false, true},
        {"no ground contact at all", 0.0f, 5.0f, -15.0f, -3, false, false, true},
        {"no landing while taken down", 0.0f, 5.0f, -15.0f, -2, true, false, true},
        {"-2 without Tdown lands", 0.0f, 5.0f, -15.0f, -2, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // With NaN no stage is added, and the character is still expected to land at height 0.
        if (!std::isnan(c.mFloor)) addStage(GroundShapes().floor(c.mFloor, -500, 500));
        tCharacter& character = *villager(Vec3(0, c.mStart, 0));
        // The airborne state lives in two flag words, one for the action and one for the state.
        // Both are set so that the frame begins as a real fall.
        character.setFlag(1, C::ACT_FLAG_FLOAT);
        character.setFlag(2, C::STATE_FLAG_FLOAT);
        character.getVelocity(1)->setSpeed(c.mFall);
        character.mLandAction = c.mLandAction;
        if (c.mTdown) character.setFlag(1, C::ACT_FLAG_TDOWN);
        groundFrame(character);
        // Exact comparison is intended: a landing puts the feet on the floor height itself, and no
        // case starts at 0, so a y of 0 can only come from landing.
        EXPECT_EQ(character.getPosition().y == 0.0f, c.mLands);
        EXPECT_EQ((character.getFlagWord(2) & C::STATE_FLAG_TAKEON) != 0, c.mLands);
        EXPECT_EQ((character.getFlagWord(2) & C::STATE_FLAG_FLOAT) != 0, c.mAirborne);
        if (c.mLands) {
            // Landing also stops the fall, so a speed of -15 must read 0 afterwards.
            EXPECT_EQ(character.getVelocity(1)->mSpeed, 0.0f);
        }
        // Removes this case's floor. Otherwise the floors would pile up and a later case could
        // land on one it did not ask for.
        mStages->killTasks();
    }
}

TEST_F(GroundTest, ToeHoldStopsAtALedgeAndWalksDownAStep) {
    // Floor 0 for x < 0; beyond it a 50 ledge for z < 0 and a 30 step for z > 0.
    addStage(GroundShapes().floor(0, -500, 0).floor(-50, 0, 500, -500, 0).floor(-30, 0, 500, 0, 500));
    struct Case {
        float mZ;
        bool mHeld;
        float mEndY;
    };
    // The two rows differ only in the depth of the drop. At z -100 it is 50 and the toe hold keeps
    // the character at x -10, y 0; at z 100 it is 30 and the character goes on to x 10, y -30.
    for (const Case& c : {Case{-100, true, 0}, Case{100, false, -30}}) {
        tCharacter& character = *villager(Vec3(-10, 0, c.mZ));
        character.setFlag(3, C::SWITCH_FLAG_TOE_HOLD);
        // The first frame puts the character on the upper floor, so the second one starts from a
        // grounded state.
        groundFrame(character);
        // Stores the position before the step. The held case expects the character back at exactly
        // this x, so it has to be set before setPosition() moves it past the edge.
        character.mPosOld = character.getPosition();
        character.setPosition(Vec3(10, 0, c.mZ));
        groundFrame(character);
        EXPECT_EQ(character.getPosition(), Vec3(c.mHeld ? -10.0f : 10.0f, c.mEndY, c.mZ));
        // The remembered ground must agree with the final position: when held it is the upper
        // floor again, not the one seen below the ledge.
        EXPECT_EQ(character.mGroundPos.y, c.mEndY);
    }
}

TEST_F(GroundTest, SafePointAfter45FramesAndWalkingOff) {
    addStage(GroundShapes().floor(0, -500, 500));
    tCharacter& character = *villager(Vec3(10, 0, 0));
    // A value the character never occupies in this test, so any write to mSafePos shows up.
    character.mSafePos = Vec3(-1, -1, -1);
    for (int frame = 0; frame < 45; ++frame) groundFrame(character);
    EXPECT_EQ(character.mSafePos, Vec3(-1, -1, -1));  // 44 frames counted since the reset
    EXPECT_EQ(character.mGroundTime, 44.0f);
    // A jump: rising, no probe counts.
    character.setFlag(1, C::ACT_FLAG_FLOAT);
    character.getVelocity(1)->setSpeed(5.0f);
    // Runs the ground step without a new probe, while the float flag and an upward speed of 5 are
    // set. A rising character must neither store a safe point nor count a jump here.
    character.updateGround();
    EXPECT_EQ(character.mSafePos, Vec3(-1, -1, -1));
    EXPECT_EQ(character.mJumpCount, 0);
    // Ends the jump by hand. Both the flag and the speed have to go, so that the next frames count
    // as standing again.
    character.clearFlag(1, C::ACT_FLAG_FLOAT);
    character.getVelocity(1)->reset();
    groundFrame(character);
    // The jump left the 44 counted frames in place, so two more standing frames are enough to
    // store the position and start the timer again at 0.
    groundFrame(character);
    EXPECT_EQ(character.mSafePos, Vec3(10, 0, 0));
    EXPECT_EQ(character.mGroundTime, 0.0f);

    // Off the floor's edge: airborne, one more jump and gravity.
    EXPECT_FALSE(character.getFlagWord(2) & C::STATE_FLAG_FLOAT);
    // The floor ends at x 500, so at 900 the probe finds nothing below.
    character.setPosition(Vec3(900, 0, 0));
    groundFrame(character);
    EXPECT_TRUE(character.getFlagWord(2) & C::STATE_FLAG_FLOAT);
    // Walking off an edge uses up a jump just as leaving the ground by jumping would. It is
    // counted on the change from ground to air, which is why the second airborne frame leaves it
    // at 1.
    EXPECT_EQ(character.mJumpCount, 1);
    EXPECT_EQ(character.getVelocity(1)->mAcceleration, -0.98f);
    groundFrame(character);  // already in the air: no second count
    EXPECT_EQ(character.mJumpCount, 1);
}

TEST_F(GroundTest, PassThroughGrounds) {
    cBgObjectPlane throughEnemy, throughCrasher;
    throughEnemy.mAttribute = iBgObject::ATTR_THROUGH_ENEMY;
    throughCrasher.mAttribute = iBgObject::ATTR_THROUGH_CRASHER;
    // The base floor at 0 runs under everything, with a raised floor at 10 on either side. A
    // ground of 10 therefore means the raised floor held, and 0 means it was passed through.
    addStage(GroundShapes()
                 .floor(0, -500, 500)
                 .floor(10, -500, -100, -500, 500, &throughEnemy)
                 .floor(10, 100, 500, -500, 500, &throughCrasher));
    struct Case {
        const char* mName;
        float mX;
        uint8_t mTeam;
        bool mCrashed;
        float mGround;
    };
    const Case cases[] = {
        {"player team stands on an enemy-through floor", -200, 0, false, 10},
        {"enemy team passes it", -200, 1, false, 0},
        {"a character stands on a crasher-through floor", 200, 1, false, 10},
        {"a damaged, crashed one passes it", 200, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Every character starts at 20, above both floors. Placement mode 3 leaves it there, so
        // only the probe decides the ground.
        tCharacter& character = *villager(Vec3(c.mX, 20, 0), 3, c.mTeam);
        // The passing case needs the damage flag and the cancel flag together, and they sit in
        // different flag words.
        if (c.mCrashed) {
            character.setFlag(1, C::ACT_FLAG_DAMAGE);
            character.setFlag(4, C::EX_FLAG_CANCEL);
        }
        // The probe alone fills mGroundPos; no ground step is needed to read it.
        character.probeGround();
        EXPECT_EQ(character.mGroundPos.y, c.mGround);
    }
    // The object the character rides is passed as well.
    tCharacter& rider = *villager(Vec3(-200, 20, 0));
    // The ridden object is left out of the probe, so the ground is the floor at 0 even though the
    // raised floor lies nearer below the rider.
    rider.mRideObject = &throughEnemy;
    rider.probeGround();
    EXPECT_EQ(rider.mGroundPos.y, 0.0f);
    // A skipped object must not be listed as touched either.
    EXPECT_EQ(rider.mpTouchedBgObjects[0], nullptr);
    // The counterpart at the same spot without a ride object: it stands on the raised floor, and
    // that object is recorded both as the ground and as the first touched one.
    tCharacter& standing = *villager(Vec3(-200, 20, 0));
    standing.probeGround();
    EXPECT_EQ(standing.mGroundObject, &throughEnemy);
    EXPECT_EQ(standing.mpTouchedBgObjects[0], &throughEnemy);
}

TEST_F(GroundTest, FootprintsOfStageObjects) {
    cBgObjectPlane plane;
    plane.mBaseHeight = 0.0f;
    // Corners in the order whose edges keep the inside on their non-negative side.
    plane.mCorners[0] = Vec3(-50, 0, -50);
    plane.mCorners[1] = Vec3(-50, 0, 50);
    plane.mCorners[2] = Vec3(50, 0, 50);
    plane.mCorners[3] = Vec3(50, 0, -50);
    cBgObjectSphere sphere;
    sphere.mPosition = Vec3(300, 0, 0);
    sphere.mRadius = 0.5f;  // 50 units
    struct Case {
        const iBgObject* mObject;
        Vec3 mPosition;
        bool mIn;
    };
    // For the plane, x 60 and z -55 lie outside the 50 half width. Upwards a height of 150 is
    // still inside and 151 is not, while 101 below is already outside. The sphere at x 300 reaches
    // 50 units, so 340 is inside and 351 is outside.
    const Case cases[] = {
        {&plane, Vec3(0, 0, 0), true},    {&plane, Vec3(60, 0, 0), false},
        {&plane, Vec3(0, 0, -55), false}, {&plane, Vec3(0, 151, 0), false},
        {&plane, Vec3(0, 150, 0), true},  {&plane, Vec3(0, -101, 0), false},
        {&sphere, Vec3(340, 0, 0), true}, {&sphere, Vec3(351, 0, 0), false},
    };
    // One character is moved through all the positions, since the footprint test depends on where
    // it stands and not on earlier frames.
    tCharacter& character = *villager(Vec3());
    for (const Case& c : cases) {
        character.setPosition(c.mPosition);
        EXPECT_EQ(character.isInFootprint(*c.mObject), c.mIn) << c.mPosition.x << " " << c.mPosition.y;
    }
}

TEST_F(GroundTest, HeavyLandingMarksTheReceivers) {
    ::sEffect effects;
    RecordingReceiver receiver;
    receiver.mInverseWorld.r3 = Vx::Vec4(0, -50, 0, 1);  // the surface at the body's middle
    effects.addReceiver(&receiver);
    addStage(GroundShapes().floor(0, -500, 500));
    // The weight belongs to the shared database record, found by the hash of the name. It is set
    // before the character is created, so it is in place however the character takes it over.
    mCharacters->findDatabase(Vx::hashString("Villager"))->mWeight = 2;  // Heavy
    tCharacter& character = *villager(Vec3(0, 5, 0));
    character.setFlag(1, C::ACT_FLAG_FLOAT);
    character.setFlag(2, C::STATE_FLAG_FLOAT);
    character.getVelocity(1)->setSpeed(-5.0f);
    groundFrame(character);
    // An assertion rather than an expectation, because back() on an empty vector is undefined
    // behaviour.
    ASSERT_FALSE(receiver.mOffered.empty());
    EXPECT_FLOAT_EQ(receiver.mOffered.back().mStrength, 52.0f);
    EXPECT_FLOAT_EQ(receiver.mOffered.back().mSize, 54.0f);
    EXPECT_EQ(receiver.mOffered.back().mKind, 1u);
    // The receiver that accepted the landing is also remembered by the character.
    EXPECT_EQ(character.mEffectReceiver, &receiver);
}

TEST_F(GroundTest, LowestJointHeight) {
    tCharacter& character = *villager(Vec3());
    character.mCenter = Vec3(0, 42, 0);
    // No ground joints are registered yet, so the height falls back to the y of the centre.
    EXPECT_EQ(character.getLowestJointHeight(), 42.0f);
    mark();
    // A joint that cannot be found is reported in the log with the character and joint name,
    // returns false, and leaves the joint list empty, so the fallback above stays valid.
    EXPECT_FALSE(chrMove_addTakeonJoint(character, "Foot_L"));  // no model
    EXPECT_EQ(countInLog("chrMove_addTakeonJoint: Transform not found (Villager:Foot_L)"), 1u);
    EXPECT_TRUE(character.mGroundJoints.empty());
}

TEST_F(GroundTest, PutOnGroundByMode) {
    // A bridge at 100 over a floor at 0.
    addStage(GroundShapes().floor(0, -500, 500).floor(100, -100, 100));
    struct Case {
        uint8_t mMode;
        float mStart;
        float mEnd;
    };
    // The mode 2 rows bracket the reach. Gaps of 50 down and 40 up are accepted, but from -50 the
    // bridge is 150 up and from 300 it is 200 down, so both are out of reach.
    const Case cases[] = {
        {0, 500, 100},  // the highest surface
        {1, 500, 0},    // the lowest
        {2, 150, 100},  // the highest surface within the height of the feet
        {2, 60, 100},   // above the feet too
        {2, -50, 0},    // the bridge is out of reach: the floor
        {2, 300, 300},  // nothing within reach: stays
        {3, 500, 500},  // never placed
    };
    for (const Case& c : cases) {
        // Placement happens during creation, with the mode as the second argument; no frame is run
        // before the height is read.
        tCharacter& character = *villager(Vec3(0, c.mStart, 0), c.mMode);
        EXPECT_EQ(character.getPosition().y, c.mEnd) << static_cast<int>(c.mMode) << " from " << c.mStart;
    }
    // With the stage gone even mode 0 has no surface to choose, and the character keeps its start
    // height.
    mStages->killTasks();
    tCharacter& nowhere = *villager(Vec3(0, 500, 0), 0);
    EXPECT_EQ(nowhere.getPosition().y, 500.0f);
}

TEST_F(GroundTest, TurnsTakeTheShortWayWithTheirAnimation) {
    tCharacter& character = *villager(Vec3());
    // From 170 to -170 the short way is 20 degrees through 180, and the long way would be 340
    // through 0.
    character.mAngle.y = 170.0f;
    character.setFlag(1, C::ACT_FLAG_TURN);
    character.startTurn(chrMove_initTurnRequest(-170.0f));
    EXPECT_EQ(character.mTurnAnm, static_cast<int32_t>(Vx::hashString("Anm_Turn_R")));
    EXPECT_NEAR(character.mEaseYaw.mDuration, 10.0f, 1e-4f);
    float passed = 0.0f;
    // One update more than the duration of 10, so the easing has certainly ended.
    for (int frame = 0; frame < 11; ++frame) {
        character.updatePosition();
        // Records the largest absolute yaw on the way. The short way runs up to 190, which is -170
        // after wrapping, while the long way would never exceed 170.
        passed = std::max(passed, std::fabs(character.mAngle.y));
    }
    EXPECT_NEAR(Vx::wrapAngleDeg(character.mAngle.y), -170.0f, 1e-3f);
    EXPECT_NEAR(passed, 190.0f, 1e-3f);  // through 180, never through 0

    character.mAngle.y = 0.0f;
    CHR_TURN_REQUEST_T request = chrMove_initTurnRequest(-90.0f);
    // The speed in the request is handed on to the turn animation.
    request.mAnmSpeed = 2.0f;
    character.startTurn(request);
    EXPECT_EQ(character.mTurnAnm, static_cast<int32_t>(Vx::hashString("Anm_Turn_L")));
    EXPECT_EQ(character.mTurnAnmSpeed, 2.0f);

    // With a script the script names the animation.
    auto script = std::make_unique<yoha::test::MessageRecordingScript>();
    // The raw pointer is taken before ownership moves into the character, so the recorded messages
    // stay readable.
    auto* recording = script.get();
    character.mScript = std::move(script);
    // The answer differs from both animation hashes, so finding it in mTurnAnm proves that the
    // script's choice was used.
    character.mScriptAnswer = 1234;
    character.startTurn(chrMove_initTurnRequest(90.0f));
    EXPECT_EQ(character.mTurnAnm, 1234);
    ASSERT_EQ(recording->mMessages.size(), 1u);
    EXPECT_EQ(recording->mMessages[0].mValue, 5);
    EXPECT_EQ(recording->mMessages[0].mIds, (std::vector<uint32_t>{character.mId, 3u}));

    // Toward a point; under the feet the yaw stays.
    character.mAngle.y = 33.0f;
    // Yaw 0 faces -z and yaw -90 faces +x. The last point lies straight above the character,
    // leaving no horizontal direction, so the present yaw of 33 is returned.
    EXPECT_NEAR(chrMove_initTurnRequestToward(character, Vec3(0, 0, -10)).mYaw, 0.0f, 1e-4f);
    EXPECT_NEAR(chrMove_initTurnRequestToward(character, Vec3(10, 0, 0)).mYaw, -90.0f, 1e-4f);
    EXPECT_EQ(chrMove_initTurnRequestToward(character, Vec3(0, 50, 0)).mYaw, 33.0f);
}

TEST_F(GroundTest, SteeringBySideViewStickAndCamera) {
    addCamera(Vec3(0, 0, 500));  // looking down -z: right is +x
    mGame->mMoveMode = 0;
    tCharacter& character = *villager(Vec3(0, 0, 40));
    // A deflection of 0.1 is too small to steer and returns the given yaw of 33. At 0.3 the sign
    // alone decides between the two side-view yaws.
    for (const auto& [x, yaw] : {std::pair{0.1f, 33.0f}, {-0.3f, 90.0f}, {0.3f, -90.0f}}) {
        character.mInput->mStick = Vx::Vec2(x, 0.0f);
        // The stick argument is left empty: on the side view the direction comes from the
        // character's own input.
        EXPECT_EQ(character.calcFacingYaw(33.0f, {}, -1.0f), yaw) << x;
    }

    // Facing +x looks along the camera's right.
    // The camera's right is -x here: facing -x looks along it.
    character.mAngle = Vec3(5, 170, 5);
    character.mAngle.y = 80.0f;
    // The snap also brings the depth from 40 to 0 and clears the tilt on the other two axes.
    character.snapToSideView();
    EXPECT_EQ(character.getPosition().z, 0.0f);
    EXPECT_EQ(character.mAngle, Vec3(0, -90, 0));
    character.mAngle.y = -100.0f;
    character.snapToSideView();
    EXPECT_EQ(character.mAngle.y, 90.0f);
}

// On a free stage the stick steers on the screen: up (y -1) walks along the view, away from
// the camera, down towards it, and right along the camera's right, for cameras looking every
// way. A whole rate turns her at once.
TEST_F(GroundTest, SteeringByFreeViewStickFollowsTheScreen) {
    mGame->mMoveMode = 1;
    tCharacter& character = *villager(Vec3(0, 0, 0));
    // The eyes sit 150 above the ground, so the camera vectors tilt. Dropping y and normalising
    // leaves the walking direction to compare with.
    const auto flat = [](Vec3 v) {
        v.y = 0.0f;
        return Vec3::normalize(v);
    };
    // One eye stands at an oblique angle, so a result that only suits cameras on the world axes
    // would fail.
    const Vec3 eyes[] = {Vec3(0, 150, 500), Vec3(-500, 150, 0), Vec3(300, 150, -400), Vec3(0, 150, -500)};
    for (const Vec3& eye : eyes) {
        const Vx::tCamera& camera = addCamera(eye);
        const Vec3 view = flat(camera.getDirection());
        const Vec3 right = flat(camera.getRight());
        const struct {
            Vx::Vec2 mStick;
            Vec3 mWay;
        } sticks[] = {{{0, -1}, view}, {{0, 1}, view * -1.0f}, {{1, 0}, right}, {{-1, 0}, right * -1.0f}};
        for (const auto& s : sticks) {
            // The rate is the inverse of the frame delta, so rate times delta is 1 and the
            // starting yaw of 45 has no part in the result.
            const float yaw = character.calcFacingYaw(45.0f, s.mStick, 1.0f / character.getFrameDelta());
            const float rad = yaw * 0.017453292f;
            // Turns the yaw back into a direction: 0 gives -z and -90 gives +x. A dot product
            // above 0.999 allows an error of about 2.5 degrees.
            const Vec3 faces(-std::sin(rad), 0.0f, -std::cos(rad));
            EXPECT_GT(Vec3::dot(faces, s.mWay), 0.999f)
                << "eye " << eye.x << "," << eye.z << " stick " << s.mStick.x << "," << s.mStick.y << " yaw " << yaw;
        }
    }
    mGame->mMoveMode = 0;
}

TEST_F(GroundTest, StickDirectionBitsByMoveMode) {
    addCamera(Vec3(0, 0, 500));  // right +x, up +y, view -z
    tCharacter& character = *villager(Vec3());
    struct Case {
        uint8_t mPlayMode;
        uint32_t mButtons;  // right 1, left 2, up 4, down 8
        float mYaw;
        uint8_t mBits;
    };
    // The same button maps to different bits by mode and yaw. Right gives 0x20 in mode 0, but in
    // mode 1 it gives 0x01 at yaw 90 and 0x02 at yaw -90. Buttons 5 are right and up together, and
    // in mode 2 each contributes its own bit, making 0x24.
    const Case cases[] = {
        {0, 1, -90, 0x20}, {0, 2, -90, 0x10}, {0, 4, -90, 0x01}, {0, 8, -90, 0x02},
        {1, 4, -90, 0x04}, {1, 1, 90, 0x01},  {1, 1, -90, 0x02},  // facing away from the right: swapped
        {2, 5, 0, 0x24},   {2, 1, 180, 0x10}, {3, 1, 0, 0x00},
    };
    for (const Case& c : cases) {
        mGame->mPlayMode = c.mPlayMode;
        character.mInput->mButtons = c.mButtons;
        character.mAngle.y = c.mYaw;
        EXPECT_EQ(character.getStickDirectionBits(0x0F), c.mBits)
            << static_cast<int>(c.mPlayMode) << " " << c.mButtons << " " << c.mYaw;
    }
    EXPECT_EQ(character.getStickDirectionBits(0x30), 0);
    mGame->mPlayMode = 1;
}

TEST_F(GroundTest, CatchPointEasingsAndFootRequest) {
    tCharacter& character = *villager(Vec3(0, 0, 0));
    character.mCatchPos = Vec3(100, 200, 0);
    character.mCatchNormal = Vec3(0, 0, -1);
    character.updateMatrix();
    // The last argument is the share of the way covered at once: 0.5 takes the character from the
    // origin to (50, 105, 0).
    character.moveToCatchPoint(0.0f, 60.0f, 0.5f);
    // Goal (100, 200 + 60 - 50, 0): half way now, the easings finish it in 24 frames.
    EXPECT_EQ(character.getPosition(), Vec3(50, 105, 0));
    EXPECT_TRUE(character.getEasePosX().isActive());
    // The goal has the same z as the start, so no easing is started on that axis.
    EXPECT_FALSE(character.getEasePosZ().isActive());
    EXPECT_EQ(character.getEasePosY().mParam, 1.5f);
    EXPECT_EQ(character.getEasePosX().mDuration, 24.0f);
    // Two updates more than the 24 frames, so both easings have run out before the position is
    // compared.
    for (int frame = 0; frame < 26; ++frame) character.updatePosition();
    EXPECT_NEAR(character.getPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(character.getPosition().y, 210.0f, 1e-3f);

    character.chrFoot_resetRequest(3);
    EXPECT_EQ(character.mFootRequest.mpOwner, &character);
    EXPECT_EQ(character.mFootRequest.mFootEvent, 3);
    EXPECT_EQ(character.mFootRequest.mDirection, Vec3(0, 1, 0));
    // With the ground at -5 the offset is refused. At height 0 it is accepted, and the attachment
    // sits 5 above the ground point, giving (4, 5, 0).
    character.mGroundPos = Vec3(0, -5, 0);
    EXPECT_FALSE(character.chrFoot_setRequestOffset(Vec3()));
    character.mGroundPos = Vec3(4, 0, 0);
    EXPECT_TRUE(character.chrFoot_setRequestOffset(Vec3()));
    EXPECT_EQ(character.mFootRequest.mAttachment.getPosition(), Vec3(4, 5, 0));

    EXPECT_TRUE(character.canBeThrown(nullptr));
    // This single ability bit turns the answer round; the call is otherwise the same as the one
    // before.
    character.mAbility->mBase.mFlagsB = 1u << 6;  // NoDamageThrow
    EXPECT_FALSE(character.canBeThrown(nullptr));
}

// A character made on a stage stands on its floor from its first frame, walks off a ledge
// under the action process's frame loop, falls and lands on the lower floor.
TEST_F(GroundTest, CreatedCharacterWalksOffALedgeAndLands) {
    addStage(GroundShapes().floor(0, -500, 0).floor(-200, 0, 500));
    startCharacterProcesses();
    // Mode 2 puts the character down from 40 to the upper floor at 0; the lower floor does not
    // extend under x -30.
    tCharacter& character = *villager(Vec3(-30, 40, 0), 2);
    EXPECT_EQ(character.getPosition().y, 0.0f);
    character.mAngle.y = -90.0f;  // facing +x, toward the ledge
    character.getVelocity(0)->setSpeed(3.0f);

    bool fell = false;
    // The limit ends the test even if the character never lands, and the expectations below then
    // report it.
    for (int frame = 0; frame < 120; ++frame) {
        // The game is updated before the tasks in each frame.
        mGame->update();
        mTasks->updateFrame();
        if (frame == 0) {
            EXPECT_EQ(character.getPosition().y, 0.0f);
        }
        fell = fell || (character.getFlagWord(2) & C::STATE_FLAG_FLOAT);
        // The character also starts without the float flag, so landing only counts once a fall has
        // been seen.
        if (fell && !(character.getFlagWord(2) & C::STATE_FLAG_FLOAT)) break;
    }
    EXPECT_TRUE(fell);
    EXPECT_GT(character.getPosition().x, 0.0f);
    EXPECT_EQ(character.getPosition().y, -200.0f);
    // One departure from the ledge counts once, however many frames the fall lasts.
    EXPECT_EQ(character.mJumpCount, 1);
    EXPECT_TRUE(character.getFlagWord(2) & C::STATE_FLAG_TAKEON);
}

}  // namespace
