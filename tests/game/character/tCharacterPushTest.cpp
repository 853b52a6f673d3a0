/*
 * Checks how characters are kept apart from each other and from the stage. Pair tests call
 * pushBody on two overlapping bodies and compare both positions; stage tests describe a move
 * through mPosOld, call updateStageStep and compare the position, slope class and recorded push.
 * body() builds the sphere that both kinds rest on, and moved() adds the previous position. Table
 * rows share one fixture, so their characters vanish before the next row. Expected positions
 * follow from the radii and an even split of the overlap, unless a flag shifts it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

#include "character/cChrAbility.h"
#include "character/cChrDatabase.h"
#include "character/iChrCollision.h"
#include "character/tChrPostProcess.h"
#include "game/character/GroundWorld.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using C = tCharacter;
using Vx::Vec3;

// Wide enough for expected values rounded to three decimals, such as 5.858.
constexpr float kTolerance = 1e-2f;

void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kTolerance) << what;
    EXPECT_NEAR(a.y, b.y, kTolerance) << what;
    EXPECT_NEAR(a.z, b.z, kTolerance) << what;
}

class BodyPushTest : public GroundWorld {
protected:
    void SetUp() override {
        GroundWorld::SetUp();
        mVillager = mCharacters->findDatabase(Vx::hashString("Villager"));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use mVillager
        // without checking it.
        ASSERT_NE(mVillager, nullptr);
        mVillager->mFieldRadius = 20;
    }
    // A model-less villager at the position with one body sphere of the radius on its matrix.
    tCharacter& body(const Vec3& at, float radius = 20.0f, uint8_t team = 0) {
        tCharacter& c = *villager(at, 3, team);
        c.setPosition(at);
        // Two radii count: the model radius decides whether a pair is in reach, and the sphere
        // made below gives the overlap. They start equal, and some rows change the first alone.
        c.mModelRadius = radius;
        c.setFrameDelta(1.0f);
        CHR_FIELD_VOLUME_T volume;
        volume.mpVolume = std::make_unique<cChrCollisionSphere>(c.createJointAttachment("", Vec3()), radius);
        // The volume holds its sphere in a unique_ptr, so it can be moved into the list but not
        // copied.
        c.mFieldVolumes.push_back(std::move(volume));
        return c;
    }
    // The OR keeps ability flags that are already set.
    static void setAbility(tCharacter& c, uint32_t flags) { c.mAbility->mBase.mFlagsB |= flags; }

    cChrDatabase* mVillager = nullptr;
};

// An overlap of 10 is split five and five. Holding one character leaves all 10 to the other, and a
// pair that passes keeps both positions.
TEST_F(BodyPushTest, PushTable) {
    struct CASE {
        const char* mName;
        // Where the second character starts; the first stands at the origin.
        Vec3 mOther;
        std::function<void(tCharacter& a, tCharacter& b)> mSetup;
        Vec3 mA;
        Vec3 mB;
    };
    const auto none = [](tCharacter&, tCharacter&) {};
    // 40 is the sum of the two radii, so the spheres touch without overlapping.
    const Vec3 far(40.0f, 0.0f, 0.0f);
    const Vec3 near(30.0f, 0.0f, 0.0f);
    // Spheres of 20 at 0 and 30 overlap by 10; the push runs along -x for the first.
    const CASE cases[] = {
        {"touching exactly: no push", far, none, Vec3(), far},
        {"equal shares", near, none, Vec3(-5.0f, 0.0f, 0.0f), Vec3(35.0f, 0.0f, 0.0f)},
        {"PushBack holds the first", near,
         [](tCharacter& a, tCharacter&) { a.setFlag(3, C::SWITCH_FLAG_PUSH_BACK); }, Vec3(),
         Vec3(40.0f, 0.0f, 0.0f)},
        {"PushBackNg holds the second", near,
         [](tCharacter&, tCharacter& b) { setAbility(b, cChrAbility::FLAG_B_PUSH_BACK_NG); },
         Vec3(-10.0f, 0.0f, 0.0f), near},
        {"both held: equal shares", near,
         [](tCharacter& a, tCharacter& b) {
             // With both held, neither can leave the push to the other, so the split returns to
             // five each and the overlap is still resolved.
             a.setFlag(3, C::SWITCH_FLAG_PUSH_BACK);
             b.setFlag(3, C::SWITCH_FLAG_PUSH_BACK);
         },
         Vec3(-5.0f, 0.0f, 0.0f), Vec3(35.0f, 0.0f, 0.0f)},
        {"Push yields even against PushBack", near,
         [](tCharacter& a, tCharacter&) {
             // This hold alone would keep the first at 0; the ability added to it wins, and the
             // first takes all ten.
             a.setFlag(3, C::SWITCH_FLAG_PUSH_BACK);
             setAbility(a, cChrAbility::FLAG_B_PUSH_NG);
         },
         Vec3(-10.0f, 0.0f, 0.0f), near},
        {"PushNg on the second", near, [](tCharacter&, tCharacter& b) { b.setFlag(3, C::SWITCH_FLAG_PUSH); },
         Vec3(), Vec3(40.0f, 0.0f, 0.0f)},
        {"a disabled volume does not push", near,
         [](tCharacter&, tCharacter& b) {
             // The sphere is switched off while the model radii still reach, so here the volume
             // decides.
             b.mFieldVolumes[0].mpVolume->mFlags |= iChrCollision::FLAG_DISABLED;
         },
         Vec3(), near},
        {"TouchNg passes", near,
         [](tCharacter&, tCharacter& b) { setAbility(b, cChrAbility::FLAG_B_TOUCH_NG); }, Vec3(), near},
        // The skip words of the second keep it out even with the volumes overlapping.
        {"NoActive passes", near, [](tCharacter&, tCharacter& b) { b.setFlag(0, C::CHR_FLAG_NO_ACTIVE); },
         Vec3(), near},
        {"ScreenOut passes", near, [](tCharacter&, tCharacter& b) { b.setFlag(2, C::STATE_FLAG_SCREEN_OUT); },
         Vec3(), near},
        {"not hittable passes", near, [](tCharacter&, tCharacter& b) { b.mSysFlag |= C::SYS_FLAG_NOT_HITTABLE; },
         Vec3(), near},
        {"no ground step passes", near,
         [](tCharacter&, tCharacter& b) { b.mSysFlag |= C::SYS_FLAG_NO_GROUND_STEP; }, Vec3(), near},
        {"Disp passes", near, [](tCharacter&, tCharacter& b) { b.setFlag(3, C::SWITCH_FLAG_DISP); }, Vec3(),
         near},
        {"Touch passes", near, [](tCharacter&, tCharacter& b) { b.setFlag(3, C::SWITCH_FLAG_TOUCH); }, Vec3(),
         near},
        // The model radii decide the reach, whatever the volumes: 15 + 15 reach the second 30 away.
        {"radii short of the other: no push", near,
         [](tCharacter& a, tCharacter& b) { a.mModelRadius = b.mModelRadius = 14.9f; }, Vec3(), near},
        {"radii reaching exactly: push", near,
         [](tCharacter& a, tCharacter& b) { a.mModelRadius = b.mModelRadius = 15.0f; }, Vec3(-5.0f, 0.0f, 0.0f),
         Vec3(35.0f, 0.0f, 0.0f)},
        // 20 apart on x and z: an overlap of 40 - 28.28.
        {"side view drops the depth", Vec3(20.0f, 0.0f, 20.0f), none, Vec3(-5.858f, 0.0f, 0.0f),
         Vec3(25.858f, 0.0f, 20.0f)},
        {"in 3D the depth stays", Vec3(20.0f, 0.0f, 20.0f),
         [this](tCharacter&, tCharacter&) { mGame->mMoveMode = 1; }, Vec3(-4.142f, 0.0f, -4.142f),
         Vec3(24.142f, 0.0f, 24.142f)},
        // 31.62 apart: an overlap of 8.38, pushed along x alone.
        {"the vertical part is dropped", Vec3(30.0f, 10.0f, 0.0f), none, Vec3(-4.189f, 0.0f, 0.0f),
         Vec3(34.189f, 10.0f, 0.0f)},
        {"coloured Diduvizo and Homusubi pass", near,
         [](tCharacter& a, tCharacter& b) {
             // The colour matters as well as the names: the next row has the same two in the other
             // order without setting a colour, and they push as usual.
             a.mNameHash = Vx::hashString("Diduvizo");
             a.mColor = 0x11;
             b.mNameHash = Vx::hashString("Homusubi");
         },
         Vec3(), near},
        {"plain Diduvizo and Homusubi push", near,
         [](tCharacter& a, tCharacter& b) {
             b.mNameHash = Vx::hashString("Diduvizo");
             a.mNameHash = Vx::hashString("Homusubi");
         },
         Vec3(-5.0f, 0.0f, 0.0f), Vec3(35.0f, 0.0f, 0.0f)},
        {"two Omizuchi pass", near,
         [](tCharacter& a, tCharacter& b) {
             // The two hashes differ, so the rule has to know both names and cannot just compare
             // them for equality.
             a.mNameHash = Vx::hashString("OmizuchiDo");
             b.mNameHash = Vx::hashString("Omizuchi");
         },
         Vec3(), near},
        {"Aburamushi of other bodies pass", near,
         [](tCharacter& a, tCharacter& b) {
             a.mNameHash = b.mNameHash = Vx::hashString("Aburamushi");
             b.mBody = 1;
         },
         Vec3(), near},
        {"Aburamushi facing apart pass", near,
         [](tCharacter& a, tCharacter& b) {
             // The yaws are 210 apart, which is 150 the short way round.
             a.mNameHash = b.mNameHash = Vx::hashString("Aburamushi");
             a.mAngle.y = 170.0f;
             b.mAngle.y = -40.0f;
         },
         Vec3(), near},
        {"Aburamushi facing alike push", near,
         [](tCharacter& a, tCharacter& b) {
             // 110 apart is near enough to push, so the limit lies between this and the 150 of the
             // row before.
             a.mNameHash = b.mNameHash = Vx::hashString("Aburamushi");
             a.mAngle.y = 170.0f;
             b.mAngle.y = 60.0f;
         },
         Vec3(-5.0f, 0.0f, 0.0f), Vec3(35.0f, 0.0f, 0.0f)},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        // The 3D row sets the mode to 1, which would carry over to later rows. At 20 on x and z
        // the overlap is 40 - 28.28, half of it 5.858: mode 0 puts that on x alone, mode 1 spreads
        // it as 4.142 on each axis.
        mGame->mMoveMode = 0;
        tCharacter& a = body(Vec3());
        tCharacter& b = body(c.mOther);
        c.mSetup(a, b);
        a.pushBody(b);
        expectNear(a.getPosition(), c.mA, "the first");
        expectNear(b.getPosition(), c.mB, "the second");
        // The two lengths are added because a held character stays where it is. In the PushBack
        // row the first moves 0 and the second 10, and the body flag is expected on both.
        const bool moved =
            Vec3::length(a.getPosition() - Vec3()) + Vec3::length(b.getPosition() - c.mOther) > 1e-3f;
        EXPECT_EQ((a.getFlagWord(2) & C::STATE_FLAG_BODY) != 0, moved);
        EXPECT_EQ((b.getFlagWord(2) & C::STATE_FLAG_BODY) != 0, moved);
        a.vanish();
        b.vanish();
    }
}

// Each is due 5. The first is stopped after 3, and the 2 it could not take go to the other: -30 -
// 5 - 2 = -37. With the ability flag that rest is dropped, leaving -35.
TEST_F(BodyPushTest, AWallStopsThePushAndSendsTheRestBack) {
    // A wall facing -x at x = 3; the second character stands at -30, so the first is pushed
    // toward the wall by 5 of the 10 overlap.
    addStage(GroundShapes().wall(3.0f, -100.0f, 300.0f));
    // Replaces the 20 from SetUp: with no field radius the centre itself meets the wall, so the
    // first can end at 3.
    mVillager->mFieldRadius = 0;
    struct CASE {
        const char* mName;
        bool mbBgNg;
        float mA;
        float mB;
    } cases[] = {
        {"the rest pushes the other back", false, 3.0f, -37.0f},
        {"PushbackBgNg keeps the other", true, 3.0f, -35.0f},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter& a = body(Vec3());
        tCharacter& b = body(Vec3(-30.0f, 0.0f, 0.0f));
        if (c.mbBgNg) setAbility(b, cChrAbility::FLAG_B_PUSHBACK_BG_NG);
        a.pushBody(b);
        EXPECT_NEAR(a.getPosition().x, c.mA, kTolerance);
        EXPECT_NEAR(b.getPosition().x, c.mB, kTolerance);
        a.vanish();
        b.vanish();
    }
    // A wall farther than the push lets it go the whole way.
    tCharacter& a = body(Vec3(-10.0f, 0.0f, 0.0f));
    // Again 30 apart and due 5 each. The first has 13 to go to the wall, so nothing is left to
    // hand back.
    tCharacter& b = body(Vec3(-40.0f, 0.0f, 0.0f));
    a.pushBody(b);
    EXPECT_NEAR(a.getPosition().x, -5.0f, kTolerance);
    EXPECT_NEAR(b.getPosition().x, -45.0f, kTolerance);
}

// They close by 4 per frame and touch after 5, at 15 and 55. From there an even split moves the
// pair by (3 - 1) / 2 = 1 per frame, so the second needs about 25 more to reach 80, within the 40
// frames.
TEST_F(BodyPushTest, TwoCharactersWalkingIntoEachOtherStopApartAndAtAWall) {
    // The contact pass of the post-process task resolves every ordered pair each frame.
    addStage(GroundShapes().floor(0.0f, -1000.0f, 1000.0f).wall(100.0f, -100.0f, 300.0f));
    tCharacter& a = body(Vec3(0.0f, 0.0f, 0.0f));
    tCharacter& b = body(Vec3(60.0f, 0.0f, 0.0f));
    tChrPostProcess pass;
    for (int frame = 0; frame < 40; ++frame) {
        for (tCharacter* c : {&a, &b}) {
            // Taken before the move, so that mPosOld and the new position span this frame's path.
            c->mPosOld = c->getPosition();
            c->setPosition(c->getPosition() + Vec3(c == &a ? 3.0f : -1.0f, 0.0f, 0.0f));
            // pushBody passes over a character with this flag, so it is cleared before each pass.
            c->mSysFlag &= ~C::SYS_FLAG_NOT_HITTABLE;
        }
        pass.updateB();
    }
    const float gap = b.getPosition().x - a.getPosition().x;
    // Contact is at a distance of 40; up to one unit of remaining overlap is accepted.
    EXPECT_GE(gap, 39.0f) << "their bodies do not overlap";
    // 80 is the wall's 100 less the field radius of 20.
    EXPECT_LE(b.getPosition().x, 80.0f + kTolerance) << "the wall holds the second";
}

class StageStepTest : public BodyPushTest {
protected:
    // A villager at the position that moved there from the position less the move.
    tCharacter& moved(const Vec3& at, const Vec3& move, uint8_t team = 0) {
        tCharacter& c = body(at, 20.0f, team);
        // The stage step takes the way from mPosOld to the position as the frame's move, and its
        // length decides between one query and a sweep.
        c.mPosOld = at - move;
        return c;
    }
};

// The rows end at x = 50, out of the wall's reach with a radius of 20, so a push can come only
// from testing the path. The 250 units from -200 are swept and stop at 0 - 20 = -20. The 400 units
// are too long for a sweep, and 15 is less than the radius.
TEST_F(StageStepTest, ALongMoveIsOneQueryAndAShorterOneSweeps) {
    // A thin wall at x = 0 facing -x.
    addStage(GroundShapes().wall(0.0f, -100.0f, 300.0f));
    struct CASE {
        const char* mName;
        float mFrom;
        float mX;
        bool mbPushed;
    } cases[] = {
        {"400 units: one query where it stands, past the wall", -350.0f, 50.0f, false},
        {"250 units: the sweep stops at the first touch", -200.0f, -20.0f, true},
        {"within the radius: one query", 35.0f, 50.0f, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter& ch = moved(Vec3(50.0f, 0.0f, 0.0f), Vec3(50.0f - c.mFrom, 0.0f, 0.0f));
        ch.updateStageStep();
        EXPECT_NEAR(ch.getPosition().x, c.mX, kTolerance);
        EXPECT_EQ((ch.getFlagWord(2) & C::STATE_FLAG_FIELD) != 0, c.mbPushed);
        EXPECT_EQ(ch.mFieldSlope, c.mbPushed ? 1 : 0) << "a wall's push";
        ch.vanish();
    }
}

TEST_F(StageStepTest, SlopeClassesAndTheFirstAirborneFrame) {
    // Each case has its own stretch of one stage, 1000 apart along x; the character stands at
    // z = 100, off the diagonals of the quads.
    const auto ceiling = [](GroundShapes& g, float x) {
        // At 95 the ceiling cuts 5 into the capsule, whose top is at 100.
        g.quad({x - 400, 95, -500}, {x + 400, 95, -500}, {x + 400, 95, 500}, {x - 400, 95, 500});
    };
    struct CASE {
        const char* mName;
        std::function<void(GroundShapes&, float)> mShape;
        Vec3 mMove;
        bool mbFloating;
        uint8_t mSlope;
        bool mbPushed;
    };
    // The stepped capsule of a villager spans y 30 to 100.
    const CASE cases[] = {
        {"a floor: class 0", [](GroundShapes& g, float x) { g.floor(40.0f, x - 400.0f, x + 400.0f); },
         Vec3(0.0f, -5.0f, 0.0f), false, 0, true},
        {"a 45 degree slope: class 0",
         [](GroundShapes& g, float x) { g.slope(45.0f, x - 400.0f, x + 400.0f, -360.0f); },
         Vec3(0.0f, -5.0f, 0.0f), false, 0, true},
        {"a wall: class 1", [](GroundShapes& g, float x) { g.wall(x + 10.0f, -100.0f, 300.0f); },
         Vec3(5.0f, 0.0f, 0.0f), false, 1, true},
        {"rising on the ground: the ceiling pushes down, class 2", ceiling, Vec3(0.0f, 5.0f, 0.0f), false, 2,
         true},
        {"rising on the first airborne frame: the ceiling is not met", ceiling, Vec3(0.0f, 5.0f, 0.0f), true,
         0, false},
    };
    // Centres run from -2000 to 2000. The widest shapes reach 400 to each side, leaving 200
    // between neighbours, so a row meets just its own shape.
    const auto originOf = [](size_t i) { return -2000.0f + 1000.0f * static_cast<float>(i); };
    GroundShapes shapes;
    for (size_t i = 0; i < std::size(cases); ++i) cases[i].mShape(shapes, originOf(i));
    addStage(shapes);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CASE& c = cases[i];
        SCOPED_TRACE(c.mName);
        const Vec3 at(originOf(i), 0.0f, 100.0f);
        tCharacter& ch = moved(at, c.mMove);
        // Sets the act flag in word 1 but not the state flag in word 2, which makes this the first
        // airborne frame. The row before it has the same ceiling and move without the flag, and is
        // pushed.
        if (c.mbFloating) ch.setFlag(1, C::ACT_FLAG_FLOAT);
        ch.updateStageStep();
        EXPECT_EQ(ch.mFieldSlope, c.mSlope);
        EXPECT_EQ(Vec3::lengthSq(ch.mFieldPush) >= 1e-5f, c.mbPushed);
        EXPECT_EQ((ch.getFlagWord(2) & C::STATE_FLAG_FIELD) != 0, c.mbPushed);
        // The displacement must equal the recorded push, so nothing else may have moved the
        // character.
        expectNear(ch.getPosition() - at, ch.mFieldPush, "moved by the push-out");
        // Slope class and push remain after the step until this call clears them.
        ch.resetGroundResults();
        EXPECT_EQ(ch.mFieldSlope, 0);
        EXPECT_EQ(ch.mFieldPush, Vec3());
        ch.vanish();
    }
}

TEST_F(StageStepTest, OpponentsAndCrashedCharactersPassTheirLists) {
    // Walls facing -x 10 beyond the character: the first two list opponents' passes (group 7),
    // the last two crashed characters' (group 8).
    int walls[4] = {};
    const auto originOf = [](size_t i) { return -1500.0f + 1000.0f * static_cast<float>(i); };
    GroundShapes shapes;
    for (size_t i = 0; i < 4; ++i) {
        const float x = originOf(i) + 10.0f;
        // The address of each int serves as the wall's identity: the quad is tied to it, and
        // registerObject below lists the same address in a group.
        shapes.quad({x, -100, -500}, {x, -100, 500}, {x, 300, 500}, {x, 300, -500}, &walls[i]);
    }
    tBg& stage = addStage(shapes);
    // Walls 0 and 1 go to group 7, walls 2 and 3 to group 8, in the order of the rows below.
    for (size_t i = 0; i < 4; ++i) stage.registerObject(i < 2 ? 7 : 8, &walls[i]);
    struct CASE {
        const char* mName;
        uint8_t mTeam;
        bool mbCrashed;
        bool mbPushed;
    } cases[] = {
        {"a friend meets the opponents' pass", 0, false, true},
        {"an opponent passes it", 1, false, false},
        {"a friend meets the crashed pass", 0, false, true},
        {"a crashed friend passes it", 0, true, false},
    };
    for (size_t i = 0; i < 4; ++i) {
        const CASE& c = cases[i];
        SCOPED_TRACE(c.mName);
        const Vec3 at(originOf(i), 0.0f, 100.0f);
        // A move of 1 is shorter than the radius, so a single query at the end position decides.
        tCharacter& ch = moved(at, Vec3(1.0f, 0.0f, 0.0f), c.mTeam);
        // The crashed row sets two flags in different words, damage in word 1 and cancel in word
        // 4.
        if (c.mbCrashed) {
            ch.setFlag(1, C::ACT_FLAG_DAMAGE);
            ch.setFlag(4, C::EX_FLAG_CANCEL);
        }
        ch.updateStageStep();
        // The wall is 10 away and the radius is 20, so a wall that counts pushes the character
        // back by 10.
        EXPECT_NEAR(ch.getPosition().x, at.x - (c.mbPushed ? 10.0f : 0.0f), kTolerance);
        ch.vanish();
    }
}

}  // namespace
}  // namespace yoha::test
