/*
 * Checks how groups of characters live and end. A platoon keeps members and a separate watch list,
 * and each update looks them up again, drops the fallen, refreshes its centre and range flag, and
 * returns false once it has ended. A crowd is joined by name, hangs on a named platoon, and gives
 * its members places on rings around a centre that moves near the player. The tests change
 * characters or timers by hand, call update, and compare the state it leaves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CharacterWorld.h"
#include "character/cChrCrowd.h"
#include "character/cChrPlatoon.h"
#include "character/cChrVelocity.h"
#include "character/iChrLife.h"
#include "character/tPlayer.h"
#include "items/cEnchantDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

using namespace yoha::test;
using C = tCharacter;

// Adds a random pool and, for tests that need a player, the game state record that the heroine's
// HP and enchants come from.
class PlatoonTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        mPool = std::make_unique<Vx::cRandomPool>(1, 5);
    }
    void TearDown() override {
        // The characters go first, because the heroine's HP is held in the record that mSpec owns.
        mCharacters.reset();
        mSpec.reset();
        mPool.reset();
        CharacterWorld::TearDown();
    }
    tCharacter& boar(const Vx::Vec3& at = Vx::Vec3()) {
        tCharacter* c = enemy("Boar");
        EXPECT_NE(c, nullptr);
        c->setPosition(at);
        return *c;
    }
    // The heroine with "FinishHeal" at the level; her HP is her game-state record's.
    tCharacter& heroine(int32_t finishHeal) {
        // The record and its enchant must be in place before the player is made, as her HP comes
        // from there.
        mSpec = std::make_unique<sSpec>();
        mFinishHeal = std::make_unique<cEnchantDatabase>("FinishHeal", 0);
        mFinishHeal->mCode = Vx::hashString("FinishHeal");
        mSpec->getCharacter()->mActiveEnchants.push_back({mFinishHeal.get(), finishHeal, 0});
        tCharacter* p = player("Yorune");
        EXPECT_NE(p, nullptr);
        return *p;
    }
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<sSpec> mSpec;
    // The record's list of active enchants holds the bare address of this object, so it has to
    // outlive that list; TearDown releases the record while this still exists.
    std::unique_ptr<cEnchantDatabase> mFinishHeal;
};

// The enchant at level 30 heals 30 percent of the maximum HP when a platoon is wiped out. The
// table changes one condition at a time: a named platoon gives nothing, and neither does one whose
// last member vanished instead of dying.
TEST_F(PlatoonTest, WipeOutHealsOnlyForAnUnnamedPlatoonWhoseMembersFell) {
    struct Case {
        const char* mWhat;
        bool mNamed;
        uint32_t mEnd;  // what happens to the members
        float mHealShare;
    };
    const Case cases[] = {
        {"unnamed, members died", false, C::CHR_FLAG_DEAD, 0.3f},
        {"named", true, C::CHR_FLAG_DEAD, 0.0f},
        {"members vanished", false, C::CHR_FLAG_NO_ACTIVE, 0.0f},
    };
    tCharacter& player = heroine(30);
    iChrLife& life = *player.getMainLife();
    for (const Case& c : cases) {
        // The player is shared by the cases, so healing still pending from the case before has to
        // be cleared.
        life.mPending = 0.0f;
        cChrPlatoon* platoon = c.mNamed ? mCharacters->getNamedPlatoon("Wave") : mCharacters->createPlatoon();
        tCharacter& a = boar();
        tCharacter& b = boar();
        // The second argument is 1 for a named platoon and 0 otherwise. It decides which of the
        // character's two platoon ids is filled in, so a character has room for one of each kind.
        platoon->addMember(a, c.mNamed ? 1 : 0);
        platoon->addMember(b, c.mNamed ? 1 : 0);
        // Adding b again must not count it twice.
        platoon->addMember(b, c.mNamed ? 1 : 0);
        EXPECT_EQ(platoon->getMemberCount(), 2u) << c.mWhat << ": once each";
        EXPECT_EQ(c.mNamed ? b.mNamedPlatoonId : b.mPlatoonId, platoon->mId);

        // The first member dies in each case; only the end of the second differs. The live count
        // drops as soon as the flag is set, before any update.
        a.setFlag(0, C::CHR_FLAG_DEAD);
        EXPECT_EQ(platoon->getLiveMemberCount(), 1u);
        EXPECT_TRUE(platoon->update());
        EXPECT_EQ(life.mPending, 0.0f) << c.mWhat << ": one member still stands";
        b.setFlag(0, c.mEnd);
        // The update that removes the last member also decides on the healing and reports the end
        // by returning false.
        EXPECT_FALSE(platoon->update()) << c.mWhat << ": an empty platoon ends";
        EXPECT_FLOAT_EQ(life.mPending, c.mHealShare * static_cast<float>(life.getHpMax())) << c.mWhat;
        mCharacters->clearNamedPlatoons();
    }
}

TEST_F(PlatoonTest, RangeWatchListAndRemoval) {
    tCharacter& player = heroine(0);
    player.mCenter = Vx::Vec3(0.0f, 0.0f, 0.0f);
    cChrPlatoon* platoon = mCharacters->createPlatoon();
    tCharacter& member = boar();
    platoon->addMember(member, 0);
    platoon->mRadius = 0.0f;
    // The flag is cleared beforehand so that the next update has to set it itself.
    platoon->mFlags &= ~cChrPlatoon::FLAG_PLAYER_IN_RANGE;
    ASSERT_TRUE(platoon->update());
    EXPECT_TRUE(platoon->mFlags & cChrPlatoon::FLAG_PLAYER_IN_RANGE) << "radius 0: always in range";
    platoon->mRadius = 100.0f;
    // The player stands at the origin, 150 away from a centre with radius 100.
    platoon->mCenter = Vx::Vec3(150.0f, 0.0f, 0.0f);
    ASSERT_TRUE(platoon->update());
    EXPECT_FALSE(platoon->mFlags & cChrPlatoon::FLAG_PLAYER_IN_RANGE);
    EXPECT_FALSE(member.isTargetable(true)) << "out of range: not targetable through the platoon";

    // The watch list: its centre follows the watched; emptying it kills the members.
    tCharacter& left = boar(Vx::Vec3(0.0f, 0.0f, 0.0f));
    tCharacter& right = boar(Vx::Vec3(100.0f, 20.0f, 0.0f));
    platoon->addWatch(left);
    platoon->addWatch(right);
    // The second add of the same character must not shift the centre or delay the moment the list
    // empties.
    platoon->addWatch(right);
    platoon->mTrackCenter = 1;
    platoon->mKillOnWatchEmpty = 1;
    ASSERT_TRUE(platoon->update());
    // The middle between (0, 0) and (100, 20) is (50, 10). The member's own position plays no part
    // in it.
    EXPECT_EQ(platoon->mCenter.x, 50.0f);
    EXPECT_EQ(platoon->mCenter.y, 10.0f);
    EXPECT_EQ(left.mPlatoonId, 0u) << "the watched are not told";
    // With one of the two watched still standing, the list is not empty and the member is spared.
    left.setFlag(0, C::CHR_FLAG_DEAD);
    ASSERT_TRUE(platoon->update());
    EXPECT_EQ(platoon->mWatchEmptied, 0);
    right.setFlag(0, C::CHR_FLAG_DEAD);
    // One update does it all: the watch list empties, the member is killed and dropped, and the
    // platoon, now empty, ends.
    EXPECT_FALSE(platoon->update()) << "its members were killed with the watch list";
    EXPECT_EQ(platoon->mWatchEmptied, 1);
    EXPECT_EQ(platoon->getMemberCount(), 0u);

    // Kept with no members; removal asks each member to vanish.
    cChrPlatoon* kept = mCharacters->createPlatoon();
    // The flag lets a platoon survive an update without members, which would otherwise end it.
    kept->mFlags |= cChrPlatoon::FLAG_KEEP_EMPTY;
    EXPECT_TRUE(kept->update());
    tCharacter& going = boar();
    tCharacter& killed = boar();
    // A removal state of 3 is already further along than the 2 that removal sets, so it must not
    // be lowered.
    killed.mRemove = 3;
    kept->addMember(going, 0);
    kept->addMember(killed, 0);
    kept->removeMembers();
    EXPECT_EQ(going.mRemove, 2);
    EXPECT_EQ(killed.mRemove, 3);
    EXPECT_EQ(kept->getMemberCount(), 0u);
}

// Each update finds the members and the watched wherever the teams list them now: after
// others ahead of them in the lists go (so they stand earlier than last time), in another
// team, and once one of them is gone.
TEST_F(PlatoonTest, MembersAreFoundWhereverTheTeamsNowListThem) {
    heroine(0);
    std::vector<tCharacter*> ahead;
    // These six are listed before the members in team 1, so removing them later shifts the members
    // forward.
    for (int i = 0; i < 6; ++i) ahead.push_back(&boar());
    cChrPlatoon* platoon = mCharacters->createPlatoon();
    tCharacter& a = boar(Vx::Vec3(0.0f, 0.0f, 0.0f));
    tCharacter& b = boar(Vx::Vec3(100.0f, 0.0f, 0.0f));
    // The third member is in team 2, so a search of team 1 alone would miss it.
    tCharacter* c = enemy("Boar", 2);
    ASSERT_NE(c, nullptr);
    c->setPosition(Vx::Vec3(300.0f, 0.0f, 0.0f));
    for (tCharacter* member : {&a, &b, c}) platoon->addMember(*member, 0);
    platoon->addWatch(a);
    platoon->addWatch(*c);
    platoon->mTrackCenter = 1;
    // Clears the centre, runs one update and compares. The reset matters: a stale 150 would hide a
    // watched character that was not found.
    const auto expectFound = [&](const char* what, uint32_t members, float centreX) {
        SCOPED_TRACE(what);
        platoon->mCenter = Vx::Vec3();
        ASSERT_TRUE(platoon->update());
        EXPECT_EQ(platoon->getMemberCount(), members);
        EXPECT_EQ(platoon->mWatch.size(), 2u);
        EXPECT_FLOAT_EQ(platoon->mCenter.x, centreX);
    };
    // The watched stand at x = 0 and x = 300, hence 150. The member at 100 is not watched and does
    // not count.
    expectFound("as made", 3, 150.0f);
    expectFound("again", 3, 150.0f);
    mCharacters->getTeam(1).remove(ahead.front());
    expectFound("one ahead of them gone", 3, 150.0f);
    for (size_t i = 1; i < ahead.size(); ++i) mCharacters->getTeam(1).remove(ahead[i]);
    expectFound("all ahead of them gone", 3, 150.0f);
    // Four newcomers join the team's list but not the platoon, so the count must stay at 3.
    for (int i = 0; i < 4; ++i) boar();
    expectFound("others after them", 3, 150.0f);
    mCharacters->getTeam(1).remove(&b);
    expectFound("one of them gone", 2, 150.0f);
    // The remaining ids keep the order in which they were added.
    EXPECT_EQ(platoon->getMembers(), (std::vector<uint32_t>{a.getId(), c->getId()}));
}

TEST_F(PlatoonTest, CrowdRingAndCentre) {
    // Ten members of a named crowd; member 9 sits on the second ring at 45 degrees.
    std::vector<tCharacter*> members;
    for (int i = 0; i < 10; ++i) {
        members.push_back(&boar());
        // The first join creates the named platoon together with its crowd, and the others find it
        // by name.
        ASSERT_NE(cChrCrowd::join(*members.back(), "Flock"), nullptr);
    }
    cChrPlatoon* flock = mCharacters->findNamedPlatoon("Flock");
    ASSERT_NE(flock, nullptr);
    ASSERT_NE(flock->mCrowd, nullptr);
    EXPECT_EQ(flock->getMemberCount(), 10u);
    const Vx::Vec3 ring = cChrCrowd::getRoundPoint(*members[9]);
    // The second ring has a radius of 120, and at 45 degrees both x and y are 120 x 0.7071, about
    // 84.85.
    EXPECT_NEAR(ring.x, 120.0f * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(ring.y, 120.0f * std::sqrt(0.5f), 1e-3f);
    // NaN in x is the answer for a character that has no ring to stand on, so callers must test
    // for it.
    EXPECT_TRUE(std::isnan(cChrCrowd::getRoundPoint(boar()).x)) << "not in a named platoon";

    // With the heroine, the centre moves by a 300-unit ray within 60 degrees of up.
    tCharacter& player = heroine(0);
    player.mGroundPos = Vx::Vec3(40.0f, 10.0f, 0.0f);
    // Starts the centre far above the player, so a centre that failed to move would be caught by
    // the distance check.
    flock->mCenter = Vx::Vec3(40.0f, 2000.0f, 0.0f);
    ASSERT_EQ(flock->mCrowd->mActive, 0) << "no placement without a player";
    // Called for its side effect: the first request for a place also makes the crowd choose its
    // centre.
    cChrCrowd::getRoundPoint(*members[0]);
    EXPECT_EQ(flock->mCrowd->mActive, 1) << "the first ring place forces one";
    EXPECT_EQ(flock->mCrowd->mMoves, 1);
    for (int round = 0; round < 5; ++round) {
        const uint16_t moves = flock->mCrowd->mMoves;
        // An expired timer makes the next update move the centre once and draw a new waiting time
        // between 300 and 600.
        flock->mCrowd->mTimer = 0.0f;
        ASSERT_TRUE(flock->update());
        EXPECT_EQ(flock->mCrowd->mMoves, moves + 1);
        const Vx::Vec3 d = flock->mCenter - player.mGroundPos;
        EXPECT_NEAR(Vx::Vec3::length(d), 300.0f, 1e-3f);
        // At most 60 degrees from straight up, a ray of 300 rises at least 300 x 0.5 = 150.
        EXPECT_GE(d.y, 150.0f - 1e-3f);
        EXPECT_GE(flock->mCrowd->mTimer, 300.0f);
        EXPECT_LE(flock->mCrowd->mTimer, 600.0f);
    }

    // Curves to the ring and through a target.
    tCharacter& bird = *members[2];
    mark();
    EXPECT_FALSE(cChrCrowd::setupMoveRoundPlayer(bird, 4.0f));
    EXPECT_EQ(countInLog("cChrCrowd::setupMoveRoundPlayer: Move Curve Not Initialized"), 1u);
    // The curve belongs to the character and is not created by the setup, which without one logs a
    // message and returns false.
    bird.mMoveCurve = std::make_unique<cChrMoveCurve>();
    EXPECT_TRUE(cChrCrowd::setupMoveRoundPlayer(bird, 4.0f));
    EXPECT_EQ(bird.mMoveCurve->getPointCount(), 4u) << "the first point twice";
    const Vx::Vec3 goal = cChrCrowd::getRoundPoint(bird);
    EXPECT_EQ(bird.mMoveCurve->mPoints.back().mPosition.x, goal.x);
    // The target lies 50 away along x and the curve ends 100 away, so the bird passes through it
    // and flies on.
    EXPECT_TRUE(cChrCrowd::setupMoveAttack(bird, bird.getPosition() + Vx::Vec3(50.0f, 0.0f, 0.0f), 4.0f));
    EXPECT_EQ(bird.mMoveCurve->mPoints.back().mPosition.x, bird.getPosition().x + 100.0f) << "twice as far";
    // The speed of 4 is divided by thirty times the run of 100, which makes about 0.00133.
    EXPECT_FLOAT_EQ(bird.mMoveCurve->mRate.mCurrent, 4.0f / (30.0f * 100.0f));
    // A target directly overhead leaves no sideways direction to run in, so the setup refuses.
    EXPECT_FALSE(cChrCrowd::setupMoveAttack(bird, bird.getPosition() + Vx::Vec3(0.0f, 50.0f, 0.0f), 4.0f))
        << "straight above: no run";
}
