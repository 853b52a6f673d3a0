/*
 * Steps characters frame by frame and checks where they end up and what state is left. Velocity
 * components, walk targets, curves, limit regions, ride events, callbacks and easings are set up
 * by hand; updatePosition, updateMove or the helper's own update then runs one frame per call.
 * make() places the character at the origin unless told otherwise, so a plain speed shows up as x.
 * Several table tests make a fresh character per row, which keeps speeds, points and regions from
 * carrying over. Expected numbers depend on the order within a frame: a speed is applied first and
 * changed afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "character/cChrVelocity.h"
#include "character/tCharacter.h"
#include "event/cEvComMC_Straight.h"
#include "event/cEvComMove.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "flow/sAction.h"
#include "game/character/GroundWorld.h"
#include "math/ScalarMath.h"
#include "system/Hash.h"

namespace {

using Vx::Vec3;
using yoha::test::GroundShapes;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

class MoveTest : public yoha::test::GroundWorld {
protected:
    // A character at the position facing +x (yaw -90), on no stage.
    tCharacter& make(const Vec3& position = Vec3()) {
        tCharacter* c = villager(position);
        // gtest's ASSERT macros return void from the enclosing function, so a helper that returns
        // a reference has to use EXPECT.
        EXPECT_NE(c, nullptr);
        return *c;
    }
};

// Whole turns are dropped until the angle lies within half a turn either way: 190 - 360 = -170,
// -190 + 360 = 170, and 730 loses two turns to give 10.
TEST(wrapAngleDeg, WrapsIntoHalfTurns) {
    EXPECT_NEAR(Vx::wrapAngleDeg(190.0f), -170.0f, 1e-3f);
    EXPECT_NEAR(Vx::wrapAngleDeg(-190.0f), 170.0f, 1e-3f);
    EXPECT_NEAR(Vx::wrapAngleDeg(45.0f), 45.0f, 1e-3f);
    EXPECT_NEAR(Vx::wrapAngleDeg(720.0f + 10.0f), 10.0f, 1e-3f);
}

// The components through the movement step: what each frame moves and what is left.
TEST_F(MoveTest, VelocityComponentsMoveStopAndIdle) {
    // The length of mSteps also sets how many frames a row runs before the leftover speed and
    // acceleration are compared.
    struct Case {
        const char* mName;
        uint8_t mIndex;
        float mSpeed;
        float mAcceleration;
        std::vector<float> mSteps;  // x (plain) or y (gravity) moved per frame
        float mSpeedAfter;
        float mAccelerationAfter;
    };
    // With speed 3 and acceleration -1 the steps are 3, 2, 1. At zero the plain component drops
    // its acceleration too and stays put, while gravity goes on to 3 - 5 = -2 after five frames.
    // Idle means that speed and acceleration are both tiny: the row from rest has speed 0 but
    // still starts, because its acceleration is 1.
    const Case cases[] = {
        {"decelerating plain stops at zero", 0, 3.0f, -1.0f, {3, 2, 1, 0, 0}, 0.0f, 0.0f},
        {"gravity never stops", 1, 3.0f, -1.0f, {3, 2, 1, 0, -1}, -2.0f, -1.0f},
        {"plain from rest accelerates", 2, 0.0f, 1.0f, {0, 1, 2}, 3.0f, 1.0f},
        {"idle component is neither applied nor updated", 0, 5e-6f, 5e-6f, {0, 0}, 5e-6f, 5e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter& character = make();
        cChrVelocity* velocity = character.getVelocity(c.mIndex);
        ASSERT_NE(velocity, nullptr);
        velocity->setSpeed(c.mSpeed);
        velocity->setAcceleration(c.mAcceleration);
        for (const float step : c.mSteps) {
            const Vec3 before = character.getPosition();
            character.updatePosition();
            const Vec3 moved = character.getPosition() - before;
            // Index 1 acts on y; the plain components move along the facing, which is +x here.
            EXPECT_NEAR(c.mIndex == 1 ? moved.y : moved.x, step, 1e-4f);
        }
        // The step tolerance of 1e-4 cannot see a speed of 5e-6, so the idle row rests on this
        // tighter check: a single update would turn 5e-6 into 1e-5, five times the tolerance away.
        EXPECT_NEAR(velocity->mSpeed, c.mSpeedAfter, 1e-6f);
        EXPECT_NEAR(velocity->mAcceleration, c.mAccelerationAfter, 1e-6f);
    }
}

// Indices 0 and 2 share a kind, so a kind does not identify a component. The table ends at index
// 4; asking for 5 returns null and logs one message.
TEST_F(MoveTest, VelocityKindsAndIndexOutsideTheTable) {
    tCharacter& character = make();
    const uint8_t kinds[5] = {0, 1, 0, 2, 3};
    for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(character.getVelocity(i)->getKind(), kinds[i]);
    mark();
    EXPECT_EQ(character.getVelocity(5), nullptr);
    EXPECT_EQ(countInLog("tCharacter::getVelocity: No velocity 5"), 1u);
}

// A zero offset has no direction to normalise, so setupMove falls back to +x with speed 0, and
// mDirection stays a unit vector.
TEST_F(MoveTest, DirectionMoveSetUp) {
    cChrVelocityDirection direction;
    direction.setupMove(Vec3(), 0.0f, 10.0f, false);
    EXPECT_EQ(direction.mDirection, Vec3(1, 0, 0));
    EXPECT_EQ(direction.mSpeed, 0.0f);

    // Slowing to rest over T frames means an average of half the starting speed: 2 * 30 / 10 = 6,
    // losing 6 / 10 = 0.6 per frame.
    direction.setupMove(Vec3(0, 0, 30), 30.0f, 10.0f, true);
    EXPECT_EQ(direction.mDirection, Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(direction.mSpeed, 6.0f);          // 2d / T
    EXPECT_FLOAT_EQ(direction.mAcceleration, -0.6f);  // -2d / T^2

    // Decelerating, the move covers the distance and stops by itself after T.
    tCharacter& character = make();
    // The cast relies on slot 4 of the table holding the direction component.
    auto& own = static_cast<cChrVelocityDirection&>(*character.getVelocity(4));
    own.setupMove(Vec3(0, 0, 30), 30.0f, 10.0f, true);
    // Two frames more than T = 10, which would show in z if the component ran on or turned back.
    // The steps add up to 0.6 * (10 + 9 + ... + 1) = 33, so frame stepping goes d / T = 3 beyond
    // the 30 asked for.
    for (int i = 0; i < 12; ++i) character.updatePosition();
    EXPECT_NEAR(character.getPosition().z, 33.0f, 1e-3f);  // explicit Euler: 6 + 5.4 + ... + 0.6
    EXPECT_TRUE(own.isIdle());

    // No time: no speed, no infinite position.
    mark();
    // A time of 0 would make 2d / T infinite. The three calls that pass it leave the speeds at 0
    // and log at least three messages between them.
    direction.setupMove(Vec3(0, 0, 30), 30.0f, 0.0f, false);
    EXPECT_EQ(direction.mSpeed, 0.0f);
    character.setupJumpTo(Vec3(100, 100, 0), -0.98f, 0.0f, false);
    character.jumpToward(Vec3(100, 100, 0), 0.0f);
    EXPECT_EQ(character.getVelocity(1)->mSpeed, 0.0f);
    EXPECT_EQ(character.getVelocity(4)->mSpeed, 0.0f);
    EXPECT_GE(countInLog("is too short"), 3u);
    // An infinite or NaN speed or acceleration left in a component would reach the position in
    // this step.
    character.updatePosition();
    EXPECT_TRUE(std::isfinite(character.getPosition().x) && std::isfinite(character.getPosition().y));
}

// The step is laid along the ground plane and keeps its length: 10 units on a 30 degree slope
// become 10 * cos 30 = 8.66 across and 10 * sin 30 = 5 in height.
TEST_F(MoveTest, MoveAlongAngleOnASlopeRisesAndShortens) {
    tCharacter& character = make();
    const float rad = 30.0f * 0.017453292f;
    // Ground rising along +x; the character faces +x.
    character.mGroundNormal = Vec3(-std::sin(rad), std::cos(rad), 0.0f);
    Vec3 d;
    chr_moveAlongAngle(d, character, 10.0f, -90.0f);
    EXPECT_NEAR(d.x, 10.0f * std::cos(rad), 1e-3f);
    EXPECT_NEAR(std::fabs(d.y), 5.0f, 1e-3f);
    EXPECT_NEAR(d.z, 0.0f, 1e-3f);
    // In the air the step stays flat.
    character.setFlag(2, tCharacter::STATE_FLAG_FLOAT);
    // Clearing the result keeps the 5 of the sloped step from lingering in y. The normal is still
    // tilted, so the flat result is due to the float flag.
    d = Vec3();
    chr_moveAlongAngle(d, character, 10.0f, -90.0f);
    EXPECT_NEAR(d.x, 10.0f, 1e-4f);
    EXPECT_EQ(d.y, 0.0f);
}

// Follows one walk through its states. update() either passes the current point and moves the
// index on, or turns the character and sets the walk speed on component 0; passing the last point
// ends the walk.
TEST_F(MoveTest, MoveTargetWalksTurnsAndFinishes) {
    tCharacter& character = make();
    cChrMoveTarget& target = *character.mMoveTarget;

    // A first point under the feet is passed at once.
    target.addPoint(Vec3());
    target.addPoint(Vec3(0, 0, -100));
    EXPECT_TRUE(target.isActive());
    target.update(character);
    EXPECT_EQ(target.getIndex(), 1);

    // Unlimited turns blend a fifth of the way per frame; the walk speed is set.
    target.update(character);
    // The first update passed the point and left the yaw alone. This one goes a fifth of the way
    // from -90 to 0, the yaw that looks along -z, and gives -72; two turns would have given -57.6.
    EXPECT_NEAR(character.mAngle.y, -90.0f + 90.0f * 0.2f, 1e-3f);
    EXPECT_FLOAT_EQ(character.getVelocity(0)->mSpeed, target.getSpeed(character));

    // A limit of 0 never turns.
    character.mAngle.y = -90.0f;
    target.mTurnLimit = 0.0f;
    target.update(character);
    EXPECT_EQ(character.mAngle.y, -90.0f);

    // A point now behind is passed without turning back; the last one ends the walk.
    target.mEndAction = 7;
    target.mEndName = 0x1234;
    target.mFinalYaw = 45.0f;
    // Yaw 0 looks along -z, so from z = -120 the point at -100 lies 20 behind the character.
    character.setPosition(Vec3(0, 0, -120));
    character.mAngle.y = 0.0f;
    target.update(character);
    EXPECT_EQ(character.mAngle.y, 0.0f);
    EXPECT_FALSE(target.isActive());
    EXPECT_TRUE(target.getPoints().empty());
    EXPECT_EQ(character.mActionRequest.mKind, 1);
    EXPECT_EQ(character.mActionRequest.mAction, 7);
    EXPECT_EQ(character.mRequestName, 0x1234u);
    // The walk speed has to go too, or the character would keep moving past its last point.
    EXPECT_EQ(character.getVelocity(0)->mSpeed, 0.0f);
    EXPECT_TRUE(character.mEaseYaw.isActive());
    EXPECT_NEAR(character.mEaseYaw.mEnd, 45.0f, 1e-3f);

    // A final yaw of NaN (a script's value below -9999) ends without a turn.
    tCharacter& other = make();
    // The point lies under the feet, so a single update reaches the end of the walk.
    other.mMoveTarget->addPoint(Vec3());
    other.mMoveTarget->mFinalYaw = kNan;
    other.mMoveTarget->update(other);
    EXPECT_FALSE(other.mMoveTarget->isActive());
    EXPECT_FALSE(other.mEaseYaw.isActive());
}

// Distance is judged on x and z: the point is sqrt(49 + 9) = 7.62 away, so a step of 10 is
// replaced by the offset to it while its y of 2 is kept. A step of 1 falls short of the point and
// goes through unchanged.
TEST_F(MoveTest, MoveTargetClampsTheStepOntoThePoint) {
    tCharacter& character = make();
    character.mMoveTarget->addPoint(Vec3(7, 0, 3));
    Vec3 step(10, 2, 0);
    character.mMoveTarget->clampStep(step, character);
    EXPECT_EQ(step, Vec3(7, 2, 3));
    Vec3 shorter(1, 0, 0);
    character.mMoveTarget->clampStep(shorter, character);
    EXPECT_EQ(shorter, Vec3(1, 0, 0));
}

// The target keeps its own copy of the current point for the frame step; every way of changing
// the points or the index must leave the step aiming at the right one.
TEST_F(MoveTest, MoveTargetAimsAtTheCurrentPointAfterEveryChange) {
    // p and q differ in direction and distance, so aiming at the wrong one cannot give the same
    // clamped step.
    const Vec3 p(7, 0, 3);
    const Vec3 q(0, 0, -100);
    // mAim is the point the target must aim at after mChange, or empty when no current point may
    // be left.
    struct CASE_T {
        const char* mName;
        std::function<void(tCharacter&, cChrMoveTarget&)> mChange;
        std::optional<Vec3> mAim;
    };
    const CASE_T cases[] = {
        {"the first point of an idle target", [&](tCharacter&, cChrMoveTarget& t) { t.addPoint(p); }, p},
        {"a point added behind the current one",
         [&](tCharacter&, cChrMoveTarget& t) {
             t.addPoint(p);
             t.addPoint(q);
         },
         p},
        {"the step passing a point under the feet",
         [&](tCharacter& c, cChrMoveTarget& t) {
             // The character stands at the origin, so one update passes this point and the index
             // becomes 1.
             t.addPoint(Vec3());
             t.addPoint(q);
             t.update(c);
         },
         q},
        {"the index set",
         [&](tCharacter&, cChrMoveTarget& t) {
             t.addPoint(p);
             t.addPoint(q);
             t.setIndex(1);
         },
         q},
        {"the index set back",
         [&](tCharacter& c, cChrMoveTarget& t) {
             t.addPoint(Vec3());
             t.addPoint(q);
             t.update(c);
             // Going back must bring back the point already passed; the clamped step is then zero
             // on x and z.
             t.setIndex(0);
         },
         Vec3()},
        {"a new walk after a reset",
         [&](tCharacter&, cChrMoveTarget& t) {
             t.addPoint(p);
             // A copy surviving the reset would still aim at p.
             t.reset();
             t.addPoint(q);
         },
         q},
        {"the target made idle",
         [&](tCharacter&, cChrMoveTarget& t) {
             t.addPoint(p);
             t.setIndex(cChrMoveTarget::kInactive);
         },
         std::nullopt},
        {"the index set past the last point",
         [&](tCharacter&, cChrMoveTarget& t) {
             t.addPoint(p);
             // With one point stored, index 0 is the last valid one, so 1 selects nothing until
             // another point is added.
             t.setIndex(1);
         },
         std::nullopt},
        {"a point added at an index past the end",
         [&](tCharacter&, cChrMoveTarget& t) {
             t.addPoint(p);
             t.setIndex(1);
             // q lands at index 1, where the index already stands, so the copy has to be refreshed
             // although the index does not change.
             t.addPoint(q);
         },
         q},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mName);
        // From the origin the offset to a point equals the point itself, so the clamped step can
        // be compared with mAim directly.
        tCharacter& character = make();
        cChrMoveTarget& target = *character.mMoveTarget;
        c.mChange(character, target);
        const Vec3* aim = target.getCurrentPoint();
        // Both sides must agree on whether there is a point before aim is dereferenced below.
        ASSERT_EQ(aim != nullptr, c.mAim.has_value());
        // A long step lands exactly on the point aimed at, or is left alone without one.
        Vec3 step(1000, 2, 0);
        // 1000 is longer than the way to any point in the table, so the clamp has to act whenever
        // there is one to aim at.
        target.clampStep(step, character);
        if (!c.mAim) {
            EXPECT_EQ(step, Vec3(1000, 2, 0));
            continue;
        }
        EXPECT_EQ(*aim, *c.mAim);
        // Ties the returned point to the list entry at the current index, so copy and list cannot
        // drift apart unnoticed.
        EXPECT_EQ(*aim, target.getPoints()[target.getIndex()]);
        EXPECT_EQ(step, Vec3(c.mAim->x, 2, c.mAim->z));
    }
}

// A curve sets the position from its progress, which counts segments. When the end is reached it
// empties its points and puts the progress back to 0.
TEST_F(MoveTest, MoveCurveRunsThroughItsPointsAndClears) {
    tCharacter& character = make();
    character.mMoveCurve = std::make_unique<cChrMoveCurve>();
    cChrMoveCurve& curve = *character.mMoveCurve;
    const Vec3 p(0, 0, 0), q(100, 0, 0), r(100, 0, 100);
    curve.addPoint({p});
    // One addPoint on an empty curve leaves two stored points; pushPoint, used further down,
    // stores just the one.
    EXPECT_EQ(curve.getPointCount(), 2u);
    curve.addPoint({q});
    curve.addPoint({r});
    // At 0.5 a segment takes two frames. The value is exact in binary, so progress reaches whole
    // numbers without rounding and the exact comparisons with p, q and r can hold.
    curve.mRate.setValue(0.5f);
    std::vector<Vec3> visited;
    // The limit of 8 frames ends the loop even if the curve does not empty itself; the point count
    // below then fails.
    for (int frame = 0; frame < 8 && curve.getPointCount() != 0; ++frame) {
        curve.update(character);
        visited.push_back(character.getPosition());
    }
    ASSERT_GE(visited.size(), 3u);
    EXPECT_EQ(visited.front(), p);
    EXPECT_TRUE(std::find(visited.begin(), visited.end(), q) != visited.end());
    EXPECT_EQ(visited.back(), r);
    EXPECT_EQ(curve.getPointCount(), 0u);
    EXPECT_EQ(curve.mProgress, 0.0f);

    // Three stored points are no curve.
    curve.pushPoint({p});
    curve.pushPoint({q});
    curve.pushPoint({r});
    character.setPosition(Vec3(5, 5, 5));
    // Unlike a finished curve, one that is too short keeps its points.
    curve.update(character);
    EXPECT_EQ(character.getPosition(), Vec3(5, 5, 5));
    EXPECT_EQ(curve.getPointCount(), 3u);
}

// A curve whose next points lie on the play plane eases the position onto it over the first
// tenth of a segment, then holds it there; a point off the plane lets go again. The player
// and a 3D stage are never pulled.
TEST_F(MoveTest, MoveCurveEasesOntoThePlayPlane) {
    addCamera(Vec3(0, 0, -1000));
    mCollision->mPlane = Vx::Vec4(0, 0, -1, 0);  // z = 0; x = y = 0 keeps the line of sight on z
    tCharacter& walker = *player("Villager", 0, 0x80);
    ASSERT_FALSE(walker.isPlayer());
    cChrMoveCurve curve;
    // The third value of a point is mbOnPlane. All five start on the plane, so one can be switched
    // off later.
    for (int i = 0; i < 5; ++i) curve.pushPoint({Vec3(0, 0, 0), 1.0f, true});
    // Runs one blend on a position 100 off the plane and returns the z left: 100 means no pull, 0
    // means on the plane. The progress is set on each call, but mbPlaneReached stays on the curve
    // from call to call.
    const auto blend = [&](tCharacter& c, float progress, int32_t segment) {
        curve.mProgress = progress;
        Vec3 position(0, 0, 100);
        curve.blendToPlane(c, position, segment);
        return position.z;
    };

    // Progress 0.05 is inside the first tenth, where a pull would halve the distance, so 100 shows
    // that there was none.
    EXPECT_EQ(blend(walker, 0.05f, 0), 100.0f) << "no player in the game";
    tCharacter& hero = *player("Villager", 0, 0x01);
    ASSERT_EQ(mCharacters->getPlayer(), &hero);
    EXPECT_EQ(blend(hero, 0.05f, 0), 100.0f) << "the player itself";

    struct Case {
        const char* mName;
        float mProgress;
        int32_t mSegment;
        float mZ;
        bool mReached;
    };
    // The blend is (progress - segment) / 0.1: 1.05 in segment 1 gives 0.5 and leaves 50, and 1.1
    // gives 1. The last row is at the start of a segment, where the blend alone would leave 100;
    // it gets 0 because the row before set mbPlaneReached, so the order of the rows matters.
    for (const Case c :
         {Case{"start of the segment", 0.0f, 0, 100.0f, false},
          Case{"half of the tenth", 1.05f, 1, 50.0f, false}, Case{"the tenth reached", 1.1f, 1, 0.0f, true},
          Case{"held once reached", 2.0f, 2, 0.0f, true}}) {
        SCOPED_TRACE(c.mName);
        EXPECT_NEAR(blend(walker, c.mProgress, c.mSegment), c.mZ, 1e-3f);
        EXPECT_EQ(curve.mbPlaneReached, c.mReached);
    }

    // The three points after the segment decide (indices clamped to the last point).
    curve.mPoints[4].mbOnPlane = false;
    // Segment 1 reads points 2 to 4 and finds the last one off the plane, which also drops the
    // hold.
    EXPECT_EQ(blend(walker, 1.5f, 1), 100.0f);
    EXPECT_FALSE(curve.mbPlaneReached);
    EXPECT_NEAR(blend(walker, 0.1f, 0), 0.0f, 1e-3f) << "points 1-3 still on the plane";
    // The check before this one reached the plane again, so the hold is cleared by hand and the
    // next result depends on the points alone.
    curve.mbPlaneReached = false;
    EXPECT_EQ(blend(walker, 3.5f, 3), 100.0f) << "segment 3 reads the last point three times";

    // Halfway through segment 0 the pull would be complete, so the 100 is due to the play mode.
    mGame->mPlayMode = iGame::kPlayMode3D;
    EXPECT_EQ(blend(walker, 0.5f, 0), 100.0f) << "free 3D play";
}

// NaN marks a side without a bound. Region a brings the open top down to 10, b brings it to 5, and
// -3 replaces the open lower x. A comparison with NaN is false, so an open side needs its own
// treatment or a first bound would not get in.
TEST(cChrLimitRegion, MergeTakesTheTighterBoundAndKeepsNanOpen) {
    cChrLimitRegion a, b;
    a.mBounds[cChrLimitRegion::UPPER_Y] = 10.0f;
    b.mBounds[cChrLimitRegion::UPPER_Y] = 5.0f;
    b.mBounds[cChrLimitRegion::LOWER_X] = -3.0f;
    Vx::cRangeValue<Vec3> box = cChrLimitRegion::openBox();
    cChrLimitRegion::mergeInto(a, box);
    cChrLimitRegion::mergeInto(b, box);
    EXPECT_EQ(box.mMax.y, 5.0f);
    EXPECT_EQ(box.mMin.x, -3.0f);
    EXPECT_TRUE(std::isnan(box.mMin.y) && std::isnan(box.mMax.x) && std::isnan(box.mMin.z) && std::isnan(box.mMax.z));
}

// The reset fires somewhere between 999 and 1001 below the stage's lower edge, and an active demo
// suspends it.
TEST_F(MoveTest, FallResetReturnsToSafeGround) {
    struct Case {
        float mBelow;
        bool mSuspended;
        bool mReset;
    };
    for (const Case& c : {Case{1001.0f, false, true}, Case{999.0f, false, false}, Case{1001.0f, true, false}}) {
        SCOPED_TRACE(c.mBelow);
        tBg& stage = addStage(GroundShapes().floor(0.0f, -500.0f, 500.0f));
        // The edge is set by hand, so the depths count from -200 whatever the floor's shape gives.
        stage.getArea()->mWholeRange.mMin.y = -200.0f;
        mGame->mDemo.mFlags = c.mSuspended ? cActionDemo::FLAG_ACTIVE : 0u;
        // Starts one unit high because the speed of -1 lowers it during the step: for 1001 it goes
        // from -1200 to -1201.
        tCharacter& character = make(Vec3(10, -200.0f - c.mBelow + 1.0f, 0));
        character.mSafePos = Vec3(1, 2, 3);
        character.getVelocity(1)->setSpeed(-1.0f);
        character.updatePosition();
        if (c.mReset) {
            EXPECT_EQ(character.getPosition(), Vec3(1, 2, 3));
            // With its fall speed left, the character would drop away from the safe spot again.
            EXPECT_EQ(character.getVelocity(1)->mSpeed, 0.0f);
        } else {
            EXPECT_EQ(character.getPosition().y, -200.0f - c.mBelow);
            EXPECT_EQ(character.getVelocity(1)->mSpeed, -1.0f);
        }
        // Each row adds its own stage, so the previous one is removed first.
        mStages->killTasks();
    }
    // The last row leaves the demo flag set.
    mGame->mDemo.mFlags = 0;
}

TEST_F(MoveTest, HorizonMoveRateScalesOnlyX) {
    tCharacter& character = make();
    // getBuff returns a base type, so the cast depends on this buff holding a float. The direction
    // below is not normalised: speed 10 gives 10 on x and on z, and the rate halves x alone.
    static_cast<cChrBuff<float>*>(character.mAbility->mBase.getBuff(cChrAbility::kBuffHorizonMoveRate))->mValue = 0.5f;
    auto& direction = static_cast<cChrVelocityDirection&>(*character.getVelocity(4));
    direction.mDirection = Vec3(1, 0, 1);
    direction.setSpeed(10.0f);
    character.updatePosition();
    EXPECT_EQ(character.getPosition(), Vec3(5, 0, 10));
}

// The last argument weighs pitch and yaw between the current angles (0) and those toward the
// target (1).
TEST_F(MoveTest, LookAnglesAndJumps) {
    tCharacter& character = make();
    character.mAngle = Vec3(0, 0, 0);
    EXPECT_NEAR(character.calcLookAngles(Vec3(), Vec3(0, 0, -10), {0, 1}).y, 0.0f, 1e-4f);
    EXPECT_NEAR(character.calcLookAngles(Vec3(), Vec3(-10, 0, 0), {0, 1}).y, 90.0f, 1e-4f);
    EXPECT_NEAR(character.calcLookAngles(Vec3(), Vec3(0, 10, -10), {1, 0}).x, 45.0f, 1e-3f);
    // -170 is the same heading as 190, so halfway from 170 is 180, while a plain average would
    // give 0. The result may come out as 180 or -180, hence the fabs.
    character.mAngle.y = 170.0f;
    const float toward = character.calcLookAngles(Vec3(), Vec3(-std::sin(-170.0f * 0.017453292f), 0,
                                                                  -std::cos(-170.0f * 0.017453292f)),
                                                  {0, 0.5f})
                             .y;
    EXPECT_NEAR(std::fabs(toward), 180.0f, 1e-2f);  // the short way, not through 0
    // Two equal points give no direction, so the current angles come back even at full weight.
    EXPECT_EQ(character.calcLookAngles(Vec3(1, 1, 1), Vec3(1, 1, 1), {1, 1}), character.mAngle);

    // A jump that lands at its own height rises for half the time: 0.98 * 30 / 2 = 14.7.
    character.setupJumpTo(Vec3(0, 0, 0), -0.98f, 30.0f, false);
    EXPECT_NEAR(character.getVelocity(1)->mSpeed, 14.7f, 1e-4f);
    EXPECT_EQ(character.getVelocity(1)->mAcceleration, -0.98f);

    // Going up, the speed is used up on arrival: 2 * 100 / 20 = 10, losing 10 / 20 = 0.5 per
    // frame. Going down it starts at -100 / 20 = -5, and -0.98 replaces the -0.5 left by the jump
    // before.
    character.jumpToward(Vec3(0, 100, 0), 20.0f);
    EXPECT_FLOAT_EQ(character.getVelocity(1)->mSpeed, 10.0f);
    EXPECT_FLOAT_EQ(character.getVelocity(1)->mAcceleration, -0.5f);
    character.jumpToward(Vec3(0, -100, 0), 20.0f);
    EXPECT_FLOAT_EQ(character.getVelocity(1)->mSpeed, -5.0f);
    EXPECT_FLOAT_EQ(character.getVelocity(1)->mAcceleration, -0.98f);
}

// updateMove takes the move as position less mPosOld. With no rise and the float flag set, the
// fall begins; the 10 units up in the second half end it.
TEST_F(MoveTest, UpdateMoveStartsTheFallAndHandsOverItsGravity) {
    tCharacter& character = make(Vec3(0, 50, 0));
    character.mPosOld = character.getPosition();
    character.setFlag(2, tCharacter::STATE_FLAG_FLOAT);
    // This acceleration waits for the fall to begin, then passes to the gravity component; the NaN
    // afterwards marks that nothing is waiting.
    character.mFallGravity = -0.3f;
    character.updateMove();
    EXPECT_TRUE(character.getFlagWord(2) & tCharacter::STATE_FLAG_FALL);
    EXPECT_EQ(character.getVelocity(1)->mAcceleration, -0.3f);
    EXPECT_TRUE(std::isnan(character.mFallGravity));
    // Rising clears it again.
    character.mPosOld = Vec3(0, 40, 0);
    character.updateMove();
    EXPECT_FALSE(character.getFlagWord(2) & tCharacter::STATE_FLAG_FALL);
    EXPECT_EQ(character.mPosDelta, Vec3(0, 10, 0));
}

// Of the five ids one leads to a mover with a movement. The others must add nothing to the step.
TEST_F(MoveTest, RideEventsCarryTheCharacter) {
    sEvent events;
    cEventObject platform;
    auto mover = std::make_unique<cEvComMove>(&platform);
    mover->mpController = std::make_unique<cEvComMC_Straight>();
    mover->mpController->mMovement = Vec3(2, 0, 0);
    // The platform takes the component over here and mover becomes null, so the controller has to
    // be set before.
    platform.addComponent(std::move(mover));
    cEventObject still;  // a mover without a movement
    auto idle = std::make_unique<cEvComMove>(&still);
    idle->mpController = std::make_unique<cEvComMC_Straight>();
    still.addComponent(std::move(idle));
    cEventObject bare;  // no mover at all

    tCharacter& character = make();
    character.mRideEvents = {platform.mUid, 0u, 0xFFFFFF0u, still.mUid, bare.mUid};
    character.updatePosition();
    EXPECT_EQ(character.getPosition(), Vec3(2, 0, 0));
    // Whatever its name suggests, setting this switch turns the carrying off: x stays at 2
    // although the platform is still listed.
    character.setFlag(3, tCharacter::SWITCH_FLAG_EVENT_MOVE);
    character.updatePosition();
    EXPECT_EQ(character.getPosition(), Vec3(2, 0, 0));
}

TEST_F(MoveTest, LimitRegionsClampThePosition) {
    tCharacter& character = make(Vec3(7, 60, -4));
    character.getLimitRegion(1).mBounds[cChrLimitRegion::UPPER_Y] = 50.0f;
    character.updatePosition();
    EXPECT_EQ(character.getPosition(), Vec3(7, 50, -4));

    // getLimitRegion makes the region for a new key, while findLimitRegion just looks and gives
    // null once it is removed.
    character.getLimitRegion(2).mBounds[cChrLimitRegion::LOWER_X] = -10.0f;
    character.getLimitRegion(2).mBounds[cChrLimitRegion::UPPER_X] = 30.0f;
    // The centre needs both bounds of an axis: x has -10 and 30, giving 10, but y has just its
    // ceiling and z nothing, so those are NaN.
    const Vec3 centre = character.getLimitRegionCenter();
    EXPECT_EQ(centre.x, 10.0f);
    EXPECT_TRUE(std::isnan(centre.y) && std::isnan(centre.z));
    EXPECT_NE(character.findLimitRegion(2), nullptr);
    character.removeLimitRegion(2);
    EXPECT_EQ(character.findLimitRegion(2), nullptr);
    character.clearLimitRegions();
    EXPECT_TRUE(character.getLimitRegions().empty());
}

// The step looks at the regions only while the character's flag says it has one: every way of
// changing them must leave the flag saying so, or the clamp is skipped.
TEST_F(MoveTest, LimitRegionChangesKeepTheStepClamping) {
    struct CASE_T {
        const char* mName;
        std::function<void(tCharacter&)> mChange;
        bool mbClamps;
    };
    // The rows that clamp rely on this ceiling of 50, since the character is later put at y = 60.
    const auto ceiling = [](tCharacter& c, uint32_t key) {
        c.getLimitRegion(key).mBounds[cChrLimitRegion::UPPER_Y] = 50.0f;
    };
    const CASE_T cases[] = {
        {"a region made", [&](tCharacter& c) { ceiling(c, 1); }, true},
        {"one of two removed",
         [&](tCharacter& c) {
             ceiling(c, 1);
             // Asking for region 2 makes it, without bounds; removing it must not lower the flag
             // while region 1 remains.
             c.getLimitRegion(2);
             c.removeLimitRegion(2);
         },
         true},
        {"a missing key removed",
         [&](tCharacter& c) {
             ceiling(c, 1);
             c.removeLimitRegion(9);
         },
         true},
        {"the only region removed",
         [&](tCharacter& c) {
             ceiling(c, 1);
             c.removeLimitRegion(1);
         },
         false},
        {"made again after a clear",
         [&](tCharacter& c) {
             ceiling(c, 1);
             // The clear lowers the flag, and the new key has to raise it again.
             c.clearLimitRegions();
             ceiling(c, 3);
         },
         true},
        {"the move limits reset",
         [&](tCharacter& c) {
             ceiling(c, 1);
             c.resetMoveLimits();
         },
         false},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter& character = make();
        c.mChange(character);
        // Compares flag and list directly; the step below then shows the effect on y.
        EXPECT_EQ(character.hasLimitRegions(), !character.getLimitRegions().empty());
        character.setPosition(Vec3(7, 60, -4));
        character.updatePosition();
        EXPECT_EQ(character.getPosition().y, c.mbClamps ? 50.0f : 60.0f);
    }
}

// An entry holds a step number, flags, a key and the function. updatePosition runs those with step
// 1, so the one with step 0 stays uncalled.
TEST_F(MoveTest, FrameCallbacksOfTheMoveStep) {
    tCharacter& character = make();
    int runs = 0, once = 0, other = 0;
    character.addUpdateCallback({1, 0, 10, [&runs](tCharacter&) { ++runs; }});
    character.addUpdateCallback({1, 0, 10, [&runs](tCharacter&) { runs += 100; }});  // same key: ignored
    character.addUpdateCallback({1, tCharacter::UPDATE_CALLBACK_T::FLAG_ONCE, 11, [&once](tCharacter&) { ++once; }});
    character.addUpdateCallback({0, 0, 12, [&other](tCharacter&) { ++other; }});
    character.updatePosition();
    character.updatePosition();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(other, 0);
    character.removeUpdateCallback(10);
    character.updatePosition();
    EXPECT_EQ(runs, 2);
}

// The step looks only at easings the character has handed out; each way of starting one must
// still reach the step, also through a reference taken while nothing was running.
TEST_F(MoveTest, EasingsStartedThroughTheCharacterPlayInTheStep) {
    struct Case {
        const char* mName;
        std::function<void(tCharacter&)> mStart;
        std::function<float(const tCharacter&)> mRead;
    };
    // Generic, because the angle easing works on Vec3 and the others on float. Ten frames from 0
    // to 10 make one unit per frame.
    const auto linear = [](auto& easing, auto from, auto to) {
        easing.play(Vx::iEasing::Normal, 10, Vx::iEasing::Linear, 2.0f, from, to, false);
    };
    const Case cases[] = {
        {"angle", [&](tCharacter& c) { linear(c.getEaseAngle(), Vec3(), Vec3(0, 10, 0)); },
         [](const tCharacter& c) { return c.mAngle.y; }},
        {"tilt", [&](tCharacter& c) { linear(c.getEaseTilt(), 0.0f, 10.0f); },
         [](const tCharacter& c) { return c.getEaseTilt().mCurrent; }},
        {"x", [&](tCharacter& c) { linear(c.getEasePosX(), 0.0f, 10.0f); },
         [](const tCharacter& c) { return c.getPosition().x; }},
        {"y", [&](tCharacter& c) { linear(c.getEasePosY(), 0.0f, 10.0f); },
         [](const tCharacter& c) { return c.getPosition().y; }},
        {"z", [&](tCharacter& c) { linear(c.getEasePosZ(), 0.0f, 10.0f); },
         [](const tCharacter& c) { return c.getPosition().z; }},
        {"z through a reference kept from an idle frame",
         [&](tCharacter& c) {
             // The easing starts after an idle frame without another getter call. If that idle
             // frame dropped the record of the easing being handed out, the step would miss it.
             Vx::cEasing<float>& kept = c.getEasePosZ();
             c.updatePosition();
             linear(kept, 0.0f, 10.0f);
         },
         [](const tCharacter& c) { return c.getPosition().z; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter& character = make();
        c.mStart(character);
        // The first frame shows the start value; each later one a tenth of the way on.
        for (int frame = 0; frame < 3; ++frame) character.updatePosition();
        EXPECT_NEAR(c.mRead(character), 2.0f, 1e-4f);
    }
}

// resetMove(false) zeroes the velocities and stops the x easing but keeps the walk to a target;
// resetMove(true) ends the walk and empties the curve as well.
TEST_F(MoveTest, ResetMoveStopsEverything) {
    tCharacter& character = make();
    for (uint8_t i = 0; i < 5; ++i) character.getVelocity(i)->setSpeed(3.0f);
    character.getEasePosX().play(Vx::iEasing::Normal, 10, 0, 0, 0, 5, false);
    character.mEaseYaw.play(Vx::iEasing::Normal, 10, 0, 0, 0, 40, false);
    character.mMoveTarget->addPoint(Vec3(1, 0, 0));
    character.mMoveCurve = std::make_unique<cChrMoveCurve>();
    character.mMoveCurve->addPoint({Vec3()});
    character.mMoveCurve->mRate.setValue(2.0f);
    character.resetMove(false);
    for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(character.getVelocity(i)->mSpeed, 0.0f);
    EXPECT_FALSE(character.getEasePosX().isActive());
    EXPECT_TRUE(character.mMoveTarget->isActive());
    character.resetMove(true);
    EXPECT_FALSE(character.mMoveTarget->isActive());
    EXPECT_FALSE(character.mEaseYaw.isActive());
    // The yaw easing is not left halfway but goes to its end value.
    EXPECT_EQ(character.mEaseYaw.mCurrent, 40.0f);
    EXPECT_EQ(character.mMoveCurve->getPointCount(), 0u);
    EXPECT_FLOAT_EQ(character.mMoveCurve->mRate.mCurrent, 1.0f / 60.0f);
}

}  // namespace
