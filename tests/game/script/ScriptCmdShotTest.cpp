// Command groups 53 to 55 (shots) through assembled one-instruction scripts, over the shot
// manager, three character teams and a current stage from the hit-pass fixture.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "ScriptCmdOneShot.h"
#include "combat/cAttackData.h"
#include "combat/iShotSpawner.h"
#include "combat/tShotLaser.h"
#include "game/combat/HitTestSupport.h"
#include "game/combat/ShotFlightSupport.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// HitFixture supplies the managers, the stage and the characters, while OneInstruction assembles a
// single command and runs it. Objects pass to scripts as 64-bit handles in registers, and results
// are read back from r3 and r6.
class ShotScriptTest : public HitFixture, public OneInstruction {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        HitFixture::SetUp();
        // The speed of 4 is what the spawn tests look for in a new shot's velocity.
        mBall = &element({}, {{"mSpeed", "4"}});
        // A second element under its own name, so that searches by name have something to leave
        // out.
        mOther = &element({});
        mHero = &character(0, Vec3(0, 0, 0));
        mEnemy = &character(2, Vec3(0, 0, 0));
        // Spawn commands look up the element name in the character's own shot resource, so mEnemy
        // can fire "BALL".
        mEnemy->mShotResource = mBall->getResource();
    }
    // The scripts are dropped while the shots and characters they may refer to still exist.
    void TearDown() override {
        mScripts.clear();
        HitFixture::TearDown();
    }
    const char* ball() const { return mBall->getName().c_str(); }
    // The line with "BALL" replaced by the ball's element name.
    std::string named(std::string line) const {
        // Replaces only the first "BALL" in the line. Lines without it pass through unchanged.
        const size_t at = line.find("BALL");
        if (at != std::string::npos) line.replace(at, 4, ball());
        return line;
    }
    tScriptCmd& run53(const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {}) {
        return run(53, named(line), std::move(regs));
    }
    // A script vector takes three registers in a row, each holding a double, which is narrowed to
    // float here for comparing with Vec3.
    static Vec3 vectorIn(const tScriptCmd& s, uint32_t r) {
        return {static_cast<float>(bitsDouble(reg(s, r))), static_cast<float>(bitsDouble(reg(s, r + 1))),
                static_cast<float>(bitsDouble(reg(s, r + 2)))};
    }
    void floorAt(float y, float size = 2000.0f) {
        // The stage gets a plain pointer, so the fixture has to own the grid for as long as the
        // stage uses it.
        mGrid = makeGridFile(floorText(y, size));
        mStage->setStaticGrid(mGrid.get());
    }
    void dropStage() {
        // Ends the stage task, after which commands find no current stage. mStage is cleared with
        // it, so floorAt() cannot be called afterwards.
        mStages->killTasks();
        mStage = nullptr;
    }

    cResourceShotElem* mBall = nullptr;
    cResourceShotElem* mOther = nullptr;
    HitCharacter* mHero = nullptr;
    HitCharacter* mEnemy = nullptr;
    std::unique_ptr<Vx::cResourceCollisionGrid> mGrid;
};

TEST_F(ShotScriptTest, SearchesByIdNameDistanceAndCone) {
    // Both balls are 10 away from mEnemy at the origin, on opposite sides, to force ties. The
    // other element's shot is much nearer and would win if the name were ignored.
    iShot& older = shot(*mBall, Vec3(10, 0, 0));
    iShot& later = shot(*mBall, Vec3(-10, 0, 0));
    shot(*mOther, Vec3(1, 0, 0));
    const uint64_t chr = handle(mEnemy);

    tScriptCmd& byId = run53("53.11 r8", {{8, later.getId()}});
    // A search answers with the handle, the same in r6 and r3, so r3 can also serve as a found
    // flag. Both are 0 when nothing matches.
    EXPECT_EQ(reg(byId, 6), handle(&later));
    EXPECT_EQ(reg(byId, 3), handle(&later));
    run53("53.11 r8", {{8, 999}});
    EXPECT_EQ(reg(*mScripts.back(), 6), 0u);
    EXPECT_EQ(reg(*mScripts.back(), 3), 0u);

    EXPECT_EQ(reg(run53("53.12 \"BALL\""), 6), handle(&older)) << "the first in list order";
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(reg(run53("53.12 \"Nothing\""), 3), 0u);

    // The name search stops at the first match, but the distance searches let a later shot replace
    // an equally near one. Limits are inclusive: in the first 53.14 case the centre is 9 along x,
    // the shot at 10 is exactly 1 away, and it is found.
    const struct {
        const char* mLine;
        const iShot* mFound;
        const char* mWhy;
    } cases[] = {
        {"53.13 r8, $50.0, \"BALL\"", &later, "equal distances: the later shot"},
        {"53.13 r8, $9.0, \"BALL\"", nullptr, "beyond the distance"},
        {"53.13 r8, $0.0, \"BALL\"", nullptr, "distance 0: only a shot at the centre"},
        {"53.14 r8, $9.0, $0.0, $0.0, $1.0, \"BALL\"", &older, "the point in the character's frame"},
        {"53.14 r8, $0.0, $0.0, $0.0, $10.0, \"BALL\"", &later, "equal distances again"},
        // Yaw -90 (the default) looks along +x; 180 more along -x.
        {"53.15 r8, $0.0, $30.0, \"BALL\"", &older, "the cone along +x"},
        {"53.15 r8, $180.0, $30.0, \"BALL\"", &later, "the cone along -x"},
        {"53.15 r8, $90.0, $30.0, \"BALL\"", nullptr, "nothing along -z"},
        {"53.15 r8, $0.0, $181.0, \"BALL\"", &later, "both in the cone: the later"},
    };
    for (const auto& c : cases) {
        tScriptCmd& s = run53(c.mLine, {{8, chr}});
        EXPECT_TRUE(atEnd()) << c.mLine;
        EXPECT_EQ(reg(s, 6), handle(c.mFound)) << c.mWhy;
        EXPECT_EQ(reg(s, 3), handle(c.mFound)) << c.mWhy;
    }

    // A shot exactly at the centre has distance 0 and so passes a limit of 0, which the two balls
    // at 10 did not.
    iShot& centre = shot(*mBall, Vec3(0, 0, 0));
    EXPECT_EQ(reg(run53("53.13 r8, $0.0, \"BALL\"", {{8, chr}}), 6), handle(&centre));
    // A handle that names no character finds nothing and still reads its arguments.
    EXPECT_EQ(reg(run53("53.13 r8, $50.0, \"BALL\"", {{8, 12345}}), 6), 0u);
    // The operands must be read even on failure, or the script would go on in the middle of them.
    EXPECT_TRUE(atEnd());
}

TEST_F(ShotScriptTest, SpawnsGiveTheNewIdAndReadAllTheirArguments) {
    mEnemy->setPosition(Vec3(100, 0, 0));
    const uint64_t chr = handle(mEnemy);

    // The offset stands in the code itself: 5 along x from a character at x = 100 puts the shot at
    // 105. Axis word 0 then sends it along the x axis.
    tScriptCmd& jointInline = run53("53.5 r8, \"BALL\", \"Hand\", \"Hand\", $5.0, $0.0, $0.0, $0, $0.0", {{8, chr}});
    EXPECT_TRUE(atEnd());
    // Spawns return the shot's id and not its handle, so the shot has to be looked up with
    // findById().
    const iShot* fired = mShots->findById(static_cast<uint32_t>(reg(jointInline, 6)));
    ASSERT_NE(fired, nullptr);
    // The character remembers the id as well; group 54 later uses it to find the last shot fired.
    EXPECT_EQ(mEnemy->mLastShotId, fired->getId());
    EXPECT_EQ(fired->getPosition(), Vec3(105, 0, 0));
    EXPECT_NEAR(fired->mVelocity.x, 4.0f, 1e-4f) << "along the joint's x axis";

    tScriptCmd& jointOperands = run53("53.6 r8, r10, #1, #0.0, \"BALL\", \"\", \"\"", {{8, chr}});
    // The vector can be stored only once the script exists. So the command runs a first time on
    // whatever the registers hold, and again() repeats it with the real offset. Only the second
    // result is read.
    putVector(jointOperands, 10, 0.0, 7.0, 0.0);
    again(jointOperands, 53);
    EXPECT_TRUE(atEnd());
    const iShot* up = mShots->findById(static_cast<uint32_t>(reg(jointOperands, 6)));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->getPosition(), Vec3(100, 7, 0));
    EXPECT_NEAR(up->mVelocity.y, 4.0f, 1e-4f) << "axis code 1: the y row";

    // Takes position and direction from registers as world values, so the character at x = 100
    // does not move the shot away from (1, 2, 3).
    tScriptCmd& free = run53("53.7 r8, r10, r13, #0.0, \"BALL\"", {{8, chr}});
    putVector(free, 10, 1.0, 2.0, 3.0);
    putVector(free, 13, -1.0, 0.0, 0.0);
    again(free, 53);
    EXPECT_TRUE(atEnd());
    const iShot* placed = mShots->findById(static_cast<uint32_t>(reg(free, 6)));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(placed->mVelocity.x, -4.0f, 1e-4f) << "along the direction operand";

    // Starts an empty log, so the search below can only find the message of this one spawn.
    restartLogger();
    run53("53.5 r8, \"Nope\", \"\", \"\", $0.0, $0.0, $0.0, $0, $0.0", {{8, chr}});
    EXPECT_EQ(reg(*mScripts.back(), 6), 0u);
    EXPECT_TRUE(atEnd());
    // The failure overwrites the id of the shot placed just before, so no older shot passes for
    // the latest one.
    EXPECT_EQ(mEnemy->mLastShotId, 0u) << "a failed spawn is kept as none";
    EXPECT_NE(log().find("ShotSpawn: Resource Name not found (Nope)"), std::string::npos) << log();

    // With no resource at all, the message names the character and not the element that was asked
    // for.
    mEnemy->mShotResource = nullptr;
    mEnemy->mName = "Kappa";
    restartLogger();
    run53("53.7 r8, r10, r13, #0.0, \"BALL\"", {{8, chr}});
    EXPECT_EQ(reg(*mScripts.back(), 6), 0u);
    EXPECT_NE(log().find("iShotSpawner::spawn: Resource not found (Kappa)"), std::string::npos) << log();

    // The count shows that the bad handle created nothing, beyond the 0 in r6.
    const size_t before = mShots->getShotCount();
    run53("53.5 r8, \"BALL\", \"\", \"\", $0.0, $0.0, $0.0, $0, $0.0", {{8, 4242}});
    EXPECT_EQ(reg(*mScripts.back(), 6), 0u) << "no character behind the handle";
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(mShots->getShotCount(), before);
}

TEST_F(ShotScriptTest, GroundSpawnStandsOnTheFloorOrAtHeightZero) {
    const std::string line = "53.8 r8, \"BALL\", \"\", $0.0, $0.0, $0.0, $5.0, $0.0";
    mEnemy->setPosition(Vec3(30, 80, 0));
    // The small floor reaches x = 30 but not x = 500, which the second part uses to miss it.
    floorAt(-50.0f, 100.0f);
    tScriptCmd& onFloor = run53(line, {{8, handle(mEnemy)}});
    EXPECT_TRUE(atEnd());
    const iShot* standing = mShots->findById(static_cast<uint32_t>(reg(onFloor, 6)));
    ASSERT_NE(standing, nullptr);
    // The character's own height of 80 does not count: floor -50 plus height word 5 gives -45.
    EXPECT_NEAR(standing->getPosition().y, -45.0f, 1e-3f) << "the floor plus the height";
    EXPECT_NEAR(standing->getPosition().x, 30.0f, 1e-3f);
    EXPECT_NEAR(standing->mVelocity.y, 4.0f, 1e-4f) << "straight up";

    mEnemy->setPosition(Vec3(500, 80, 0));
    const size_t count = mShots->getShotCount();
    // A stage without ground under the character prevents the spawn, unlike having no stage at
    // all, where height 0 serves as the ground.
    EXPECT_EQ(reg(run53(line, {{8, handle(mEnemy)}}), 6), 0u) << "no floor below";
    EXPECT_TRUE(atEnd()) << "the five words are read all the same";
    EXPECT_EQ(mShots->getShotCount(), count);

    dropStage();
    tScriptCmd& noStage = run53(line, {{8, handle(mEnemy)}});
    const iShot* level = mShots->findById(static_cast<uint32_t>(reg(noStage, 6)));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getPosition(), Vec3(500, 5, 0)) << "height 0 plus the height word";
}

TEST_F(ShotScriptTest, StageObjectSpawnLooksAtTheJointNamesFirstCharacter) {
    // Shots of stage objects take their element from the stage's shot resource, since the object
    // has no resource of its own here.
    mStages->setStageShot(mBall->getResource());
    iBgObject& rock = object(Vec3(0, 50, 0));
    // A joint name beginning with '-' places the shot relative to the object: (0, 50, 0) plus 10
    // along z. With any other name, even an empty one, the shot starts at the origin and the
    // offset is dropped too.
    const struct {
        const char* mJoint;
        Vec3 mAt;
    } cases[] = {{"-", Vec3(0, 50, 10)}, {"-x", Vec3(0, 50, 10)}, {"x-", Vec3()}, {"", Vec3()}};
    for (const auto& c : cases) {
        tScriptCmd& s = run53(std::string("53.9 r8, \"BALL\", \"") + c.mJoint + "\", \"Ignored\", $0.0, $0.0, $10.0, $2, $0.0",
                              {{8, handle(&rock)}});
        EXPECT_TRUE(atEnd()) << c.mJoint;
        const iShot* spawned = mShots->findById(static_cast<uint32_t>(reg(s, 6)));
        ASSERT_NE(spawned, nullptr) << c.mJoint;
        EXPECT_EQ(spawned->getPosition(), c.mAt) << c.mJoint;
        // The object counts as owner in each case, even when the shot does not start from it.
        EXPECT_EQ(spawned->getOwner()->getObject(), &rock);
    }
    tScriptCmd& operands = run53("53.10 r8, r10, #2, #0.0, \"BALL\", \"-\", \"\"", {{8, handle(&rock)}});
    // The register form reads its offset from r10 to r12, so it too needs a second run after the
    // vector is stored.
    putVector(operands, 10, 0.0, 0.0, -10.0);
    again(operands, 53);
    const iShot* below = mShots->findById(static_cast<uint32_t>(reg(operands, 6)));
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->getPosition(), Vec3(0, 50, -10));
    EXPECT_EQ(reg(run53("53.9 r8, \"BALL\", \"-\", \"\", $0.0, $0.0, $0.0, $0, $0.0", {{8, 77}}), 6), 0u)
        << "no object behind the handle";
}

TEST_F(ShotScriptTest, FinishingByTeamPhaseAndId) {
    // One shot of team 0, one of team 2 and one with no owner, so each team command can be seen to
    // spare the others.
    iShot& heros = shot(*mBall, Vec3(), {1, 0, 0}, mHero);
    iShot& enemys = shot(*mBall, Vec3(), {1, 0, 0}, mEnemy);
    iShot& unowned = shot(*mBall, Vec3());

    run53("53.1");
    EXPECT_TRUE(atEnd());
    EXPECT_FALSE(mShots->isListed(&heros)) << "team 0 has flag bit 0";
    EXPECT_TRUE(mShots->isListed(&enemys));
    EXPECT_TRUE(mShots->isListed(&unowned));
    run53("53.2");
    EXPECT_FALSE(mShots->isListed(&enemys));
    // A shot without an owner belongs to no team and survives both team commands.
    EXPECT_TRUE(mShots->isListed(&unowned));

    // A finished shot's handle reaches nothing.
    tScriptCmd& stale = run53("53.16 r8", {{8, handle(&heros)}});
    EXPECT_EQ(reg(stale, 6), 0u);
    // The object can still be read although it is off the list. Marking it live again would let a
    // wrong 53.3 show up as a changed phase, so this proves that the list decides whether a handle
    // counts.
    heros.mFinish = iShot::FINISH_LIVE;
    run53("53.3 r8", {{8, handle(&heros)}});
    EXPECT_EQ(static_cast<uint8_t>(heros.mFinish), iShot::FINISH_LIVE);

    run53("53.3 r8", {{8, handle(&unowned)}});
    EXPECT_EQ(static_cast<uint8_t>(unowned.mFinish), iShot::FINISH_FINISHING) << "ending phase, still listed";
    EXPECT_TRUE(mShots->isListed(&unowned));
    iShot& another = shot(*mBall, Vec3());
    // Does the same as 53.3 but takes an id. An unknown id, as in the next call, is ignored.
    run53("53.4 r8", {{8, another.getId()}});
    EXPECT_EQ(static_cast<uint8_t>(another.mFinish), iShot::FINISH_FINISHING);
    run53("53.4 r8", {{8, 999}});

    // Clears the rest at once, including the shots already in their ending phase.
    run53("53.0");
    EXPECT_EQ(mShots->getShotCount(), 0u);
}

TEST_F(ShotScriptTest, FieldsOfAShot) {
    iShot& s = shot(*mBall, Vec3(1, 2, 3), {1, 0, 0}, mEnemy);
    const uint64_t h = handle(&s);
    // Test, set, clear and toggle in turn: 0x0F0 & 0x30 is 0x30; setting 0x1 gives 0x0F1; clearing
    // 0x10 gives 0x0E1; toggling 0x101 gives 0x1E0.
    s.mStateWord = 0x0F0;
    EXPECT_EQ(reg(run53("53.17 r8, #0x30", {{8, h}}), 3), 0x30u);
    run53("53.18 r8, #0x1", {{8, h}});
    run53("53.19 r8, #0x10", {{8, h}});
    run53("53.20 r8, #0x101", {{8, h}});
    EXPECT_EQ(static_cast<uint32_t>(s.mStateWord), 0x1E0u);

    s.mFieldHitCount = 7;
    EXPECT_EQ(reg(run53("53.21 r8", {{8, h}}), 3), 7u);
    // 0x1FFFF keeps only 0xFFFF, which is -1 as a signed 16-bit life. The getter widens it with
    // its sign, so the script also sees -1.
    run53("53.23 r8, #0x1FFFF", {{8, h}});
    EXPECT_EQ(s.mLife, -1) << "the low 16 bits";
    EXPECT_EQ(s.mAge, 0.0f);
    EXPECT_EQ(static_cast<int64_t>(reg(run53("53.22 r8", {{8, h}}), 6)), -1) << "sign-extended";

    s.mVelocity = Vec3(1, -2, 4);
    run53("53.24 r8, #0.5", {{8, h}});
    EXPECT_EQ(s.mVelocity, Vec3(0.5f, -1.0f, 2.0f));

    EXPECT_EQ(reg(run53("53.25 r8", {{8, h}}), 6), handle(mEnemy));
    iShot& ownerless = shot(*mBall, Vec3());
    EXPECT_EQ(reg(run53("53.25 r8", {{8, handle(&ownerless)}}), 3), 0u);
    // The attack is a member of the shot, so its handle holds only as long as the shot does.
    EXPECT_EQ(reg(run53("53.26 r8", {{8, h}}), 6), handle(&s.mAttack));
    EXPECT_EQ(reg(run53("53.27 r8", {{8, h}}), 3), 0u);
    EXPECT_EQ(reg(run53("53.28 r8", {{8, h}}), 3), 0u);
    EXPECT_EQ(reg(run53("53.16 r8", {{8, h}}), 6), s.getId());

    s.mAge = 0.0f;
    // The result is the age plus the word plus one frame, as a double: 0 + 0 + 1 = 1, and below
    // 2.5 + 3 + 1 = 6.5.
    EXPECT_EQ(bitsDouble(reg(run53("53.30 r8, $0", {{8, h}}), 6)), 1.0);
    EXPECT_TRUE(atEnd());
    s.mAge = 2.5f;
    EXPECT_EQ(bitsDouble(reg(run53("53.30 r8, $3", {{8, h}}), 6)), 6.5);

    run53("53.31 #-7");
    // The value goes to the shot manager and not to any single shot.
    EXPECT_EQ(mShots->mScriptNo, -7);

    s.mFollowGroupId = 0xFFFFFFF0u;
    // Group ids are widened without a sign, unlike the life above, so large ids do not turn
    // negative.
    EXPECT_EQ(reg(run53("53.38 r8", {{8, h}}), 6), 0xFFFFFFF0u) << "unsigned";

    // Suspended and pausable get opposite values so that a swap of their bytes would show. The
    // packed word holds the task list, state, suspended and pausable in its four low bytes, and
    // the message id in the upper 32 bits, where -2 reads as 0xFFFFFFFE.
    s.setSuspended(true);
    s.setPausable(false);
    s.setMessageId(-2);
    const uint64_t word = reg(run53("53.42 r8", {{8, h}}), 6);
    EXPECT_EQ(word & 0xFF, iShot::kTaskList);
    EXPECT_EQ((word >> 8) & 0xFF, s.getState());
    EXPECT_EQ((word >> 16) & 0xFF, 1u);
    EXPECT_EQ((word >> 24) & 0xFF, 0u);
    EXPECT_EQ(word >> 32, 0xFFFFFFFEu);
}

TEST_F(ShotScriptTest, PositionAndDirection) {
    iShot& s = shot(*mBall, Vec3(1, 2, 3), {0, 0, -1});
    const uint64_t h = handle(&s);
    EXPECT_EQ(vectorIn(run53("53.32 r8, r10", {{8, h}}), 10), Vec3(1, 2, 3));
    EXPECT_EQ(vectorIn(run53("53.34 r8, r10", {{8, h}}), 10), s.getForward());
    // Right after placing, the step is nothing: the direction.
    EXPECT_EQ(vectorIn(run53("53.35 r8, r10", {{8, h}}), 10), s.getForward());

    tScriptCmd& move = run53("53.33 r8, r10", {{8, h}});
    putVector(move, 10, 1.0, 6.0, 3.0);
    again(move, 53);
    EXPECT_EQ(s.getPosition(), Vec3(1, 6, 3));
    // Because of this, the move counts as a step: from y = 2 to y = 6 is (0, 4, 0), which 53.35
    // returns as (0, 1, 0).
    EXPECT_EQ(s.mPrevPosition, Vec3(1, 2, 3)) << "the previous position stays";
    const Vec3 step = vectorIn(run53("53.35 r8, r10", {{8, h}}), 10);
    EXPECT_NEAR(step.y, 1.0f, 1e-6f);
    EXPECT_NEAR(step.x, 0.0f, 1e-6f);
}

TEST_F(ShotScriptTest, AgeWaitGoesOnOnceTheNextStepReachesIt) {
    iShot& s = shot(*mBall, Vec3());
    // The next step brings the age to 3, so 2.5 and 3.0 go on at once and 3.5 has to wait.
    s.mAge = 2.0f;
    // Without a timer a frame is 1.
    const struct {
        double mT;
        bool mWaits;
    } cases[] = {{2.5, false}, {3.0, false}, {3.5, true}};
    for (const auto& c : cases) {
        run53("53.29 r8, r9", {{8, handle(&s)}, {9, bits(c.mT)}});
        // lastIp() is -1 when the command asked to be run again instead of moving on.
        EXPECT_EQ(lastIp() == -1, c.mWaits) << c.mT;
        if (!c.mWaits) {
            EXPECT_TRUE(atEnd()) << c.mT;
        }
    }
}

TEST_F(ShotScriptTest, HeightFractionClampsAndRefusesNaN) {
    iShot& s = shot(*mBall, Vec3(0, 30, 0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The fraction is (height - base - low) / (high - low), held between 0 and 1: (30 - 10 - 0) /
    // 40 is 0.5. An empty range gives 0 instead of a division by zero, and NaN gives 0. A reversed
    // range works too: (30 - 40) / (20 - 40) is 0.5.
    const struct {
        double mBase;
        const char* mWords;
        double mFraction;
    } cases[] = {
        {10.0, "$0.0, $40.0", 0.5}, {10.0, "$5.0, $5.0", 0.0},   {40.0, "$0.0, $10.0", 0.0},
        {0.0, "$0.0, $10.0", 1.0},  {nan, "$0.0, $10.0", 0.0},    {0.0, "$40.0, $20.0", 0.5},
    };
    for (const auto& c : cases) {
        tScriptCmd& r = run53(std::string("53.37 r8, r9, ") + c.mWords, {{8, handle(&s)}, {9, bits(c.mBase)}});
        EXPECT_TRUE(atEnd());
        EXPECT_DOUBLE_EQ(bitsDouble(reg(r, 6)), c.mFraction) << c.mBase << " " << c.mWords;
    }
}

TEST_F(ShotScriptTest, GroundPointBelowAShot) {
    iShot& s = shot(*mBall, Vec3(20, 30, 5));
    const uint64_t h = handle(&s);
    // The floor covers x = 20 but not x = 500, where the second query finds nothing.
    floorAt(-10.0f, 100.0f);
    tScriptCmd& hit = run53("53.36 r8, r10", {{8, h}});
    EXPECT_EQ(reg(hit, 3), 1u);
    const Vec3 ground = vectorIn(hit, 10);
    EXPECT_NEAR(ground.y, -10.0f, 1e-3f);
    EXPECT_NEAR(ground.x, 20.0f, 1e-3f);

    s.setPosition(Vec3(500, 30, 0));
    // r10 is filled beforehand so that a write on a miss would be seen. Scripts have to check r3
    // before using the point.
    tScriptCmd& miss = run53("53.36 r8, r10", {{8, h}, {10, bits(9.0)}});
    EXPECT_EQ(reg(miss, 3), 0u);
    EXPECT_EQ(bitsDouble(reg(miss, 10)), 9.0) << "out as it was";

    dropStage();
    tScriptCmd& none = run53("53.36 r8, r10", {{8, h}});
    // Having no stage counts as a hit at height 0 under the shot, which matches the ground spawn.
    EXPECT_EQ(reg(none, 3), 1u);
    EXPECT_EQ(vectorIn(none, 10), Vec3(500, 0, 0));
}

TEST_F(ShotScriptTest, FollowAttachmentOfLasersOnly) {
    cResourceShotElem& beam = element({{"Type", "Laser"}});
    iShot* made = mShots->createShot(&beam);
    // The element's Type decides which class createShot() builds; the follow commands work only on
    // this one.
    auto* laser = dynamic_cast<tShotLaser*>(made);
    ASSERT_NE(laser, nullptr);
    // The attachment holds a pointer to the character's matrix, so the laser's place follows
    // mEnemy when it moves.
    laser->attach(Vx::cAttachment(&mEnemy->mMatrix, Vec3(1, 0, 0)), 2, 0.0f);
    mEnemy->setPosition(Vec3(100, 0, 0));

    // Gives the offset relative to the target, so mEnemy's move to x = 100 does not show in it.
    EXPECT_EQ(vectorIn(run53("53.39 r8, r10", {{8, handle(laser)}}), 10), Vec3(1, 0, 0));
    tScriptCmd& set = run53("53.40 r8, r10", {{8, handle(laser)}});
    putVector(set, 10, 0.0, 3.0, 0.0);
    again(set, 53);
    EXPECT_EQ(laser->mAttachment.getOffset(), Vec3(0, 3, 0));
    EXPECT_TRUE(laser->mAttachment.hasTarget()) << "still bound";
    // The new offset takes effect within the command: the matrix at (100, 0, 0) plus (0, 3, 0),
    // without waiting for the next update.
    EXPECT_EQ(laser->getPosition(), Vec3(100, 3, 0)) << "moved onto its attachment";

    // A bullet has none: out stays, nothing moves.
    iShot& bullet = shot(*mBall, Vec3(5, 5, 5));
    // The -4 placed in r10 beforehand shows that nothing was written.
    EXPECT_EQ(bitsDouble(reg(run53("53.39 r8, r10", {{8, handle(&bullet)}, {10, bits(-4.0)}}), 10)), -4.0);
    tScriptCmd& ignored = run53("53.40 r8, r10", {{8, handle(&bullet)}});
    putVector(ignored, 10, 9.0, 9.0, 9.0);
    again(ignored, 53);
    EXPECT_EQ(bullet.getPosition(), Vec3(5, 5, 5));
}

TEST_F(ShotScriptTest, RunningShotIsNamedByZero) {
    iShot& own = shot(*mBall, Vec3(1, 1, 1));
    // Handle 0 stands for the shot that owns the running script. This script has no owner yet, so
    // the result is 0.
    tScriptCmd& s = run53("53.16 r8", {{8, 0}});
    EXPECT_EQ(reg(s, 6), 0u) << "a script of no shot";
    s.setOwnerObject(&own);
    again(s, 53);
    EXPECT_EQ(reg(s, 6), own.getId());
    // An explicit handle this time, while the owner is still set. Once the shot is off the list it
    // must give 0 and not fall back on the owner.
    s.getRecord(1)[8] = handle(&own);
    mShots->remove(&own);
    again(s, 53);
    EXPECT_EQ(reg(s, 6), 0u) << "a handle of a shot no longer listed";
}

TEST_F(ShotScriptTest, LastShotHomesOnlyWhileItsSpawnSucceeded) {
    iShot& target = shot(*mOther, Vec3(0, 50, 0));
    const uint64_t chr = handle(mEnemy);
    tScriptCmd& spawned = run53("53.5 r8, \"BALL\", \"\", \"\", $0.0, $0.0, $0.0, $0, $0.0", {{8, chr}});
    iShot* last = mShots->findById(static_cast<uint32_t>(reg(spawned, 6)));
    ASSERT_NE(last, nullptr);
    // Replaces the remembered id with 0, although the first shot is still flying.
    run53("53.5 r8, \"Nope\", \"\", \"\", $0.0, $0.0, $0.0, $0, $0.0", {{8, chr}});

    run(54, "54.0 r8, r9", {{8, chr}, {9, handle(&target)}});
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(last->mTarget.mKind, cAttackTarget::KIND_NONE) << "the failed spawn left no last shot";

    // Puts the id back by hand, so that the next run can fail only because of its target handle.
    mEnemy->mLastShotId = last->getId();
    run(54, "54.0 r8, r9", {{8, chr}, {9, 5555}});
    EXPECT_EQ(last->mTarget.mKind, cAttackTarget::KIND_NONE) << "no shot behind the target handle";
    run(54, "54.0 r8, r9", {{8, chr}, {9, handle(&target)}});
    EXPECT_EQ(last->mTarget.mKind, cAttackTarget::KIND_SHOT);
    EXPECT_EQ(last->mTarget.mpTarget, &target);

    run(54, "54.1 r8, r9", {{8, 1}, {9, 2}});
    // Only the reading of the operands is checked for 54.1; neither handle names an object.
    EXPECT_TRUE(atEnd());
}

TEST_F(ShotScriptTest, TurningSideways) {
    iShot& struck = shot(*mBall, Vec3(3, 4, 0), {0, 0, -1});
    iShot& striker = shot(*mOther, Vec3());
    const uint64_t h = handle(&struck);
    // These three are set away from their resting values so that the turn can be seen to reset
    // them.
    struck.mStateWord |= iShot::STATE_STUCK;
    struck.mFieldHitCount = 3;
    struck.mFieldFxTime = 9;
    const Vec3 flight = struck.mVelocity;

    // Null attack or side: the shot flies on and the result is 1.
    tScriptCmd& s = run(55, "55.0 r8, r9, r10, r11, $6.0, $2.0", {{8, h}, {9, 0}, {10, 0}, {11, 0}});
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(reg(s, 6), 1u);
    // Now only the side is null; that alone must still prevent the turn.
    s.getRecord(1)[9] = handle(&striker.mAttack);
    again(s, 55);
    EXPECT_EQ(reg(s, 6), 1u);
    EXPECT_EQ(struck.mVelocity, flight);

    // Side x = 0 turns toward -x.
    const float side[2] = {0.0f, 1.0f};
    // The command reads the side through an address, as floats. Two floats fill r20, the cleared
    // r21 supplies the rest, and r11 receives the address of r20, so the registers themselves
    // serve as the vector's memory.
    std::memcpy(&s.getRecord(1)[20], side, sizeof(side));
    s.getRecord(1)[21] = 0;
    s.getRecord(1)[11] = handle(&s.getRecord(1)[20]);
    again(s, 55);
    EXPECT_EQ(reg(s, 6), 0u);
    // The words 6 and 2 are the sideways and upward speeds. They replace the old velocity instead
    // of adding to it.
    EXPECT_EQ(struck.mVelocity, Vec3(-6, 2, 0));
    EXPECT_NEAR(struck.getForward().x, -1.0f, 1e-5f);
    EXPECT_EQ(struck.getPosition(), Vec3(3, 4, 0)) << "the position is kept";
    EXPECT_EQ(static_cast<uint32_t>(struck.mStateWord) & iShot::STATE_STUCK, 0u);
    EXPECT_EQ(struck.mFieldHitCount, 0);
    EXPECT_EQ(struck.mFieldFxTime, -1);

    // A Fire attack leaves the flight alone.
    cAttackData* fire = striker.mAttack.getOwResource();
    ASSERT_NE(fire, nullptr);
    fire->Element = cAttackData::ELEMENT_FIRE;
    // Puts the old flight back, so a turn would show as a changed velocity. Attack and side are
    // both valid now, which leaves the element as the only reason for the result of 1.
    struck.mVelocity = flight;
    again(s, 55);
    EXPECT_EQ(reg(s, 6), 1u);
    EXPECT_EQ(struck.mVelocity, flight);
}

}  // namespace
}  // namespace yoha::test
