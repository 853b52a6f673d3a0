/*
 * Exercises the timed life of an attack and what it reports to its callers. A test hands start() a
 * cAttackData block, adds hit volumes, steps update() by 1.0 and reads back the state, the volumes
 * and the hit records. Volumes have to be added after start(), since a start deletes the old ones,
 * and they count in testCollision() once an update has woken them. The attack reads the caller's
 * block in place until getOwResource() switches it to a copy, so a block must stay alive while the
 * attack runs on it. Cameras, the collision manager and random pools are constructed as locals and
 * not passed in.
 */
#include "combat/cAttack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrAccessory.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "collision/sCollision.h"
#include "game/character/BarePlayer.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "support/TempDir.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

using Vx::Vec3;

constexpr float kEps = 1e-4f;

// Compares axis by axis, so a failure shows which component is off, and the test carries on after
// it.
void expectNear(const Vec3& actual, const Vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

// An empty list also yields true, so a check for woken volumes means something only after one has
// been added.
bool volumesActive(const cAttack& attack) {
    for (const auto& volume : attack.getCollisions()) {
        if (!volume->getCollision().mbActive) return false;
    }
    return true;
}

// A target sphere of radius 1 at the position.
struct Target {
    explicit Target(const Vec3& at) {
        mShape.mAttachment = Vx::cAttachment(at);
        mShape.mRadius = 1.0f;
        // Both flags are set so that a miss comes from the geometry or from the attack's own
        // sleeping volumes, not from the target.
        mShape.mbEnabled = mShape.mbActive = true;
    }
    Vx::cCollisionSphere mShape;
};

TEST(cAttackTest, DelayCountsDownBeforeTheVolumesWake) {
    cAttackData block;
    block.mDelay = 5;
    cAttack attack(cAttack::OWNER_SHOT, 9);
    EXPECT_EQ(attack.getState(), cAttack::STATE_IDLE);
    EXPECT_EQ(attack.getLife(), cAttack::kLifeReset);
    EXPECT_EQ(attack.getOwnerValue(), 0xFFFF);

    attack.start(&block, 42, 2.0f);
    EXPECT_EQ(attack.getOwnerValue(), 42);
    EXPECT_EQ(attack.getState(), cAttack::STATE_WAIT);
    // The third argument of start() is time already gone by: 5 of delay minus 2 leaves 3.
    EXPECT_FLOAT_EQ(attack.getDelay(), 3.0f);
    EXPECT_EQ(attack.getLife(), cAttack::kLifeEndless) << "mLife 0 runs until stopped";
    attack.addCollisionSphere(Vx::cAttachment(Vec3(1, 2, 3)), 5.0f);
    EXPECT_FALSE(volumesActive(attack)) << "a volume added while waiting waits too";

    // The update that brings the delay down to 0 still ends in STATE_WAIT. With 3 left, three
    // updates only count down and the fourth one activates.
    for (float expected : {2.0f, 1.0f, 0.0f}) {
        attack.update(1.0f);
        EXPECT_FLOAT_EQ(attack.getDelay(), expected);
        EXPECT_EQ(attack.getState(), cAttack::STATE_WAIT);
        EXPECT_FALSE(volumesActive(attack));
    }
    attack.update(1.0f);
    EXPECT_EQ(attack.getState(), cAttack::STATE_ACTIVE);
    EXPECT_TRUE(attack.getFlags() & cAttack::FLAG_ACTIVE);
    EXPECT_TRUE(volumesActive(attack));
    // The activating update counts its own step, so active time is already 1 here rather than 0.
    EXPECT_FLOAT_EQ(attack.getActiveTime(), 1.0f);

    attack.addCollisionCapsule(Vx::cAttachment(Vec3()), Vx::cAttachment(Vec3(0, 1, 0)), 1.0f);
    EXPECT_TRUE(volumesActive(attack)) << "a volume added while active is active at once";
    EXPECT_EQ(attack.getCollisions().size(), 2u);

    // A late start skips the delay altogether; a suppressed activation leaves volumes idle.
    attack.start(&block, 1, 9.0f);
    // Being 9 late on a delay of 5 gives 0, not -4.
    EXPECT_EQ(attack.getDelay(), 0.0f);
    EXPECT_TRUE(attack.getCollisions().empty()) << "a start deletes the volumes";
    attack.addCollisionSphere(Vx::cAttachment(Vec3()), 1.0f);
    // The flag goes in before the update that would wake the sphere. The state still advances;
    // only the volumes are held back.
    attack.setFlags(cAttack::FLAG_NO_ACTIVATE);
    attack.update(1.0f);
    EXPECT_EQ(attack.getState(), cAttack::STATE_ACTIVE);
    EXPECT_FALSE(volumesActive(attack));

    attack.start(nullptr, 1, 0.0f);
    EXPECT_EQ(attack.getState(), cAttack::STATE_IDLE);
    attack.update(1.0f);
    EXPECT_EQ(attack.getState(), cAttack::STATE_IDLE) << "no block: no step";
}

TEST(cAttackTest, LifeEndsOrNeverEnds) {
    cAttackData endless;
    endless.mVanishCombo = 1;
    cAttack attack(cAttack::OWNER_CHARACTER, 1);
    attack.start(&endless, 0, 0.0f);
    attack.addCollisionSphere(Vx::cAttachment(Vec3()), 1.0f);
    // 300 steps go past 255, the largest life a uint8_t block field can hold, and each one also
    // registers a hit although mVanishCombo is 1. Any address can serve as a target, here that of
    // the block itself.
    for (int i = 0; i < 300; ++i) {
        attack.update(1.0f);
        attack.registerHit(&endless);
    }
    EXPECT_EQ(attack.getState(), cAttack::STATE_ACTIVE) << "mLife 0 ignores mVanishCombo";
    EXPECT_EQ(attack.getCollisions().size(), 1u);

    const struct {
        uint8_t mLife;
        uint8_t mVanish;
        uint32_t mAttackF;
        int mHits;
        // A life of 3 ends on the fourth update: three are spent active and the next finds the
        // life used up. With mVanishCombo 2 and two hits registered before stepping, the first
        // update activates and the second ends the attack, long before its life of 200.
        int mUpdatesToEnd;  // updates until state 3
        float mTimeAfterTwoMore;
    } cases[] = {
        {3, 0, 0, 0, 4, 2.0f},
        {3, 0, cAttackData::ATTACK_F_CONTINUE, 0, 4, 0.0f},
        {200, 2, 0, 2, 2, 2.0f},
    };
    // One attack object runs all the cases, so each start() must also clear the previous ending.
    // The first case expects no hit records although the endless run above has just registered 300
    // hits.
    for (const auto& c : cases) {
        cAttackData block;
        block.mLife = c.mLife;
        block.mVanishCombo = c.mVanish;
        block.AttackF = c.mAttackF;
        attack.start(&block, 0, 0.0f);
        attack.addCollisionSphere(Vx::cAttachment(Vec3()), 1.0f);
        for (int h = 0; h < c.mHits; ++h) attack.registerHit(&block);
        int updates = 0;
        // The cap of 500 keeps an attack that fails to end from hanging the test; the count below
        // then mismatches instead.
        while (attack.getState() != cAttack::STATE_END && updates < 500) {
            attack.update(1.0f);
            ++updates;
        }
        EXPECT_EQ(updates, c.mUpdatesToEnd) << int(c.mLife);
        EXPECT_TRUE(attack.getCollisions().empty()) << "the volumes go with the end";
        EXPECT_FALSE(attack.getFlags() & cAttack::FLAG_ACTIVE);
        attack.update(1.0f);
        attack.update(1.0f);
        EXPECT_EQ(attack.getState(), cAttack::STATE_END);
        // The update that ends the attack adds its own step, so two more updates give 3 rather
        // than 2. Under ATTACK_F_CONTINUE the time stays at 0, which is why the extra 1 is added
        // only to non-zero expectations.
        EXPECT_FLOAT_EQ(attack.getTimeAfterEnd(),
                        c.mTimeAfterTwoMore + (c.mTimeAfterTwoMore > 0 ? 1.0f : 0.0f))
            << int(c.mLife) << (c.mAttackF ? " Continue" : "");
        // Both hits of the last case went to the same address and share one record, so
        // mVanishCombo counts hits and not distinct targets.
        EXPECT_EQ(attack.getHitRecords().size(), c.mHits > 0 ? 1u : 0u)
            << "records stay until the next start";
    }
}

// Interval 0 means a single hit per target, even with mMaxCombo 3. Otherwise hits may repeat every
// mInterval frames until mMaxCombo is reached, and mMaxCombo 0 sets no limit: interval 10 over 100
// updates hits on frames 0, 10 and so on to 90, ten in all. Stopping after 15 updates leaves only
// frames 0 and 10.
TEST(cAttackTest, HitLimitsPerTarget) {
    const struct {
        uint8_t mInterval;
        uint8_t mMaxCombo;
        float mStep;
        int mUpdates;
        int mExpectedHits;
    } cases[] = {
        {0, 3, 1.0f, 100, 1},   // one hit per target
        {10, 3, 1.0f, 100, 3},  // three, ten apart
        {10, 0, 1.0f, 100, 10},
        {10, 3, 1.0f, 15, 2},
    };
    for (const auto& c : cases) {
        cAttackData block;
        block.mInterval = c.mInterval;
        block.mMaxCombo = c.mMaxCombo;
        cAttack attack(cAttack::OWNER_CHARACTER, 1);
        attack.start(&block, 0, 0.0f);
        // Only the addresses matter; they tell the two targets apart in the hit records.
        int a = 0;
        int b = 0;
        std::vector<int> hitFrames;
        for (int frame = 0; frame < c.mUpdates; ++frame) {
            attack.update(c.mStep);
            // The limits work through this question. The caller asks canHit() first and reports
            // the hit afterwards, because registerHit() is what uses up the target's allowance.
            if (attack.canHit(&a)) {
                attack.registerHit(&a);
                hitFrames.push_back(frame);
            }
        }
        EXPECT_EQ(static_cast<int>(hitFrames.size()), c.mExpectedHits)
            << int(c.mInterval) << "/" << int(c.mMaxCombo);
        for (size_t i = 1; i < hitFrames.size(); ++i) EXPECT_EQ(hitFrames[i] - hitFrames[i - 1], c.mInterval);
        EXPECT_TRUE(attack.canHit(&b)) << "another target is unaffected";
        EXPECT_EQ(static_cast<size_t>(attack.getTotalHits()), hitFrames.size());

        attack.start(&block, 0, 0.0f);
        EXPECT_TRUE(attack.canHit(&a)) << "a restart forgets the hits";
        EXPECT_EQ(attack.getTotalHits(), 0);
    }
}

TEST(cAttackTest, OwnCopyOfTheBlock) {
    // Declared before the logger so that the directory outlives it. Asking for a copy before any
    // start returns null and leaves a line in the log.
    yoha::test::TempDir dir(true);
    Vx::sLogger logger("Attack");
    cAttack attack(cAttack::OWNER_EVENT, 3);
    EXPECT_EQ(attack.getOwResource(), nullptr);
    EXPECT_NE(
        yoha::test::TempDir::read(dir / "Attack.log").find("cAttack::getOwResource: 参照リソースが未設定"),
        std::string::npos);

    cAttackData block;
    block.mInterval = 5;
    // A list member is filled too, so that the copy is checked for more than plain numbers.
    block.ExCode = {{"Spin", 1}};
    attack.start(&block, 0, 0.0f);
    cAttackData* own = attack.getOwResource();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &block);
    EXPECT_EQ(own->mInterval, 5);
    EXPECT_EQ(own->getExCodeText(), "Spin,");
    // Asking for the copy also makes it the current data, so later edits to it steer this attack
    // alone.
    EXPECT_EQ(attack.getCurrentData(), own);
    own->mInterval = 0;
    own->AttributeF = cAttackData::ATTRIBUTE_F_CRASH;
    EXPECT_EQ(attack.getOwResource(), own) << "later calls keep the edits";
    EXPECT_EQ(own->mInterval, 0);
    // The result is the masked bits rather than a bool, which lets a mask of all ones ask below
    // whether any attribute is set.
    EXPECT_EQ(attack.hasAttributeFlag(cAttackData::ATTRIBUTE_F_CRASH), cAttackData::ATTRIBUTE_F_CRASH);
    int target = 0;
    attack.registerHit(&target);
    EXPECT_FALSE(attack.canHit(&target)) << "the edited interval holds";
    EXPECT_EQ(block.mInterval, 5) << "the referenced block is untouched";

    attack.start(&block, 0, 0.0f);
    // A start goes back to the referenced block. The copy object survives at the same address, but
    // its edits are lost on the next getOwResource(), so a pointer kept across a start shows old
    // values until then.
    EXPECT_EQ(attack.getCurrentData(), &block);
    EXPECT_EQ(attack.hasAttributeFlag(0xFFFFFFFFu), 0u);
    cAttackData* again = attack.getOwResource();
    EXPECT_EQ(again, own) << "the copy object is kept";
    EXPECT_EQ(again->mInterval, 5) << "and copied afresh";
    attack.reset();
    EXPECT_EQ(attack.hasAttributeFlag(0xFFFFFFFFu), 0u);
}

TEST(cAttackTest, TestCollisionSwitchesTheProjection) {
    // Side view: the eye on -z looks at the plane z = 0; the target stands far behind it and
    // touches the volume at the origin only when projected onto the plane.
    Vx::sCollision collision;
    // Normal -z and distance 0 describe the plane z = 0.
    collision.mPlane = Vx::Vec4(0, 0, -1, 0);
    Vx::sCamera cameras(1280, 720);
    Vx::tCamera camera(0);
    camera.mPosition = Vec3(0, 0, -10);
    cAttackData flat;
    cAttackData hit3d;
    hit3d.AttackF = cAttackData::ATTACK_F_HIT_3D;
    // In space the centres are about 20 apart, far beyond the radii sum of 2. Projected onto the
    // plane, the target lies at most 0.5 from the origin and overlaps the volume there.
    Target behind(Vec3(0.5f, 0, 20));
    behind.mShape.mbProjectToPlane = true;
    Target far(Vec3(50, 0, 0));
    Vx::iCollision::HIT_T hit;

    cAttack attack(cAttack::OWNER_CHARACTER, 1);
    attack.start(&hit3d, 0, 0.0f);
    // Set by hand so that the check after the call proves the flag is cleared even when there is
    // no volume to test.
    collision.mbNoProjection = true;
    EXPECT_FALSE(attack.testCollision(behind.mShape, &hit)) << "no volumes";
    EXPECT_FALSE(collision.mbNoProjection);

    const struct {
        const cAttackData* mBlock;
        bool mTouches;
    } cases[] = {{&flat, true}, {&hit3d, false}};
    for (const auto& c : cases) {
        attack.start(c.mBlock, 0, 0.0f);
        // This volume comes first and misses, so a hit has to be found by going on to the second
        // one. The target at x = 50 lies midway between the two and touches neither.
        attack.addCollisionSphere(Vx::cAttachment(Vec3(100, 0, 0)), 1.0f);
        attack.addCollisionSphere(Vx::cAttachment(Vec3()), 1.0f);
        // Cleared for each case so that a positive depth can only come from the calls that follow.
        hit = {};
        EXPECT_FALSE(attack.testCollision(behind.mShape, &hit)) << "volumes wake with the first update";
        attack.update(1.0f);
        EXPECT_EQ(attack.testCollision(behind.mShape, &hit), c.mTouches)
            << (c.mBlock == &hit3d ? "Hit3D" : "flat");
        if (c.mTouches) {
            EXPECT_GT(hit.mDepth, 0.0f);
        }
        EXPECT_FALSE(attack.testCollision(far.mShape, &hit));
        EXPECT_FALSE(collision.mbNoProjection) << "always cleared after the test";
    }
}

TEST(cAttackTest, SweptCapsuleFollowsItsEnd) {
    Vx::Matrix hand;
    // Row r3 holds the translation. The attachment refers to this matrix, so changing it later
    // moves the bound end without another call to the attack.
    hand.r3 = Vx::Vec4(10, 0, 0, 1);
    cAttackData block;
    cAttack attack(cAttack::OWNER_CHARACTER, 1);
    attack.start(&block, 0, 0.0f);
    attack.addCollisionSweep(Vx::cAttachment(&hand, Vec3()), 1.0f);
    // The cast holds because addCollisionSweep() creates a capsule volume and it is the only one
    // in the list. The reference lasts until a start or the end of the attack deletes the volumes.
    const auto& sweep =
        static_cast<const cAttack::cCollision<Vx::cCollisionCapsule>&>(*attack.getCollisions()[0]);
    EXPECT_TRUE(sweep.isSwept());
    expectNear(sweep.mShape.getStartPosition(), Vec3(10, 0, 0), "starts at the bound end, not the origin");

    hand.r3 = Vx::Vec4(20, 0, 0, 1);
    expectNear(sweep.mShape.getStartPosition(), Vec3(10, 0, 0), "the free end stays until a refresh");
    expectNear(sweep.mShape.getEndPosition(), Vec3(20, 0, 0), "the bound end follows the hand");
    attack.update(1.0f);
    // The capsule spans x = 10 to 20 and the target sits 1.5 off that line, within the radii sum
    // of 2. The update before this wakes the volume but leaves the free end at 10; had it moved to
    // 20, the target would be about 5.2 away and missed.
    Target between(Vec3(15, 1.5f, 0));
    Vx::iCollision::HIT_T hit;
    EXPECT_TRUE(attack.testCollision(between.mShape, &hit)) << "the path between the refreshes is covered";

    // Both ends now meet at x = 20 and the capsule shrinks to a sphere. A caller that wants the
    // travelled path covered must therefore test before it refreshes.
    attack.refreshCollisions();
    expectNear(sweep.mShape.getStartPosition(), Vec3(20, 0, 0), "a refresh moves the free end");
    expectNear(sweep.mPosition, Vec3(20, 0, 0), "and caches the position");
    hit = {};
    EXPECT_FALSE(attack.testCollision(between.mShape, &hit));
}

// Sets up a camera at z = -10 looking at the origin, so the view runs along +z and a turn about it
// stays in the xy plane. The camera manager is declared first, hence built before the camera and
// destroyed after it.
class HitDirection : public ::testing::Test {
protected:
    HitDirection() : mCameras(1280, 720), mCamera(0) {
        mCamera.mPosition = Vec3(0, 0, -10);
        mCamera.mTarget = Vec3(0, 0, 0);
    }
    Vx::sCamera mCameras;
    Vx::tCamera mCamera;
};

TEST_F(HitDirection, PlainAndDegenerate) {
    cAttackData block;
    block.mDirectionOffset = Vec3(0, 0, 2);
    cAttack attack(cAttack::OWNER_CHARACTER, 1);
    Vx::Matrix attacker;
    attacker.r3 = Vx::Vec4(5, 0, 0, 1);
    // From (5,0,0) to (8,4,0) is (3,4,0), of length 5, which gives (0.6,0.8,0).
    expectNear(attack.getHitDirection(attacker, Vec3(8, 4, 0)), Vec3(0.6f, 0.8f, 0), "no block: no offset");
    attack.start(&block, 0, 0.0f);
    expectNear(attack.getHitDirection(attacker, Vec3(5, 3, 2)), Vec3(0, 1, 0),
               "measured from the offset point");
    // The offset puts the starting point at (5,0,2), exactly on the target. A zero difference
    // cannot be normalized, so the result falls back to straight up.
    expectNear(attack.getHitDirection(attacker, Vec3(5, 0, 2)), Vec3(0, 1, 0), "coinciding points give up");
    expectNear(attack.getHitDirection(attacker, Vec3(5, 0, 6)), Vec3(0, 0, 1), "");
}

TEST_F(HitDirection, RandomTurnAboutTheViewAxis) {
    cAttackData block;
    block.mDirectionRandom = 30;
    cAttack attack(cAttack::OWNER_CHARACTER, 1);
    attack.start(&block, 0, 0.0f);
    Vx::Matrix attacker;
    const Vec3 targets[] = {Vec3(3, 0, 0), Vec3(-1, 1, 0), Vec3(0, -2, 0)};
    for (uint32_t seed = 1; seed < 6; ++seed) {
        for (const Vec3& target : targets) {
            float expected;
            {
                // Draws the expected angle from a pool with the same seed, then drops that pool at
                // the end of the scope before the real one is built. The first draw in
                // getHitDirection() then gives the same number. The range is in degrees, hence the
                // factor to radians.
                Vx::cRandomPool reference(1, seed);
                expected = reference.randomFloat(-30.0f, 30.0f) * 0.017453292f;
            }
            Vx::cRandomPool pool(1, seed);
            const Vec3 plain = Vx::Vec3::normalize(target);
            const Vec3 d = attack.getHitDirection(attacker, target);
            // The view runs along +z: the plain direction turned by the angle in the xy plane.
            const float c = std::cos(expected);
            const float s = std::sin(expected);
            const Vec3 turned(plain.x * c - plain.y * s, plain.x * s + plain.y * c, 0.0f);
            const Vec3 turnedBack(plain.x * c + plain.y * s, -plain.x * s + plain.y * c, 0.0f);
            EXPECT_NEAR(Vx::Vec3::length(d), 1.0f, kEps);
            EXPECT_NEAR(d.z, 0.0f, kEps);
            // Either sense of rotation passes. For the target on +x the result may be (c, s, 0) or
            // (c, -s, 0); the size of the angle is what is pinned down.
            const bool matches =
                Vx::Vec3::length(d - turned) < 1e-3f || Vx::Vec3::length(d - turnedBack) < 1e-3f;
            EXPECT_TRUE(matches) << seed << ": " << d.x << "," << d.y << " angle " << expected;
        }
    }
}

TEST_F(HitDirection, AlongTheViewNeverVanishes) {
    // A direction parallel to the view has no part across it from which to measure a turn, so a
    // careless normalization would give NaN. One pool serves all the calls, so the angles vary
    // over the 20 rounds.
    cAttackData block;
    block.mDirectionRandom = 45;
    cAttack attack(cAttack::OWNER_CHARACTER, 1);
    attack.start(&block, 0, 0.0f);
    Vx::Matrix attacker;
    Vx::cRandomPool pool(1, 7);
    const struct {
        Vec3 mTarget;
        const char* mWhat;
    } cases[] = {
        {Vec3(0, 0, 4), "away from the camera: opposite to the reference"},
        {Vec3(0, 0, -4), "towards the camera: the right vector is the reference"},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 20; ++i) {
            const Vec3 d = attack.getHitDirection(attacker, c.mTarget);
            EXPECT_FALSE(std::isnan(d.x) || std::isnan(d.y) || std::isnan(d.z)) << c.mWhat;
            EXPECT_NEAR(Vx::Vec3::length(d), 1.0f, kEps) << c.mWhat;
        }
    }
    expectNear(attack.getHitDirection(attacker, Vec3(0, 0, 4)), Vec3(0, 0, 1),
               "turning the view axis about itself");
}

TEST_F(HitDirection, TowardsATwistedCameraTurnsOntoItsOwnRightVector) {
    cAttackData block;
    // At most one degree of turn keeps the result close to the reference: sin 1° is about 0.0175,
    // inside the 0.02 allowed on x, and cos 1° is about 0.99985, inside the 0.001 allowed on y. A
    // result built on the world's +x would lie near that axis and fail.
    block.mDirectionRandom = 1;
    cAttack attack(cAttack::OWNER_CHARACTER, 1);
    attack.start(&block, 0, 0.0f);
    // Looking along +z, twisted a quarter turn: its right vector is +y, not the world's +x.
    mCamera.mTwist = 90.0f;
    expectNear(mCamera.getRight(), Vec3(0, 1, 0), "the camera's right");
    Vx::cRandomPool pool(1, 3);
    Vx::Matrix attacker;
    const Vec3 d = attack.getHitDirection(attacker, Vec3(0, 0, -4));
    EXPECT_NEAR(d.x, 0.0f, 0.02f);
    EXPECT_NEAR(d.y, -1.0f, 0.001f);
    EXPECT_NEAR(d.z, 0.0f, 0.02f);
}

TEST(cAttackTest, AttackLevels) {
    struct TestCharacter : tCharacter {};
    // Declared before the manager, whose teams are given raw pointers, so the characters are
    // destroyed after it.
    std::vector<std::unique_ptr<tCharacter>> characters;
    sCharacter manager;
    auto player = std::make_unique<yoha::test::BarePlayer<tPlayer>>();
    player->mId = 5;
    // Taken before the move below, which leaves player empty.
    tPlayer* heroine = player.get();
    manager.getTeam(0).add(heroine);
    characters.push_back(std::move(player));
    auto enemy = std::make_unique<TestCharacter>();
    enemy->mId = 6;
    manager.getTeam(2).add(enemy.get());
    characters.push_back(std::move(enemy));
    // The enemy sits in team 2, so the search by id has to look beyond the first team.
    EXPECT_EQ(manager.findCharacter(6), characters[1].get());
    EXPECT_EQ(manager.findCharacter(7), nullptr);

    const struct {
        uint8_t mOwnerKind;
        uint32_t mOwnerId;
        uint8_t mLevel;
        uint32_t mAttributeF;
        uint8_t mAccessoryState;
        bool mBlock;
        uint8_t mExpected;
    } cases[] = {
        {cAttack::OWNER_CHARACTER, 5, 2, 0, 0, false, 0},
        {cAttack::OWNER_CHARACTER, 5, 2, cAttackData::ATTRIBUTE_F_CRASH, 1, true, 12},
        {cAttack::OWNER_CHARACTER, 6, 1, 0, 1, true, 2},
        {cAttack::OWNER_CHARACTER, 5, 1, 0, 0, true, 2},
        {cAttack::OWNER_CHARACTER, 5, 1, 0, 1, true, 5},
        {cAttack::OWNER_CHARACTER, 5, 1, 0, 2, true, 2},
        {cAttack::OWNER_SHOT, 5, 0, 0, 1, true, 1},
        {cAttack::OWNER_CHARACTER, 99, 0, 0, 1, true, 1},
    };
    // The accessory state: 0 the first list's first accessory shown, 1 the second list's, 2
    // neither.
    cChrAccessory oneHanded(heroine, tPlayer::kAccessoryWeaponL);
    cChrAccessory twoHanded(heroine, tPlayer::kAccessoryWeapon2H);
    heroine->mWeaponsA.push_back(&oneHanded);
    heroine->mWeaponsB.push_back(&twoHanded);
    for (const auto& c : cases) {
        cAttackData block;
        block.mLevel = c.mLevel;
        block.AttributeF = c.mAttributeF;
        oneHanded.mbVisible = c.mAccessoryState == 0;
        twoHanded.mbVisible = c.mAccessoryState == 1;
        // Confirms that the two visibility flags gave the intended state; otherwise the level
        // below would be checked against the wrong case.
        ASSERT_EQ(heroine->getAccessoryState(), c.mAccessoryState);
        cAttack attack(c.mOwnerKind, c.mOwnerId);
        attack.start(c.mBlock ? &block : nullptr, 0, 0.0f);
        EXPECT_EQ(attack.getAttackLevel(), c.mExpected)
            << int(c.mOwnerKind) << " " << c.mOwnerId << " level " << int(c.mLevel);
    }
    // The lists hold pointers to the two local accessories, which are destroyed before the player,
    // so they are emptied first.
    heroine->mWeaponsA.clear();
    heroine->mWeaponsB.clear();
}

TEST(cAttackTest, SerialsCountAcrossAttacks) {
    cAttackData block;
    cAttack first(cAttack::OWNER_CHARACTER, 1);
    cAttack second(cAttack::OWNER_SHOT, 2);
    first.start(&block, 0, 0.0f);
    // Only differences from this value are checked, because attacks started elsewhere in the same
    // process draw from the same counter. Each start takes a new number, even on a restart with
    // the same block, and 0 is kept for idle attacks.
    const uint32_t base = first.getSerial();
    EXPECT_GE(base, 1u);
    second.start(&block, 0, 0.0f);
    first.start(&block, 0, 0.0f);
    EXPECT_EQ(second.getSerial(), base + 1);
    EXPECT_EQ(first.getSerial(), base + 2);
    first.start(nullptr, 0, 0.0f);
    EXPECT_EQ(first.getSerial(), 0u) << "an idle attack has no serial";
    first.reset();
    EXPECT_EQ(first.getSerial(), 0u);
}

}  // namespace
