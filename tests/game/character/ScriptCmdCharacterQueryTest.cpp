// Command group 45 through the game's command table, on fixture characters: points, the look
// target's answers, the nearest team-mate's gap, facings and the pad direction bits by play
// mode.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "CharacterMoveWorld.h"
#include "character/cChrDatabase.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
constexpr uint8_t kGroup = 45;

class CharacterQueryCommandTest : public CharacterMoveWorld {
protected:
    void SetUp() override {
        CharacterMoveWorld::SetUp();
        mChr = &at("Fox", Vec3(0, 0, 0));
    }
    tScriptCmd& cmd(const std::string& line, std::vector<Vec3> vectors = {}) {
        return with(kGroup, mChr, line, nullptr, std::move(vectors));
    }
    double real(const std::string& line) { return regFloat(cmd(line), 6); }

    tCharacter* mChr = nullptr;
};

TEST_F(CharacterQueryCommandTest, PointsAndTheLookTarget) {
    mChr->mCenter = Vec3(1, 40, 3);
    EXPECT_EQ(vectorOf(cmd("45.0 r10, [r20]", {Vec3()}), 0), Vec3(1, 40, 3));
    mChr->mAngle = Vec3(0, -90, 0);
    mChr->updateMatrix();
    const Vec3 joint = Vec3::transform(Vec3(0, 0, -5), mChr->getJointMatrix("Head"));
    EXPECT_EQ(vectorOf(cmd("45.1 r10, [r20], \"Head\", $0.0, $0.0, $-5.0", {Vec3()}), 0), joint);

    // Nothing resolved: flag 0, and 7 gives 0 even for a character standing high.
    mChr->mCenter = Vec3(0, 500, 0);
    EXPECT_EQ(reg(cmd("45.2 r10"), 3), 0u);
    EXPECT_EQ(real("45.7 r10"), 0.0);

    cChrTarget& target = *mChr->mTarget;
    target.mKind = cChrTarget::KIND_POSITION;
    target.mPoint = Vec3(30, 100, 40);
    target.mDistance = 12.5f;
    target.mDistanceXZ = 50.0f;
    target.mDistanceY = 400.0f;
    target.mSideAngle = 270.0f;
    EXPECT_EQ(reg(cmd("45.2 r10"), 3), 1u);
    EXPECT_EQ(vectorOf(cmd("45.3 r10, [r20]", {Vec3()}), 0), Vec3(30, 100, 40));
    EXPECT_EQ(real("45.4 r10"), 12.5);
    EXPECT_EQ(real("45.5 r10"), 50.0);
    EXPECT_EQ(real("45.6 r10"), 400.0);
    EXPECT_EQ(real("45.7 r10"), 400.0);
    EXPECT_EQ(real("45.8 r10"), 270.0);
}

// 9: the gap to the nearest team-mate over the ground, less the mate's reach, never below 0;
// 1000000 alone.
TEST_F(CharacterQueryCommandTest, NearestTeamMatesGap) {
    mChr->mGroundPos = Vec3();
    EXPECT_EQ(real("45.9 r10"), 1000000.0) << "alone in team 1";
    mCharacters->findDatabase(Vx::hashString("Boar"))->mFieldRadius = 20;
    tCharacter& far = at("Boar", Vec3());
    far.mGroundPos = Vec3(300, 80, 400);
    tCharacter& near = at("Boar", Vec3());
    near.mGroundPos = Vec3(60, -30, 80);
    EXPECT_FLOAT_EQ(static_cast<float>(real("45.9 r10")), 100.0f - 20.0f);
    // Overlapping fields give 0, not a negative gap.
    near.mGroundPos = Vec3(5, 0, 0);
    EXPECT_EQ(real("45.9 r10"), 0.0);
    // A character of another team does not count.
    tCharacter& stranger = at("Boar", Vec3(), 2);
    stranger.mGroundPos = Vec3();
    far.mGroundPos = Vec3(1000, 0, 0);
    near.mGroundPos = Vec3(1000, 0, 100);
    EXPECT_FLOAT_EQ(static_cast<float>(real("45.9 r10")), 980.0f);
}

TEST_F(CharacterQueryCommandTest, FacingTests) {
    // 11: strictly between -90 and 90.
    for (const auto& [yaw, expected] : {std::pair{0.0f, 1u}, std::pair{89.9f, 1u}, std::pair{90.0f, 0u},
                                        std::pair{-90.0f, 0u}, std::pair{-89.9f, 1u}, std::pair{180.0f, 0u}}) {
        mChr->mAngle.y = yaw;
        tScriptCmd& s = cmd("45.11 r10");
        EXPECT_EQ(reg(s, 6), expected) << yaw;
        EXPECT_EQ(reg(s, 3), expected) << yaw;
    }
    // 10: facing along the camera's right.
    addCamera(Vec3(0, 0, 500));
    const Vec3 right = mCamera->getRight();
    mChr->mAngle.y = right.x > 0.0f ? -90.0f : 90.0f;
    EXPECT_EQ(reg(cmd("45.10 r10"), 6), 1u);
    mChr->mAngle.y = -mChr->mAngle.y;
    EXPECT_EQ(reg(cmd("45.10 r10"), 3), 0u);
}

// 12 and 13: the bits of the held direction by play mode, the third axis trading the pairs
// when the character faces away from it.
TEST_F(CharacterQueryCommandTest, PadDirectionBitsByPlayMode) {
    addCamera(Vec3(0, 0, 500));
    const Vec3 right = mCamera->getRight();
    ASSERT_GT(std::fabs(right.x), 0.99f);
    // Yaw facing +right / -right, and facing the view direction (-z: yaw 0) or back at it.
    const float alongRight = right.x > 0.0f ? -90.0f : 90.0f;
    mChr->mInput->mButtons = 0x1;  // screen right
    struct CASE {
        uint8_t mPlayMode;
        float mYaw;
        uint64_t mBits;
    };
    const CASE cases[] = {
        {0, 0.0f, 0x20},          // right along the first axis; up (third) is not faced away from
        {1, alongRight, 0x01},    // right is the third axis
        {1, -alongRight, 0x02},   // facing away from it trades 0x01 and 0x02
        {2, 0.0f, 0x20},          // facing the view direction
        {2, 180.0f, 0x10},        // facing back at the camera trades 0x10 and 0x20
        {3, 0.0f, 0x00},          // no such play mode
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.mPlayMode) + " " + std::to_string(c.mYaw));
        mGame->mPlayMode = c.mPlayMode;
        mChr->mAngle.y = c.mYaw;
        tScriptCmd& s = cmd("45.12 r10");
        EXPECT_EQ(reg(s, 6), c.mBits);
        EXPECT_EQ(reg(s, 3), c.mBits);
        EXPECT_EQ(reg(cmd("45.13 r10, #15"), 6), c.mBits);
    }
    mGame->mPlayMode = 0;
    EXPECT_EQ(reg(cmd("45.13 r10, #0"), 6), 0u) << "no direction bit given";
    mChr->mInput->mButtons = 0x8;  // screen down: the up axis' second bit
    mGame->mPlayMode = 2;
    mChr->mAngle.y = 0.0f;
    EXPECT_EQ(reg(cmd("45.12 r10"), 6), 0x08u);
    // No in-game process: 0.
    mGame.reset();
    EXPECT_EQ(reg(cmd("45.12 r10"), 6), 0u);
}

TEST_F(CharacterQueryCommandTest, RefusedCharacters) {
    for (const char* line : {"45.0 r10, [r20]", "45.1 r10, [r20], \"Head\", $1.0, $2.0, $3.0", "45.2 r10",
                             "45.7 r10", "45.9 r10", "45.11 r10", "45.13 r10, #15"}) {
        tScriptCmd& s = exec(kGroup, line, {{10, 0x2000}}, {Vec3(7, 7, 7)});
        EXPECT_EQ(vectorOf(s, 0), Vec3(7, 7, 7)) << line;
        EXPECT_TRUE(reg(s, 6) == kUnset || reg(s, 6) == 0u) << line;
    }
    exec(kGroup, "45.14 r10", {{10, handle(mChr)}}, {}, "", "");
    EXPECT_EQ(mLastIp, -1) << "undefined";
}

}  // namespace
}  // namespace yoha::test
