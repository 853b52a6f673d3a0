// Command group 43 from command 54 on, through the game's command table, on fixture characters:
// turns and the turn animation, height-dependent jumps, moves and jumps toward points and joint
// points, facings that keep a joint in place, take-on limits, attachments, the direction
// set-ups and the three-way branch; what the group does with refused handles; and a
// character's own script walking, turning and jumping onto a joint under the frame loop.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "CharacterMoveWorld.h"
#include "character/cChrDatabase.h"
#include "character/cChrInput.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "flow/iGame.h"
#include "model/cModel.h"
#include "system/Hash.h"
#include "ChrProcessTasks.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
constexpr uint8_t kGroup = 43;

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CharacterMoveCommandTest : public CharacterMoveWorld {
protected:
    void SetUp() override {
        CharacterMoveWorld::SetUp();
        mChr = &at("Fox", Vec3());
        mOther = &at("Boar", Vec3(100, 0, 0));
    }
    tScriptCmd& cmd(const std::string& line, std::vector<Vec3> vectors = {}) {
        return with(kGroup, mChr, line, mOther, std::move(vectors));
    }
    // The puppet with its preset model, placed and posed.
    tCharacter& puppet(const Vec3& position) {
        tCharacter* p = makePuppet(0, 0, true, 1);
        EXPECT_NE(p, nullptr);
        p->setFrameDelta(1.0f);
        p->setPosition(position);
        p->updateMatrix();
        p->updateModel(false);
        return *p;
    }

    tCharacter* mChr = nullptr;
    tCharacter* mOther = nullptr;
};

// Turns 97-102 as one table: the yaw easing they start, or the yaw they set at once, and the
// turn animation by the side turned to.
TEST_F(CharacterMoveCommandTest, TurnsToYawsPointsAndCharacters) {
    struct CASE {
        const char* mLine;
        float mYaw;          // the character's yaw before
        Vec3 mOtherAt;       // where the second character stands
        bool mRuns;          // a turn runs afterwards
        float mStart;        // the easing's start, or the yaw set at once
        float mEnd;
        float mDuration;
        const char* mAnm;    // the turn animation (none when the yaw stays)
    };
    const Vec3 ahead(0, 0, -100);
    const CASE cases[] = {
        {"43.97 r10, #90.0, $0.0", 0, {}, false, 90, 90, 0, "Anm_Turn_R"},
        {"43.97 r10, #90.0, $1.0", 0, {}, true, 0, 90, 45, "Anm_Turn_R"},
        {"43.97 r10, #90.0, $3.0", 0, {}, true, 0, 90, 15, "Anm_Turn_R"},
        // 170 to -170 goes 20 degrees through 180, not 340 back.
        {"43.97 r10, #-170.0, $1.0", 170, {}, true, -190, -170, 10, "Anm_Turn_R"},
        {"43.97 r10, #-90.0, $1.0", 0, {}, true, 0, -90, 45, "Anm_Turn_L"},
        // Toward the point (0, 0, -100) from the origin: yaw 0 faces -z.
        {"43.98 r10, [r20], $1.0", -90, {}, true, -90, 0, 45, "Anm_Turn_R"},
        {"43.99 r10, r11, $2.0", 0, {100, 0, 0}, true, 0, -90, 22.5f, "Anm_Turn_L"},
        {"43.100 r10, #90.0, $30, $2, $1.5, $2.0", 0, {}, true, 0, 90, 30, "Anm_Turn_R"},
        {"43.101 r10, [r20], $12, $0, $0.0, $1.0", -90, {}, true, -90, 0, 12, "Anm_Turn_R"},
        {"43.102 r10, r11, $8, $0, $0.0, $1.0", 0, {0, 0, 100}, true, 0, -180, 8, "Anm_Turn_L"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mLine);
        mChr->mAngle.y = c.mYaw;
        mChr->mEaseYaw.setValue(c.mYaw);
        mChr->mTurnAnm = -1;
        mOther->setPosition(c.mOtherAt);
        cmd(c.mLine, {ahead});
        EXPECT_EQ(mChr->mEaseYaw.isActive(), c.mRuns);
        if (c.mRuns) {
            EXPECT_NEAR(mChr->mEaseYaw.mStart, c.mStart, 1e-3f);
            EXPECT_NEAR(mChr->mEaseYaw.mEnd, c.mEnd, 1e-3f);
            EXPECT_NEAR(mChr->mEaseYaw.mDuration, c.mDuration, 1e-3f);
        } else {
            EXPECT_NEAR(mChr->mAngle.y, c.mStart, 1e-3f);
        }
        EXPECT_EQ(mChr->mTurnAnm, static_cast<int32_t>(Vx::hashString(c.mAnm)));
        EXPECT_EQ(reg(cmd("43.95 r10"), 3), c.mRuns ? 1u : 0u);
    }
    EXPECT_EQ(mChr->mEaseYaw.mKind, 0);
    cmd("43.100 r10, #90.0, $30, $2, $1.5, $2.0");
    EXPECT_EQ(mChr->mEaseYaw.mKind, 2);
    EXPECT_FLOAT_EQ(mChr->mEaseYaw.mParam, 1.5f);
    EXPECT_FLOAT_EQ(mChr->mTurnAnmSpeed, 2.0f);

    // A point on the character keeps the yaw; a null character turns nothing.
    mChr->mAngle.y = 33.0f;
    mChr->mEaseYaw.setValue(33.0f);
    cmd("43.98 r10, [r20], $1.0", {Vec3(0, 50, 0)});
    EXPECT_FALSE(mChr->mEaseYaw.isActive());
    EXPECT_FLOAT_EQ(mChr->mAngle.y, 33.0f);
    exec(kGroup, "43.99 r10, r11, $1.0", {{10, handle(mChr)}, {11, 0}});
    exec(kGroup, "43.102 r10, r11, $8, $0, $0.0, $1.0", {{10, handle(mChr)}, {11, 0}});
    EXPECT_FALSE(mChr->mEaseYaw.isActive());
}

TEST_F(CharacterMoveCommandTest, StopFinishAndTheScriptsAnswer) {
    cmd("43.97 r10, #90.0, $1.0");
    mChr->mAngle.y = 20.0f;
    cmd("43.94 r10");
    EXPECT_FALSE(mChr->mEaseYaw.isActive());
    EXPECT_FLOAT_EQ(mChr->mEaseYaw.mCurrent, 20.0f);

    cmd("43.97 r10, #90.0, $1.0");
    cmd("43.96 r10");
    EXPECT_FALSE(mChr->mEaseYaw.isActive());
    EXPECT_FLOAT_EQ(mChr->mAngle.y, 90.0f);
    // Nothing runs: 96 leaves the yaw.
    mChr->mAngle.y = 5.0f;
    cmd("43.96 r10");
    EXPECT_FLOAT_EQ(mChr->mAngle.y, 5.0f);

    // With a main script the script answers which animation turns.
    mChr->mScript = std::make_unique<MessageRecordingScript>();
    mChr->mScriptAnswer = 77;
    cmd("43.97 r10, #90.0, $1.0");
    EXPECT_EQ(mChr->mTurnAnm, 77);
    const auto& sent = static_cast<MessageRecordingScript&>(*mChr->mScript).mMessages;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (MessageRecordingScript::MESSAGE_T{1, 5, {mChr->getId(), 3u}}));
}

TEST_F(CharacterMoveCommandTest, TurnAnimationPlaysOnTheMainTrack) {
    tCharacter& p = puppet(Vec3());
    Vx::cAnimation::PLAY_PARAM_T idle;
    idle.mId = static_cast<int32_t>(Vx::hashString(tools::kPresetIdle));
    ASSERT_TRUE(p.mModel->getAnimation()->play(idle));
    p.mTurnAnm = static_cast<int32_t>(Vx::hashString(tools::kPresetWalk));
    p.mTurnAnmSpeed = 2.0f;
    tScriptCmd& s = with(kGroup, &p, "43.103 r10");
    EXPECT_EQ(reg(s, 3), std::bit_cast<uint64_t>(1.0));
    const Vx::cAnimation& main = *p.mModel->getAnimation();
    EXPECT_EQ(main.mId, p.mTurnAnm);
    EXPECT_EQ(main.mBlendDuration, 12.0f);
    EXPECT_EQ(main.mbLoop, 1);
    EXPECT_EQ(main.mSpeed.mCurrent, 2.0f);
    // No model: nothing plays.
    EXPECT_EQ(reg(cmd("43.103 r10"), 3), 0u);
}

// 54: the gravity values between the pairs by the other's height above chr; h0 = h1 steps.
TEST_F(CharacterMoveCommandTest, HeightDependentJumpValues) {
    struct CASE {
        const char* mLine;
        float mOtherY;
        float mSpeed;
        float mAccel;
    };
    const char* smooth = "43.54 r10, r11, $2.0, $-1.0, $6.0, $-3.0, $10.0, $20.0";
    const char* sharp = "43.54 r10, r11, $2.0, $-1.0, $6.0, $-3.0, $10.0, $10.0";
    const CASE cases[] = {
        {smooth, 5, 2, -1},   {smooth, 10, 2, -1},  {smooth, 15, 4, -2}, {smooth, 20, 6, -3},
        {smooth, 30, 6, -3},  {sharp, 9.9f, 2, -1}, {sharp, 10, 6, -3},  {sharp, 50, 6, -3},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.mLine) + " at " + std::to_string(c.mOtherY));
        mOther->mCenter = Vec3(0, c.mOtherY, 0);
        cmd(c.mLine);
        EXPECT_FLOAT_EQ(mChr->mVelocities[1]->mSpeed, c.mSpeed);
        EXPECT_FLOAT_EQ(mChr->mVelocities[1]->mAcceleration, c.mAccel);
    }
}

TEST_F(CharacterMoveCommandTest, MovesTowardPointsAndBeyondCharacters) {
    const auto& direction = static_cast<const cChrVelocityDirection&>(*mChr->mVelocities[4]);
    cmd("43.56 r10, [r20], #20.0, #0.0", {Vec3(100, 0, 0)});
    expectNear(direction.mDirection, Vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(direction.mSpeed, 5.0f);
    EXPECT_FLOAT_EQ(direction.mAcceleration, 0.0f);

    // 50 beyond the other's centre at 100, in 10 frames.
    cmd("43.57 r10, r11, #10.0, #50.0");
    EXPECT_FLOAT_EQ(direction.mSpeed, 15.0f);
    // Coinciding centres: along the x axis.
    mOther->mCenter = Vec3();
    cmd("43.57 r10, r11, #10.0, #30.0");
    expectNear(direction.mDirection, Vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(direction.mSpeed, 3.0f);

    // 72 writes the point: beyond, short of it, the centre itself, and along x when the centres
    // coincide.
    struct CASE {
        Vec3 mB;
        float mDist;
        Vec3 mOut;
    };
    for (const CASE& c : {CASE{{0, 0, 100}, 10, {0, 0, 110}}, CASE{{0, 0, 100}, -10, {0, 0, 90}},
                          CASE{{0, 0, 100}, 1e-6f, {0, 0, 100}}, CASE{{}, 10, {10, 0, 0}}}) {
        mOther->mCenter = c.mB;
        tScriptCmd& s = exec(kGroup, "43.72 [r20], r10, r11, #" + std::to_string(c.mDist),
                             {{10, handle(mChr)}, {11, handle(mOther)}}, {Vec3(-1, -1, -1)});
        expectNear(vectorOf(s, 0), c.mOut);
    }
}

TEST_F(CharacterMoveCommandTest, FacingKeepsTheJointInPlace) {
    tCharacter& p = puppet(Vec3(0, 0, 0));
    mOther->mCenter = Vec3(0, 0, -300);
    const Vec3 before = p.getJointMatrix("Head").getTranslation();
    with(kGroup, &p, "43.83 r10, r11, \"Head\"", mOther);
    EXPECT_NEAR(p.mAngle.y, 0.0f, 1e-3f);
    expectNear(p.getJointMatrix("Head").getTranslation(), before, 0.05f);

    const Vec3 again = p.getJointMatrix("Head").getTranslation();
    with(kGroup, &p, "43.84 r10, [r20], \"Head\"", nullptr, {p.mCenter + Vec3(100, 0, 0)});
    EXPECT_NEAR(p.mAngle.y, -90.0f, 1e-3f);
    expectNear(p.getJointMatrix("Head").getTranslation(), again, 0.05f);

    // 58 moves toward the point beyond the other and faces it the same way.
    mOther->mCenter = p.mCenter + Vec3(0, 0, 200);
    const Vec3 last = p.getJointMatrix("Head").getTranslation();
    with(kGroup, &p, "43.58 r10, r11, #10.0, #0.0, \"Head\"", mOther);
    EXPECT_NEAR(std::fabs(p.mAngle.y), 180.0f, 1e-3f);
    expectNear(p.getJointMatrix("Head").getTranslation(), last, 0.05f);
    expectNear(static_cast<const cChrVelocityDirection&>(*p.mVelocities[4]).mDirection, Vec3(0, 0, 1));

    // 82 faces at once with no joint.
    mOther->mCenter = Vec3(-100, 0, 0);
    cmd("43.82 r10, r11");
    EXPECT_NEAR(mChr->mAngle.y, 90.0f, 1e-3f);
}

// 87-91 set and ease the two rotations of a joint's roll; 86 deletes it.
TEST_F(CharacterMoveCommandTest, JointRolls) {
    tCharacter& p = puppet(Vec3());
    with(kGroup, &p, "43.87 r10, $10.0, $20.0, $30.0, \"Head\"");
    ASSERT_EQ(p.mJointRolls.size(), 1u);
    cChrJointRoll& roll = *p.mJointRolls[0];
    EXPECT_EQ(roll.mAngleOffset.mCurrent, Vec3(10, 20, 30));
    EXPECT_FALSE(roll.mAngleOffset.isActive());
    with(kGroup, &p, "43.88 r10, [r20], \"Head\"", nullptr, {Vec3(1, 2, 3)});
    EXPECT_EQ(roll.mAngleOffset.mCurrent, Vec3(1, 2, 3));
    with(kGroup, &p, "43.90 r10, $0.0, $5.0, $0.0, \"Head\"");
    EXPECT_EQ(roll.mSpinSpeed.mCurrent, Vec3(0, 5, 0));

    with(kGroup, &p, "43.89 r10, $2, $30, $1, $2.0, $0.0, $0.0, $0.0, $0.0, $90.0, $0.0, \"Head\"");
    EXPECT_EQ(roll.mAngleOffset.mMode, Vx::iEasing::Repeat);
    EXPECT_EQ(roll.mAngleOffset.mDuration, 30.0f);
    EXPECT_EQ(roll.mAngleOffset.mKind, 1);
    EXPECT_EQ(roll.mAngleOffset.mStart, Vec3());
    EXPECT_EQ(roll.mAngleOffset.mEnd, Vec3(0, 90, 0));
    with(kGroup, &p, "43.91 r10, $1, $10, $0, $0.0, $1.0, $1.0, $1.0, $1.0, $1.0, $1.0, \"Head\"");
    EXPECT_TRUE(roll.mSpinSpeed.isActive()) << "a started easing runs even between equal ends";
    EXPECT_EQ(p.mJointRolls.size(), 1u);

    with(kGroup, &p, "43.86 r10, \"Head\"");
    EXPECT_TRUE(p.mJointRolls.empty());
    // A name that is no joint makes no roll.
    with(kGroup, &p, "43.87 r10, $10.0, $20.0, $30.0, \"NoSuchJoint\"");
    EXPECT_TRUE(p.mJointRolls.empty());
}

TEST_F(CharacterMoveCommandTest, JumpsToJointPointsAndPoints) {
    // 78: 100 higher in 20 frames rises at 10 and slows by 0.5; lower falls at -5 with -0.98.
    mOther->setPosition(Vec3(200, 100, 0));
    mOther->updateMatrix();
    const Vec3 point = mOther->getJointMatrix("Head").getTranslation();
    cmd("43.78 r10, r11, $0.0, $0.0, $0.0, $20, \"Head\"");
    const float h = point.y - mChr->mCenter.y;
    EXPECT_FLOAT_EQ(mChr->mVelocities[1]->mSpeed, 2.0f * h / 20.0f);
    EXPECT_FLOAT_EQ(mChr->mVelocities[1]->mAcceleration, -std::fabs(2.0f * h / 400.0f));
    mChr->mCenter = point + Vec3(0, 100, 0);
    cmd("43.78 r10, r11, $0.0, $0.0, $0.0, $20, \"Head\"");
    EXPECT_FLOAT_EQ(mChr->mVelocities[1]->mSpeed, -5.0f);
    EXPECT_FLOAT_EQ(mChr->mVelocities[1]->mAcceleration, -0.98f);

    // 79-81: speed x frames + accel x frames^2 / 2 is the height to climb; the offset is
    // placed at the joint; the flag keeps the depth.
    struct CASE {
        const char* mLine;
        Vec3 mTarget;
        float mFrames;
        float mAccel;
        bool mFlat;
    };
    mChr->mCenter = Vec3();
    mOther->mCenter = Vec3();
    const Vx::Matrix joint = mOther->getJointMatrix("Head");
    const CASE cases[] = {
        {"43.79 r10, r11, $0.0, $50.0, $30.0, $-0.5, $20, $0, \"Head\"", Vec3::transform(Vec3(0, 50, 30), joint), 20,
         -0.5f, false},
        {"43.80 r10, r11, [r20], #-1.0, #10, #1, \"Head\"", Vec3::transform(Vec3(0, -40, 30), joint), 10, -1.0f, true},
        {"43.81 r10, [r20], #-2.0, #25, #0", Vec3(0, -40, 30), 25, -2.0f, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mLine);
        cmd(c.mLine, {Vec3(0, -40, 30)});
        const cChrVelocity& up = *mChr->mVelocities[1];
        EXPECT_FLOAT_EQ(up.mAcceleration, c.mAccel);
        EXPECT_NEAR(up.mSpeed * c.mFrames + 0.5f * c.mAccel * c.mFrames * c.mFrames, c.mTarget.y, 1e-3f);
        const auto& across = static_cast<const cChrVelocityDirection&>(*mChr->mVelocities[4]);
        const Vec3 flat(c.mTarget.x, 0, c.mFlat ? 0 : c.mTarget.z);
        EXPECT_NEAR(across.mSpeed * c.mFrames, Vec3::length(flat), 1e-3f);
    }

    // 92 and 93 move by the way over max(t, 1): t = 0.5 goes the whole way.
    mChr->setPosition(Vec3());
    mChr->mCenter = Vec3(0, 10, 0);
    cmd("43.92 r10, [r20], #0.5", {Vec3(100, 10, 0)});
    expectNear(mChr->getPosition(), Vec3(100, 0, 0));
    mChr->setPosition(Vec3());
    mOther->mCenter = Vec3(0, 10, 40);
    cmd("43.93 r10, r11, #4.0");
    expectNear(mChr->getPosition(), Vec3(0, 0, 10));
}

// 109 jumps to the target for the point's side of the character (facing +x); a target outside
// the image is refused by the jump check.
TEST_F(CharacterMoveCommandTest, ThreeWayJumpByThePointsSide) {
    mChr->updateMatrix();
    mChr->mCenter = Vec3();
    const std::string tail = "side: 0.0\nahead: 0.0\nbehind: 0.0\n";
    const struct {
        Vec3 mPoint;
        const char* mLabel;
    } cases[] = {{{0, 0, 0}, "side"}, {{100, 0, 0}, "ahead"}, {{-100, 0, 0}, "behind"}, {{0, 0, 50}, "side"}};
    for (const auto& c : cases) {
        const std::string line = "43.109 r10, $" + std::to_string(c.mPoint.x) + ", $" + std::to_string(c.mPoint.y) +
                                 ", $" + std::to_string(c.mPoint.z) + ", @side, @ahead, @behind";
        exec(kGroup, line, {{10, handle(mChr)}}, {}, tail, c.mLabel);
    }
    mark();
    tScriptCmd& s = exec(kGroup, "43.109 r10, $1.0, $0.0, $0.0, @side, $1000000, @behind", {{10, handle(mChr)}}, {},
                         tail, "");
    EXPECT_EQ(mLastIp, -1);
    EXPECT_TRUE(s.hasFault());
    // A refused character goes on behind the instruction.
    exec(kGroup, "43.109 r10, $1.0, $0.0, $0.0, @side, @ahead, @behind", {{10, 0x1234}}, {}, tail);
}

// 69 makes a record, 70 clears a bound only of a record there is, 71 gives the middle of the
// merged limits, and the next movement step clamps by them.
TEST_F(CharacterMoveCommandTest, TakeOnLimits) {
    const uint32_t foot = Vx::hashString("Foot");
    const uint32_t hand = Vx::hashString("Hand");
    cmd("43.70 r10, #2, \"Foot\"");
    EXPECT_EQ(mChr->findLimitRegion(foot), nullptr);
    // An index past the six bounds changes nothing.
    cmd("43.69 r10, #6, #5.0, \"Foot\"");
    EXPECT_EQ(mChr->findLimitRegion(foot), nullptr);

    cmd("43.69 r10, #2, #-10.0, \"Foot\"");
    cmd("43.69 r10, #3, #30.0, \"Foot\"");
    cmd("43.69 r10, #1, #5.0, \"Foot\"");
    ASSERT_NE(mChr->findLimitRegion(foot), nullptr);
    cmd("43.70 r10, #1, \"Foot\"");
    EXPECT_TRUE(std::isnan(mChr->findLimitRegion(foot)->mBounds[1]));

    // Only an x range: (middle, NaN, NaN). A second record's lower x of 0 narrows it.
    tScriptCmd& only = cmd("43.71 r10, [r20]", {Vec3()});
    EXPECT_FLOAT_EQ(vectorOf(only, 0).x, 10.0f);
    EXPECT_TRUE(std::isnan(vectorOf(only, 0).y));
    EXPECT_TRUE(std::isnan(vectorOf(only, 0).z));
    cmd("43.69 r10, #2, #0.0, \"Hand\"");
    EXPECT_FLOAT_EQ(vectorOf(cmd("43.71 r10, [r20]", {Vec3()}), 0).x, 15.0f);

    mChr->setPosition(Vec3(100, 0, -100));
    mChr->updatePosition();
    EXPECT_FLOAT_EQ(mChr->getPosition().x, 30.0f);
    EXPECT_FLOAT_EQ(mChr->getPosition().z, -100.0f);

    cmd("43.68 r10, \"Hand\"");
    EXPECT_EQ(mChr->findLimitRegion(hand), nullptr);
    EXPECT_NE(mChr->findLimitRegion(foot), nullptr);
}

TEST_F(CharacterMoveCommandTest, AttachmentsAndTheirRequests) {
    mGame->begin();
    auto* post = static_cast<tChrPostProcess*>(mCharacters->mPostProcess);
    ASSERT_NE(post, nullptr);
    cmd("43.76 r10, r11, $0.0, $5.0, $0.0, $8.0, \"Head\"");
    EXPECT_EQ(post->mAttachManager.getRequestCount(), 1u);
    // A refused parent queues nothing.
    exec(kGroup, "43.76 r10, r11, $0.0, $5.0, $0.0, $8.0, \"Head\"", {{10, handle(mChr)}, {11, 0x40}});
    EXPECT_EQ(post->mAttachManager.getRequestCount(), 1u);

    EXPECT_EQ(reg(cmd("43.73 r10"), 6), handle(&mChr->mAttach));
    mChr->mAttachId = mOther->getId();
    tScriptCmd& parent = cmd("43.77 r10");
    EXPECT_EQ(reg(parent, 6), handle(mOther));
    EXPECT_EQ(reg(parent, 3), handle(mOther));
    cmd("43.74 r10");
    EXPECT_EQ(mChr->mAttachId, mOther->getId());
    cmd("43.75 r10");
    EXPECT_EQ(mChr->mAttachId, 0u);
    EXPECT_EQ(reg(cmd("43.77 r10"), 6), 0u);
}

TEST_F(CharacterMoveCommandTest, DirectionSetUps) {
    const auto& direction = static_cast<const cChrVelocityDirection&>(*mChr->mVelocities[4]);
    cmd("43.55 r10, #4.0, #-0.5, #0.0, #3.0, #4.0");
    EXPECT_FLOAT_EQ(direction.mSpeed, 4.0f);
    EXPECT_FLOAT_EQ(direction.mAcceleration, -0.5f);
    expectNear(direction.mDirection, Vec3(0, 0.6f, 0.8f));
    expectNear(vectorOf(cmd("43.59 r10, [r20]", {Vec3()}), 0), Vec3(0, 0.6f, 0.8f));
    // A direction of no length stays a direction.
    cmd("43.55 r10, #4.0, #0.0, #0.0, #0.0, #0.0");
    expectNear(direction.mDirection, Vec3(1, 0, 0));

    // 60: the forward axis (+x at yaw -90), tipped up by 90 degrees about the first axis.
    mChr->mAngle = Vec3(0, -90, 0);
    mChr->updateMatrix();
    cmd("43.60 r10, #0.0");
    expectNear(direction.mDirection, Vec3(1, 0, 0));
    cmd("43.60 r10, #90.0");
    expectNear(direction.mDirection, Vec3(0, 1, 0));

    // 62 and 63 through the camera looking down -z (its screen's left for bit 2); none gives
    // (1, 0, 0).
    addCamera(Vec3(0, 0, 500));
    mChr->mInput->mButtons = 0x2;
    cmd("43.62 r10");
    expectNear(direction.mDirection, cChrInput::screenToWorld(Vx::Vec2(-1, 0)));
    EXPECT_NEAR(std::fabs(direction.mDirection.x), 1.0f, 1e-3f);
    cmd("43.63 r10, #0");
    expectNear(direction.mDirection, Vec3(1, 0, 0));
    cmd("43.63 r10, #8");
    expectNear(direction.mDirection, cChrInput::screenToWorld(Vx::Vec2(0, -1)));
    // A camera looking along -x puts right on the depth axis: side-view play drops it.
    addCamera(Vec3(500, 0, 0));
    cmd("43.63 r10, #1");
    expectNear(direction.mDirection, Vec3(1, 0, 0));
    mGame->mMoveMode = 1;
    cmd("43.63 r10, #1");
    expectNear(direction.mDirection, cChrInput::screenToWorld(Vx::Vec2(1, 0)));
    EXPECT_GT(std::fabs(direction.mDirection.z), 0.9f);
}

// 64 aims at the look target from the joint point when the way lies within the window.
TEST_F(CharacterMoveCommandTest, AimWithinAnAngleWindow) {
    mChr->mAngle = Vec3(0, -90, 0);
    mChr->updateMatrix();
    const Vec3 from = mChr->getJointMatrix("").getTranslation();
    EXPECT_EQ(reg(cmd("43.64 r10, $0.0, $0.0, $0.0, $0.0, $90.0, \"\""), 3), 0u) << "nothing resolved";
    mChr->mTarget->mKind = cChrTarget::KIND_POSITION;
    mChr->mTarget->mPoint = from + Vec3(100, 50, 70);
    EXPECT_EQ(reg(cmd("43.64 r10, $0.0, $0.0, $0.0, $30.0, $60.0, \"\""), 3), 0u);
    EXPECT_EQ(reg(cmd("43.64 r10, $0.0, $0.0, $0.0, $20.0, $30.0, \"\""), 3), 1u);
    expectNear(static_cast<const cChrVelocityDirection&>(*mChr->mVelocities[4]).mDirection,
               Vec3::normalize(Vec3(100, 50, 0)));
    // The target straight along the depth axis leaves no way.
    mChr->mTarget->mPoint = from + Vec3(0, 0, 70);
    EXPECT_EQ(reg(cmd("43.64 r10, $0.0, $0.0, $0.0, $0.0, $180.0, \"\""), 3), 0u);
}

TEST_F(CharacterMoveCommandTest, LaunchSlopeSideViewAndMoveSpeed) {
    // The bounce the last Bound hit left; the launch record is the reaction's, not the script's.
    mChr->mDamage->mLaunch.mSpeed = 30.0f;
    mChr->mDamage->mLaunch.mGravity = -3.0f;
    mChr->mVelocities[1]->mSpeed = 5.0f;
    cmd("43.65 r10");
    EXPECT_FLOAT_EQ(mChr->mVelocities[1]->mSpeed, 0.0f) << "no bounce yet";
    EXPECT_FLOAT_EQ(mChr->mVelocities[1]->mAcceleration, -0.98f) << "no gravity of its own";
    mChr->mDamage->mBoundMotion = Vx::Vec2(12.0f, -2.0f);
    cmd("43.65 r10");
    EXPECT_FLOAT_EQ(mChr->mVelocities[1]->mSpeed, 12.0f);
    EXPECT_FLOAT_EQ(mChr->mVelocities[1]->mAcceleration, -2.0f);

    mChr->mFieldSlope = 2;
    EXPECT_EQ(reg(cmd("43.66 r10"), 6), 2u);

    mChr->setPosition(Vec3(1, 2, 3));
    mChr->mAngle = Vec3(10, 20, 30);
    cmd("43.67 r10");
    EXPECT_EQ(mChr->getPosition(), Vec3(1, 2, 0));
    EXPECT_EQ(mChr->mAngle, Vec3(0, -90, 0)) << "no camera: facing the camera's right";

    mCharacters->findDatabase(Vx::hashString("Fox"))->mMoveSpeed[1] = 4.0f;
    cmd("43.104 r10, #1.5");
    EXPECT_DOUBLE_EQ(regFloat(cmd("43.105 r10, #0x101"), 6), 6.0);
    EXPECT_DOUBLE_EQ(regFloat(cmd("43.105 r10, #7"), 6), 0.0);

    // 107 without a steering rule keeps the yaw; 108 walks by the held direction.
    mChr->mAngle.y = 45.0f;
    iGame* game = mGame.get();
    game->mMoveMode = 2;
    EXPECT_DOUBLE_EQ(regFloat(cmd("43.107 r10"), 6), 45.0);
    game->mMoveMode = 0;
    mChr->mInput->mStick = Vx::Vec2(1, 0);
    EXPECT_DOUBLE_EQ(regFloat(cmd("43.107 r10"), 6), -90.0);
    mChr->mInput->mButtons = 0x1;
    cmd("43.108 r10, #1");
    EXPECT_FLOAT_EQ(mChr->mVelocities[3]->mSpeed, 6.0f);
}

// 106: the main animation's speed is the movement's share of the gait's speed.
TEST_F(CharacterMoveCommandTest, AnimationSpeedFollowsTheMovement) {
    tCharacter& p = puppet(Vec3());
    Vx::cAnimation::PLAY_PARAM_T play;
    play.mId = static_cast<int32_t>(Vx::hashString(tools::kPresetWalk));
    ASSERT_TRUE(p.mModel->getAnimation()->play(play));
    cChrDatabase* record = mCharacters->findDatabase(Vx::hashString("Puppet"));
    record->mMoveSpeed[1] = 3.0f;
    record->mMoveSpeed[2] = 0.0f;
    p.mVelocities[0]->mSpeed = 6.0f;
    with(kGroup, &p, "43.106 r10, #1");
    EXPECT_FLOAT_EQ(p.mModel->getAnimation()->mSpeed.mCurrent, 2.0f);
    // The move target's speed when it walks.
    p.mMoveTarget->addPoint(Vec3(500, 0, 0));
    p.mMoveTarget->mSpeed = 1.5f;
    with(kGroup, &p, "43.106 r10, #1");
    EXPECT_FLOAT_EQ(p.mModel->getAnimation()->mSpeed.mCurrent, 0.5f);
    // A gait without a speed leaves it.
    with(kGroup, &p, "43.106 r10, #2");
    EXPECT_FLOAT_EQ(p.mModel->getAnimation()->mSpeed.mCurrent, 0.5f);
}

// Every command with a refused character consumes its arguments and changes nothing; results
// are 0.
TEST_F(CharacterMoveCommandTest, RefusedCharactersConsumeTheirArguments) {
    const char* lines[] = {
        "43.54 r10, r11, $1.0, $1.0, $1.0, $1.0, $1.0, $2.0", "43.58 r10, r11, #1.0, #1.0, \"Head\"",
        "43.64 r10, $0.0, $0.0, $0.0, $0.0, $1.0, \"Head\"",   "43.69 r10, #1, #1.0, \"Foot\"",
        "43.76 r10, r11, $0.0, $0.0, $0.0, $0, \"Head\"",      "43.79 r10, r11, $0.0, $0.0, $0.0, $1.0, $2, $0, \"H\"",
        "43.80 r10, r11, [r20], #1.0, #2, #0, \"Head\"",       "43.89 r10, $1, $2, $0, $0.0, $0.0, $0.0, $0.0, $1.0, $1.0, $1.0, \"J\"",
        "43.100 r10, #1.0, $1, $0, $0.0, $1.0",                "43.105 r10, #1",
    };
    const Vec3 before = mChr->getPosition();
    for (const char* line : lines) {
        tScriptCmd& s = exec(kGroup, line, {{10, 0x1000}, {11, handle(mChr)}}, {Vec3()});
        EXPECT_FALSE(s.hasFault()) << line;
        EXPECT_TRUE(reg(s, 6) == kUnset || reg(s, 6) == 0u) << line;
        EXPECT_TRUE(reg(s, 3) == kUnset || reg(s, 3) == 0u) << line;
    }
    EXPECT_EQ(mChr->getPosition(), before);
    EXPECT_TRUE(mChr->getLimitRegions().empty());
    // Commands past 109 and below 54 (until group 43's own commands are there) are undefined.
    exec(kGroup, "43.110 r10", {{10, handle(mChr)}}, {}, "", "");
    EXPECT_EQ(mLastIp, -1);
}

// A character's own script under the frame loop: it walks a three-point move target with an
// end yaw, lets the arrival's turn run under the turn bit of its action word, then jumps onto
// the puppet's head joint in 20 frames and stops there.
TEST_F(CharacterMoveCommandTest, AScriptWalksTurnsAndJumpsOntoAJointUnderTheFrameLoop) {
    startCharacterProcesses(*mTasks, *mCharacters);
    mCharacters->findDatabase(Vx::hashString("Fox"))->mMoveSpeed[1] = 2.0f;
    tCharacter& host = puppet(Vec3(-60, 30, -40));
    const auto result = tools::assembleVxs(
        ".script 1 16 16\n"
        "    44.29 r10, #90.0\n"
        "    44.37 r10, #1, #2.5\n"
        "    44.30 r10, $40.0, $0.0, $0.0\n"
        "    44.30 r10, $40.0, $0.0, $-40.0\n"
        "    44.30 r10, $0.0, $0.0, $-40.0\n"
        "walk: 1.0 n16=1\n    44.32 r10\n    2.2 @walk\n"
        "    4.1 r20, #1\n"
        "    41.28 r10, #0x80, $1\n"
        "turn: 1.0 n16=1\n    43.95 r10\n    2.2 @turn\n"
        "    41.29 r10, #0x80, $1\n"
        "    4.1 r21, #1\n"
        "    45.1 r11, [r23], \"Head\", $0.0, $0.0, $0.0\n"
        "    43.79 r10, r11, $0.0, $0.0, $0.0, $-0.5, $20, $0, \"Head\"\n"
        "    1.0 n16=20\n    43.2 r10\n    43.3 r10\n    43.4 r10\n"
        "    4.1 r22, #1\n"
        "idle: 1.0 n16=1\n    2.0 @idle\n");
    ASSERT_TRUE(result.ok()) << result.errorText();
    mChr->mScript = std::make_unique<tScriptCmd>(result.mImage, "Fox.vxs", nullptr);
    uint64_t* r = mChr->mScript->getRecord(1);
    r[10] = handle(mChr);
    r[11] = handle(&host);
    // The head's point as the script reads it when it jumps: the idle sways the head after.
    r[23] = handle(mChr->mScript->getVariablesStart());

    const Vec3 points[] = {Vec3(40, 0, 0), Vec3(40, 0, -40), Vec3(0, 0, -40)};
    float nearest[3] = {1e9f, 1e9f, 1e9f};
    int reached[3] = {-1, -1, -1};
    int frames = 0;
    const auto frame = [&] {
        mGame->update();
        mTasks->updateFrame();
        ++frames;
    };
    while (r[20] == 0 && frames < 400) {
        frame();
        for (int i = 0; i < 3; ++i) {
            const float d = Vec3::length(mChr->getPosition() - points[i]);
            if (d < nearest[i]) {
                nearest[i] = d;
                reached[i] = frames;
            }
        }
    }
    ASSERT_NE(r[20], 0u) << "the move target was not walked to its end";
    for (int i = 0; i < 3; ++i) EXPECT_LT(nearest[i], 15.0f) << "point " << i;
    EXPECT_LT(reached[0], reached[1]);
    EXPECT_LT(reached[1], reached[2]);
    EXPECT_FLOAT_EQ(mChr->mVelocities[0]->mSpeed, 0.0f) << "the walk stops on arrival";

    while (r[21] == 0 && frames < 600) frame();
    ASSERT_NE(r[21], 0u) << "the turn did not end";
    EXPECT_NEAR(mChr->mAngle.y, 90.0f, 1e-3f);
    EXPECT_EQ(mChr->getFlagWord(1) & tCharacter::ACT_FLAG_TURN, 0u);

    while (r[22] == 0 && frames < 700) frame();
    ASSERT_NE(r[22], 0u);
    double aim[3];
    std::memcpy(aim, mChr->mScript->getVariablesStart(), sizeof(aim));
    const Vec3 head(static_cast<float>(aim[0]), static_cast<float>(aim[1]), static_cast<float>(aim[2]));
    EXPECT_LT(Vec3::distance(head, host.getJointMatrix("Head").getTranslation()), 10.0f);
    EXPECT_NEAR(mChr->mCenter.x, head.x, 1e-2f);
    EXPECT_NEAR(mChr->mCenter.z, head.z, 1e-2f);
    // Speed is added before gravity each frame: 20 steps end 0.5 x 20 / 2 above the parabola's end.
    EXPECT_NEAR(mChr->mCenter.y, head.y, 5.0f + 1e-2f);
    const Vec3 landed = mChr->getPosition();
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(mChr->getPosition(), landed) << "every component stopped";
}

}  // namespace
}  // namespace yoha::test
