// Command group 44 through the game's command table, on fixture characters: eased positions,
// rotations and tilt with the nearest-angle rule, spin and the turn hand-over; the move target
// walked through the movement step to its arrival; and the move curve's records and pace.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CharacterMoveWorld.h"
#include "character/cChrDatabase.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
constexpr uint8_t kGroup = 44;

class CharacterEaseCommandTest : public CharacterMoveWorld {
protected:
    void SetUp() override {
        CharacterMoveWorld::SetUp();
        mChr = &at("Fox", Vec3(1, 2, 3));
        mOther = &at("Boar", Vec3(100, 0, 0));
    }
    tScriptCmd& cmd(const std::string& line, std::vector<Vec3> vectors = {}) {
        return with(kGroup, mChr, line, mOther, std::move(vectors));
    }
    // Whether the easing runs from the start to the end.
    static void expectEase(const Vx::cEasing<float>& e, bool runs, float start, float end) {
        EXPECT_EQ(e.isActive(), runs);
        EXPECT_FLOAT_EQ(e.mStart, start);
        EXPECT_FLOAT_EQ(e.mCurrent, start);
        EXPECT_FLOAT_EQ(e.mEnd, end);
    }

    tCharacter* mChr = nullptr;
    tCharacter* mOther = nullptr;
};

TEST_F(CharacterEaseCommandTest, EasedPositions) {
    struct CASE {
        const char* mLine;
        Vec3 mFrom;
        Vec3 mTo;
        int mAxis;  // the one axis the command eases, or -1 for all three
    };
    const Vec3 p(1, 2, 3);
    mChr->mGroundPos = Vec3(0, -50, 0);
    // Yaw 0: the character faces -z, its own axes the world's.
    mChr->mAngle = Vec3(0, 0, 0);
    mChr->updateMatrix();
    const CASE cases[] = {
        // y from = to: y stops at its start while x and z ease.
        {"44.0 r10, $20, $1, $2.0, $0.0, $5.0, $0.0, $10.0, $5.0, $20.0", {0, 5, 0}, {10, 5, 20}, -1},
        {"44.1 r10, $20, $1, $2.0, $10.0, $0.0, $0.0", p, {10, 0, 0}, -1},
        {"44.2 r10, [r20], $20, $1, $2.0", p, {7, 8, 9}, -1},
        {"44.3 r10, $20, $1, $2.0, $1.0, $0.0, $-1.0", p, {2, 2, 2}, -1},
        {"44.6 r10, $20, $1, $2.0, $0.0, $0.0, $-10.0", p, {1, 2, -7}, -1},
        {"44.7 r10, $20, $1, $2.0, $-4.0, $4.0", {-4, 2, 3}, {4, 2, 3}, 0},
        {"44.8 r10, $20, $1, $2.0, $9.0", p, {9, 2, 3}, 0},
        {"44.9 r10, $20, $1, $2.0, $9.0", p, {10, 2, 3}, 0},
        {"44.10 r10, $20, $1, $2.0, $-4.0, $4.0", {1, -4, 3}, {1, 4, 3}, 1},
        {"44.11 r10, $20, $1, $2.0, $9.0", p, {1, 9, 3}, 1},
        {"44.12 r10, $20, $1, $2.0, $9.0", p, {1, 11, 3}, 1},
        {"44.13 r10, $20, $1, $2.0, $10.0, $30.0", {1, -40, 3}, {1, -20, 3}, 1},
        {"44.14 r10, $20, $1, $2.0, $-4.0, $4.0", {1, 2, -4}, {1, 2, 4}, 2},
        {"44.15 r10, $20, $1, $2.0, $9.0", p, {1, 2, 9}, 2},
        {"44.16 r10, $20, $1, $2.0, $9.0", p, {1, 2, 12}, 2},
    };
    const Vx::cEasing<float>* eases[3] = {&mChr->getEasePosX(), &mChr->getEasePosY(), &mChr->getEasePosZ()};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mLine);
        mChr->setPosition(p);
        mChr->resetMove(false);
        cmd(c.mLine, {Vec3(7, 8, 9)});
        for (int axis = 0; axis < 3; ++axis) {
            const float from = (&c.mFrom.x)[axis];
            const float to = (&c.mTo.x)[axis];
            if (c.mAxis < 0 || c.mAxis == axis)
                expectEase(*eases[axis], from != to, from, to);
            else
                EXPECT_FALSE(eases[axis]->isActive()) << "the other axes stay";
        }
    }
    EXPECT_EQ(mChr->getEasePosZ().mMode, Vx::iEasing::Normal);
    EXPECT_EQ(mChr->getEasePosZ().mDuration, 20.0f);
    EXPECT_EQ(mChr->getEasePosZ().mKind, 1);
    EXPECT_EQ(mChr->getEasePosZ().mParam, 2.0f);
}

// 4 draws its offsets from the in-game generator, and from the global pool when no in-game
// process runs.
TEST_F(CharacterEaseCommandTest, RandomTargetsDrawFromTheGameOrThePool) {
    mGame->mRandom.setSeed(99);
    Vx::cRandom expected(Vx::cRandom::TYPE_XORSHIFT32);
    expected.setSeed(99);
    cmd("44.4 r10, $20, $0, $0.0, $50.0, $0.0, $50.0, $10.0, $0.0, $20.0");
    const float dx = expected.rangeFloat(-10.0f, 10.0f);
    const float dy = expected.rangeFloat(-0.0f, 0.0f);
    const float dz = expected.rangeFloat(-20.0f, 20.0f);
    EXPECT_FLOAT_EQ(mChr->getEasePosX().mEnd, 50.0f + dx);
    EXPECT_FLOAT_EQ(mChr->getEasePosY().mEnd, dy);
    EXPECT_FLOAT_EQ(mChr->getEasePosZ().mEnd, 50.0f + dz);

    mGame.reset();
    Vx::cRandomPool pool(1, 4242);
    cmd("44.5 r10, $20, $0, $0.0, $0.0, $0.0, $0.0, $10.0, $10.0, $10.0");
    EXPECT_EQ(pool.getDrawCount(0), 3u);
    EXPECT_LE(std::fabs(mChr->getEasePosX().mEnd - 1.0f), 10.0f);
    EXPECT_LE(std::fabs(mChr->getEasePosZ().mEnd - 3.0f), 10.0f);
}

TEST_F(CharacterEaseCommandTest, RotationsTurnTheShortWay) {
    // 17 with equal ends stops; 18 from 170 to -170 eases through 180 (to 190).
    cmd("44.17 r10, $10, $0, $0.0, $5.0, $5.0, $5.0, $5.0, $5.0, $5.0");
    EXPECT_FALSE(mChr->getEaseAngle().isActive());
    mChr->mAngle = Vec3(0, 170, 0);
    cmd("44.18 r10, $10, $0, $0.0, $0.0, $-170.0, $0.0");
    EXPECT_TRUE(mChr->getEaseAngle().isActive());
    EXPECT_EQ(mChr->getEaseAngle().mStart, Vec3(0, 170, 0));
    EXPECT_NEAR(mChr->getEaseAngle().mEnd.y, 190.0f, 1e-3f);
    // 19 with the vector; 20 by a delta of 200 goes the 160 the other way.
    mChr->mAngle = Vec3(0, 10, 0);
    cmd("44.19 r10, [r20], $10, $0, $0.0", {Vec3(350, 0, 0)});
    EXPECT_NEAR(mChr->getEaseAngle().mEnd.x, -10.0f, 1e-3f);
    cmd("44.20 r10, $10, $0, $0.0, $0.0, $200.0, $0.0");
    EXPECT_NEAR(mChr->getEaseAngle().mEnd.y, -150.0f, 1e-3f);
    // 22: toward the camera's side; without a camera the facing holds.
    cmd("44.22 r10, $10, $0, $0.0");
    EXPECT_EQ(mChr->getEaseAngle().mEnd, Vec3(0, -90, 0));
}

TEST_F(CharacterEaseCommandTest, SpinRepeatsAFullTurnOverTheDrawnPeriod) {
    mGame->mRandom.setSeed(5);
    cmd("44.21 r10, $60, $60.0");
    const Vx::cEasing<Vec3>& e = mChr->getEaseAngle();
    EXPECT_EQ(e.mMode, Vx::iEasing::Repeat);
    EXPECT_FLOAT_EQ(e.mDuration, 60.0f);
    EXPECT_EQ(e.mCurrent, e.mStart);
    EXPECT_NEAR(e.mEnd.x - e.mStart.x, 360.0f, 1e-3f);
    EXPECT_NEAR(e.mEnd.y - e.mStart.y, 360.0f, 1e-3f);
    EXPECT_NEAR(e.mEnd.z - e.mStart.z, 360.0f, 1e-3f);
    for (float angle : {e.mStart.x, e.mStart.y, e.mStart.z}) {
        EXPECT_GE(angle, -180.0f);
        EXPECT_LE(angle, 180.0f);
    }
    EXPECT_NE(e.mStart, Vec3()) << "random start angles";
}

// 23 hands a running turn over to the rotation easing; with none it does nothing.
TEST_F(CharacterEaseCommandTest, TurnHandOverAndTilt) {
    cmd("44.23 r10, $10, $0, $0.0");
    EXPECT_FALSE(mChr->getEaseAngle().isActive());
    mChr->mAngle.y = 170.0f;
    mChr->mEaseYaw.play(Vx::iEasing::Normal, 10.0f, 0, 0.0f, 170.0f, -170.0f, false);
    cmd("44.23 r10, $12, $0, $0.0");
    EXPECT_FALSE(mChr->mEaseYaw.isActive());
    EXPECT_FLOAT_EQ(mChr->mEaseYaw.mCurrent, -170.0f);
    EXPECT_FLOAT_EQ(mChr->mEaseYaw.mStart, -170.0f);
    EXPECT_TRUE(mChr->getEaseAngle().isActive());
    EXPECT_EQ(mChr->getEaseAngle().mStart, Vec3(0, -190, 0));
    EXPECT_EQ(mChr->getEaseAngle().mEnd, Vec3(0, -170, 0));
    EXPECT_FLOAT_EQ(mChr->getEaseAngle().mDuration, 12.0f);

    cmd("44.24 r10, $2, $30, $1, $2.0, $-5.0, $5.0");
    expectEase(mChr->getEaseTilt(), true, -5.0f, 5.0f);
    EXPECT_EQ(mChr->getEaseTilt().mMode, Vx::iEasing::Repeat);
    mChr->getEaseTilt().mCurrent = 3.0f;
    cmd("44.25 r10, $1, $30, $1, $2.0, $8.0");
    expectEase(mChr->getEaseTilt(), true, 3.0f, 8.0f);
    cmd("44.26 r10, $1, $30, $1, $2.0, $-1.0");
    expectEase(mChr->getEaseTilt(), true, 3.0f, 2.0f);
}

// The Done-when walk through the movement step: two points, the arrival action, the arrival
// name in slot 0 and the turn to end yaw 0.
TEST_F(CharacterEaseCommandTest, MoveTargetWalksToItsArrival) {
    mCharacters->findDatabase(Vx::hashString("Fox"))->mMoveSpeed[1] = 2.0f;
    mChr->setPosition(Vec3());
    cmd("44.29 r10, #0.0");
    EXPECT_EQ(mChr->mMoveStateOverride, 1);
    cmd("44.37 r10, #1, #2.5");
    EXPECT_FLOAT_EQ(mChr->mVelocities[0]->mSpeed, 5.0f);
    EXPECT_EQ(reg(cmd("44.32 r10"), 3), 0u);
    cmd("44.30 r10, $30.0, $0.0, $0.0");
    cmd("44.31 r10, [r20]", {Vec3(30, 0, -30)});
    cmd("44.33 r10, #44");
    cmd("44.34 r10, \"There\"");
    EXPECT_EQ(reg(cmd("44.32 r10"), 3), 1u);
    int frames = 0;
    while (mChr->mMoveTarget->isActive() && frames < 400) {
        mChr->updatePosition();
        ++frames;
    }
    EXPECT_LT(frames, 400);
    EXPECT_EQ(reg(cmd("44.32 r10"), 3), 0u);
    // Steering with a blend of 0.2 at speed 5 swings round the last point before passing it.
    EXPECT_LT(Vec3::length(mChr->getPosition() - Vec3(30, 0, -30)), 15.0f);
    EXPECT_EQ(mChr->mActionRequest.mKind, 1);
    EXPECT_EQ(mChr->mActionRequest.mAction, 44);
    EXPECT_EQ(mChr->mRequestName, Vx::hashString("There"));
    EXPECT_FLOAT_EQ(mChr->mVelocities[0]->mSpeed, 0.0f);
    EXPECT_TRUE(mChr->mEaseYaw.isActive());
    EXPECT_FLOAT_EQ(mChr->mEaseYaw.mEnd, 0.0f);

    // An end yaw below -9999 clears it: arrival starts no turn.
    mChr->mEaseYaw.setValue(mChr->mAngle.y);
    cmd("44.29 r10, #-10000.0");
    EXPECT_TRUE(std::isnan(mChr->mMoveTarget->mFinalYaw));
    cmd("44.31 r10, [r20]", {mChr->getPosition()});
    mChr->updatePosition();
    EXPECT_FALSE(mChr->mMoveTarget->isActive());
    EXPECT_FALSE(mChr->mEaseYaw.isActive());
}

TEST_F(CharacterEaseCommandTest, MoveTargetFieldsResetAndFinish) {
    cmd("44.37 r10, #2, #1.5");
    cmd("44.38 r10, #0.5");
    cmd("44.39 r10, #3.0");
    cmd("44.41 r10, \"Tag\"");
    cmd("44.42 r10, $1");
    const cChrMoveTarget& target = *mChr->mMoveTarget;
    EXPECT_EQ(reg(cmd("44.35 r10"), 6), 2u);
    EXPECT_DOUBLE_EQ(regFloat(cmd("44.36 r10"), 6), 1.5);
    EXPECT_FLOAT_EQ(target.mTurnBlend, 0.5f);
    EXPECT_FLOAT_EQ(target.mTurnLimit, 3.0f);
    EXPECT_TRUE(target.mbSteeringOff);
    EXPECT_EQ(reg(cmd("44.40 r10, \"Tag\""), 3), 1u);
    EXPECT_EQ(reg(cmd("44.40 r10, \"Other\""), 3), 0u);
    cmd("44.27 r10");
    EXPECT_EQ(target.mSpeedIndex, 1);
    EXPECT_EQ(target.mTag, 0u);
    EXPECT_FALSE(target.mbSteeringOff);

    // 28: at the last point at once, facing the end yaw, walking stopped. Idle: nothing.
    cmd("44.28 r10");
    EXPECT_EQ(mChr->getPosition(), Vec3(1, 2, 3));
    cmd("44.30 r10, $10.0, $0.0, $0.0");
    cmd("44.30 r10, $20.0, $0.0, $5.0");
    mChr->mMoveTarget->mFinalYaw = 45.0f;
    mChr->mVelocities[0]->mSpeed = 3.0f;
    cmd("44.28 r10");
    EXPECT_EQ(mChr->getPosition(), Vec3(20, 0, 5));
    EXPECT_FLOAT_EQ(mChr->mAngle.y, 45.0f);
    EXPECT_FALSE(target.isActive());
    EXPECT_FLOAT_EQ(mChr->mVelocities[0]->mSpeed, 0.0f);
}

TEST_F(CharacterEaseCommandTest, MoveCurveRecordsAndPace) {
    // Without a curve every curve command only consumes its arguments.
    for (const char* line : {"44.44 r10, #30.0", "44.45 r10, $30.0", "44.46 r10, $30.0, $10.0",
                             "44.47 r10, $1.0, $2.0, $3.0, $1.0, $0", "44.49 r10, [r20], #1.0, #1",
                             "44.53 r10, $0.0, $0.0, $0.0, $1.0, $1.0, $1.0, $1.0, $0"})
        cmd(line, {Vec3()});
    EXPECT_EQ(mChr->mMoveCurve, nullptr);

    cmd("44.43 r10");
    ASSERT_NE(mChr->mMoveCurve, nullptr);
    cChrMoveCurve* curve = mChr->mMoveCurve.get();
    cmd("44.43 r10");
    EXPECT_EQ(mChr->mMoveCurve.get(), curve) << "made once";

    // The first record goes in twice, the next ones once.
    cmd("44.47 r10, $1.0, $2.0, $3.0, $0.5, $1");
    ASSERT_EQ(curve->getPointCount(), 2u);
    EXPECT_EQ(curve->mPoints[1].mPosition, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(curve->mPoints[1].mSpeed, 0.5f);
    EXPECT_TRUE(curve->mPoints[1].mbOnPlane);
    cmd("44.48 r10, $1.0, $0.0, $0.0, $1.0, $0");
    cmd("44.49 r10, [r20], #2.0, #0", {Vec3(0, 1, 0)});
    mOther->mAngle = Vec3(0, -90, 0);
    mOther->updateMatrix();
    cmd("44.50 r10, r11, $0.0, $0.0, $-10.0, $1.0, $0");
    cmd("44.51 r10, r11, $0.0, $0.0, $-10.0, $1.0, $0");
    ASSERT_EQ(curve->getPointCount(), 6u);
    EXPECT_EQ(curve->mPoints[2].mPosition, Vec3(2, 2, 3));
    EXPECT_EQ(curve->mPoints[3].mPosition, Vec3(1, 3, 3));
    EXPECT_FLOAT_EQ(curve->mPoints[3].mSpeed, 2.0f);
    EXPECT_EQ(curve->mPoints[4].mPosition, Vx::Vec3::transform(Vec3(0, 0, -10), mOther->mMatrix));
    EXPECT_NEAR(curve->mPoints[5].mPosition.x, 11.0f, 1e-3f);
    mGame->mRandom.setSeed(3);
    cmd("44.52 r10, $100.0, $0.0, $0.0, $5.0, $0.0, $5.0, $1.0, $0");
    cmd("44.53 r10, $0.0, $0.0, $0.0, $5.0, $0.0, $5.0, $1.0, $0");
    ASSERT_EQ(curve->getPointCount(), 8u);
    EXPECT_LE(std::fabs(curve->mPoints[6].mPosition.x - 100.0f), 5.0f);
    EXPECT_EQ(curve->mPoints[6].mPosition.y, 0.0f);
    EXPECT_LE(std::fabs(curve->mPoints[7].mPosition.z - 3.0f), 5.0f);

    // 45 restarts with the points kept; 46 eases the pace to 1 / frames.
    curve->mProgress = 2.5f;
    cmd("44.45 r10, $20.0");
    EXPECT_EQ(curve->getPointCount(), 8u);
    EXPECT_EQ(curve->mProgress, 0.0f);
    EXPECT_FLOAT_EQ(curve->mRate.mCurrent, 0.05f);
    cmd("44.46 r10, $10.0, $9.0");
    EXPECT_EQ(curve->mRate.mMode, Vx::iEasing::Normal);
    EXPECT_EQ(curve->mRate.mKind, Vx::iEasing::Parabolic);
    EXPECT_FLOAT_EQ(curve->mRate.mParam, 4.0f);
    EXPECT_FLOAT_EQ(curve->mRate.mStart, 0.05f);
    EXPECT_FLOAT_EQ(curve->mRate.mEnd, 0.1f);

    // 44 clears the points and sets the three pace values; a frame count that is not above
    // 0.00001 counts as 1.
    struct CASE {
        const char* mLine;
        float mPace;
    };
    for (const CASE c : {CASE{"44.44 r10, #30.0", 1.0f / 30.0f}, CASE{"44.44 r10, #0.0", 1.0f},
                         CASE{"44.44 r10, #-1.0", 1.0f}}) {
        SCOPED_TRACE(c.mLine);
        cmd(c.mLine);
        EXPECT_EQ(curve->getPointCount(), 0u);
        EXPECT_FLOAT_EQ(curve->mRate.mCurrent, c.mPace);
        EXPECT_FLOAT_EQ(curve->mRate.mStart, c.mPace);
        EXPECT_FLOAT_EQ(curve->mRate.mEnd, c.mPace);
        EXPECT_FALSE(curve->mRate.isActive());
    }
}

}  // namespace
}  // namespace yoha::test
