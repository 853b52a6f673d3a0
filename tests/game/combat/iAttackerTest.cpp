/*
 * Checks how a shot reacts when a character, an event component or another shot strikes it, and
 * what the attacker wrappers report about knock direction and power. Most tests put a shot and an
 * attacker together through the hit fixture, call one method and read the result back from the
 * shot, the attack, the effect count and the action object's hit stop time. The tables run their
 * rows against one shared fixture and one sAction, so a row sets up what it depends on and
 * compares effect counts as differences. The last part checks which aim targets survive
 * validation.
 */
#include "combat/iAttacker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "combat/cAttack.h"
#include "combat/cAttackTarget.h"
#include "combat/iShot.h"
#include "device/Model.h"
#include "event/cEvComAttack.h"
#include "event/cEventObject.h"
#include "flow/sAction.h"
#include "game/combat/HitTestSupport.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"
#include "support/ModelFixtures.h"
#include "system/sTimer.h"

namespace {

using Vx::Vec2;
using Vx::Vec3;
using yoha::test::HitCharacter;
using yoha::test::RecordingScript;

// An attack of its own block with one sphere at the point, active.
struct TestAttack {
    // The attack works from mBlock itself: the tests change mBlock after construction and expect
    // the change to count. The block must therefore live as long as the attack, which keeping both
    // in one struct ensures.
    TestAttack(uint8_t ownerKind, uint32_t ownerId, const Vec3& at, float radius = 20.0f)
        : mAttack(ownerKind, ownerId) {
        // The event component's attack below is prepared in the same order: start with a block,
        // add the sphere, then update with zero time.
        mAttack.start(&mBlock, 0, 0.0f);
        mAttack.addCollisionSphere(Vx::cAttachment(at), radius);
        mAttack.update(0.0f);
    }
    cAttackData mBlock;
    cAttack mAttack;
};

class AttackerTest : public yoha::test::HitFixture {};

// Each row builds a new shot and a new attack, lets the attacker strike once, and compares what
// the strike left in the shot, the attack, the effects and the hit stop.
TEST_F(AttackerTest, TakeAttackAsATable) {
    enum Attacker { CHARACTER_0, CHARACTER_2, EVENT_BG, EVENT_NONE };
    struct Case {
        const char* mWhat;
        Attacker mAttacker;
        size_t mShotTeam;  // the shot owner's team
        uint32_t mAttributeF;
        const char* mShotFlags;
        // A higher clash level breaks the shot outright, as 2 against 1 does. With 1 against 1
        // nothing is hit, unless the shot has the ReceiveDamage flag and can be worn down.
        uint8_t mAttackClash;
        uint8_t mShotClash;
        uint8_t mHpMax;
        uint8_t mLevel;  // the attack's mLevel; its level against shots is one more
        bool mHit;
        uint8_t mFinish;
        uint32_t mState;
        // Clash strength left after the strike. It starts at mHpMax and loses the attack's level
        // against shots: with mLevel 1 that is 2, so 5 drops to 3 and the shot lives, while 2
        // drops to 0 and the shot finishes.
        uint8_t mStrength;
        // 0 stands for a character and 1 for a stage object. A strike that breaks nothing leaves
        // kNone, and so does a break by an event component without an owner.
        uint8_t mDestroyer;
        size_t mEffects;  // groups spawned (the attack's hit or the shot's break)
    };
    // Comrade turns the choice of side round, so the attack hits its own team's shots and passes
    // the other team's. Adding player team makes it count from team 0, whoever attacks: the team 2
    // character then misses the team 2 shot.
    const uint32_t kComrade = cAttackData::ATTRIBUTE_F_COMRADE;
    const uint32_t kPlayerTeam = cAttackData::ATTRIBUTE_F_PLAYER_TEAM;
    const uint32_t kAllTeam = cAttackData::ATTRIBUTE_F_ALL_TEAM;
    const uint8_t kNone = iShot::DESTROYER_NONE;
    const Case cases[] = {
        {"own team", CHARACTER_2, 2, 0, "", 2, 1, 0, 0, false, 0, 0, 0, kNone, 0},
        {"other team", CHARACTER_0, 2, 0, "", 2, 1, 0, 0, true, 1, 0x10, 0, 0, 1},
        {"comrade, own team", CHARACTER_2, 2, kComrade, "", 2, 1, 0, 0, true, 1, 0x10, 0, 0, 1},
        {"comrade, other team", CHARACTER_0, 2, kComrade, "", 2, 1, 0, 0, false, 0, 0, 0, kNone, 0},
        {"all teams", CHARACTER_2, 2, kAllTeam, "", 2, 1, 0, 0, true, 1, 0x10, 0, 0, 1},
        {"a shot hit by all teams", CHARACTER_2, 2, 0, "DamageAllTeam", 2, 1, 0, 0, true, 1, 0x10, 0, 0, 1},
        {"player team, enemy shot", CHARACTER_2, 2, kComrade | kPlayerTeam, "", 2, 1, 0, 0, false, 0, 0, 0,
         kNone, 0},
        {"player team, own shot", CHARACTER_0, 0, kComrade | kPlayerTeam, "", 2, 1, 0, 0, true, 1, 0x10, 0, 0,
         1},
        {"level 1 on level 1", CHARACTER_0, 2, 0, "", 1, 1, 5, 0, false, 0, 0, 5, kNone, 0},
        {"worn down", CHARACTER_0, 2, 0, "ReceiveDamage", 1, 1, 5, 1, true, 0, 0, 3, kNone, 1},
        {"worn out", CHARACTER_0, 2, 0, "ReceiveDamage", 1, 1, 2, 1, true, 1, 0x10, 0, 0, 1},
        {"no strength left", CHARACTER_0, 2, 0, "ReceiveDamage", 1, 1, 0, 1, true, 0, 0, 0, kNone, 0},
        {"a stage object's attack", EVENT_BG, 2, kAllTeam, "", 2, 1, 0, 0, true, 1, 0x10, 0, 1, 1},
        {"nobody's attack", EVENT_NONE, 2, kAllTeam, "", 2, 1, 0, 0, true, 1, 0x10, 0, kNone, 1},
    };
    HitCharacter& player = character(0, Vec3(-500, 0, 0));
    HitCharacter& enemy = character(2, Vec3(500, 0, 0));
    iBgObject& rock = object(Vec3(0, 300, 0));
    // The index has to come back as the destroyer's mSubId when the stage object breaks the shot.
    rock.mIndex = 7;
    // Never handed to takeAttack, yet the strike's hit stop request arrives in its mTime, so it
    // has to exist before the first strike.
    sAction game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cResourceShotElem& e = element({{"Flag", c.mShotFlags}, {"mHpMax", std::to_string(c.mHpMax)}});
        e.getAttack().mSousaiLevel = c.mShotClash;
        // Both the shot's break effect and the attack's hit effect, set further down, are filled
        // in, yet the rows expect one new group at most.
        e.getAttack().mFx[3].mEffect = kEffect;
        iShot& target = shot(e, Vec3(), {1, 0, 0}, c.mShotTeam == 0 ? &player : &enemy);

        // In the event rows this is the player as well, but there it only feeds byCharacter, which
        // those rows do not use. The cast gives both branches a common base type.
        tCharacter& attacking = c.mAttacker == CHARACTER_2 ? static_cast<tCharacter&>(enemy) : player;
        TestAttack attack(cAttack::OWNER_CHARACTER, attacking.mId, Vec3(5, 0, 0));
        attack.mBlock.AttributeF = c.mAttributeF;
        attack.mBlock.mSousaiLevel = c.mAttackClash;
        attack.mBlock.mLevel = c.mLevel;
        attack.mBlock.mFx[0].mEffect = kEffect;
        // Declared before the component, which is given its address. For the row without an owner,
        // mOwnerKind and mOwner keep their initial values.
        cEventObject event;
        cEvComAttack component(&event);
        component.mAttack.start(&attack.mBlock, 0, 0.0f);
        component.mAttack.addCollisionSphere(Vx::cAttachment(Vec3(5, 0, 0)), 20.0f);
        component.mAttack.update(0.0f);
        if (c.mAttacker == EVENT_BG) {
            event.mOwnerKind = cEventObject::OWNER_BG;
            event.mOwner = &rock;
        }
        cAttackerCharacter byCharacter(attacking, attack.mAttack);
        cAttackerEvCom byEvent(component);
        const bool isEvent = c.mAttacker == EVENT_BG || c.mAttacker == EVENT_NONE;
        iAttacker& attacker = isEvent ? static_cast<iAttacker&>(byEvent) : byCharacter;

        // The time object is shared by all rows, so an earlier break would still show here. The
        // scale starts at 1 so that the 0 expected after a character's break must come from this
        // strike.
        game.mTime.mHitStopFrames = 0.0f;
        game.mTime.mHitStopRequestScale = 1.0f;
        const size_t groups = mEffects->getGroupCount();
        // A value other than 0, so that the check for a broken shot proves that the break cleared
        // the timer.
        target.mFinishTimer = 5.0f;
        EXPECT_EQ(target.takeAttack(attacker), c.mHit);
        EXPECT_EQ(target.mFinish, c.mFinish);
        EXPECT_EQ(target.mStateWord & 0x10u, c.mState);
        EXPECT_EQ(target.mClashStrength, c.mStrength);
        EXPECT_EQ(target.mDestroyer.mKind, c.mDestroyer);
        EXPECT_EQ(mEffects->getGroupCount() - groups, c.mEffects);
        // A successful strike registers the shot with the attack, which then can't hit it again; a
        // strike that fails must leave the attack able to hit it.
        EXPECT_EQ(attacker.getAttack().canHit(&target), !c.mHit) << "a contact is registered";
        if (c.mFinish == 1) {
            EXPECT_EQ(target.mFinishTimer, 0.0f);
        }
        if (c.mDestroyer == 0) {
            EXPECT_EQ(target.mDestroyer.mId, attacking.mId);
            EXPECT_EQ(game.mTime.mHitStopFrames, 4.0f) << "3 frames asked";
            EXPECT_EQ(game.mTime.mHitStopRequestScale, 0.0f);
            // Stops the whole test when the list is empty, because back() on an empty vector is
            // undefined.
            ASSERT_FALSE(game.mTime.mHitStopObjects.empty());
            EXPECT_EQ(game.mTime.mHitStopObjects.back().mpData, &attacking);
        } else {
            // Covers more than misses: a shot that is only worn down, or is broken by a stage
            // object or by nobody, asks for no hit stop either.
            EXPECT_EQ(game.mTime.mHitStopFrames, 0.0f);
        }
        if (c.mDestroyer == 1) {
            // A stage object is identified by two values, the id of its stage and its own index
            // there.
            EXPECT_EQ(target.mDestroyer.mId, mStage->getId());
            EXPECT_EQ(target.mDestroyer.mSubId, 7);
        }
    }
}

// A character that breaks a shot takes part in the hit stop the clash asks for, so its
// model shakes; the shot's owner does not.
TEST_F(AttackerTest, TheCharacterThatBreaksAShotShakesInItsHitStop) {
    const uint8_t white[4] = {255, 255, 255, 255};
    const std::vector<uint8_t> bytes = yoha::tools::writeModel(
        yoha::test::meshModel({yoha::test::rectangle("Body", -1, 1, 1, -1, white, true)}));
    // Each call makes a separate model from the same bytes, so the two characters share no model
    // state.
    const auto model = [&bytes] {
        return std::make_shared<Vx::cModel>(std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size()),
                                            nullptr);
    };
    HitCharacter& player = character(0, Vec3(-500, 0, 0));
    HitCharacter& enemy = character(2, Vec3(500, 0, 0));
    player.mModel = model();
    // The shot's owner gets a model too, so its zero offset at the end can't be put down to having
    // nothing to shake.
    enemy.mModel = model();
    Vx::sTimer timer(Vx::sTimer::stoppedClock());
    // The frame count picks the row of the shake table, hence row 7 in the checks below.
    timer.mFrameCount = 7;
    sAction game;

    cResourceShotElem& e = element({});
    e.getAttack().mSousaiLevel = 1;
    iShot& target = shot(e, Vec3(), {1, 0, 0}, &enemy);
    TestAttack attack(cAttack::OWNER_CHARACTER, player.mId, Vec3(5, 0, 0));
    // Level 2 against the shot's 1 breaks it with one strike, which is what makes the player its
    // destroyer.
    attack.mBlock.mSousaiLevel = 2;
    cAttackerCharacter byCharacter(player, attack.mAttack);
    ASSERT_TRUE(target.takeAttack(byCharacter));
    ASSERT_EQ(target.mDestroyer.mKind, iShot::DESTROYER_CHARACTER);

    // The request takes effect on the frame after it was made.
    game.mTime.update(1.0f);
    game.mTime.update(1.0f);
    ASSERT_EQ(game.mTime.mHitStopScale, 0.0f);
    player.updateDrawOffset();
    enemy.updateDrawOffset();
    EXPECT_EQ(player.mDrawOffset.x, tCharacter::kShakeTable[7][0]);
    EXPECT_EQ(player.mDrawOffset.y, tCharacter::kShakeTable[7][1]);
    EXPECT_EQ(enemy.mDrawOffset.x, 0.0f);
    EXPECT_EQ(enemy.mDrawOffset.y, 0.0f);
}

// One shot strikes another, and both sides are checked: the struck shot survives and informs its
// script, while the striking shot uses itself up.
TEST_F(AttackerTest, TakeAttackTellsTheScriptAndEndsAVanishingShot) {
    HitCharacter& enemy = character(2, Vec3(500, 0, 0));
    // Equal clash levels with ReceiveDamage only wear the shot down, and 9 points of strength
    // outlast this one hit, so it is still live afterwards.
    cResourceShotElem& e = element({{"Flag", "ReceiveDamage"}, {"mHpMax", "9"}});
    e.getAttack().mSousaiLevel = 1;
    iShot& target = shot(e, Vec3(), {1, 0, 0}, &enemy);
    auto script = std::make_unique<RecordingScript>();
    // Taken before the move, because the unique_ptr is empty afterwards. The script object itself
    // stays where it is, now owned by the shot.
    RecordingScript& probe = *script;
    target.setScript(std::move(script));

    // A shot of the other side (no owner, no team) that vanishes at its first hit.
    cResourceShotElem& bullet = element({});
    bullet.getAttack().mSousaiLevel = 1;
    bullet.getAttack().mVanishCombo = 1;
    // Only the striking shot is given an effect here, so the one new group counted at the end is
    // its own.
    bullet.getAttack().mFx[3].mEffect = kEffect;
    iShot& attacking = shot(bullet, Vec3(-3, 0, 0), {-1, 0, 0});
    cAttackerShot attacker(attacking);
    const size_t groups = mEffects->getGroupCount();
    ASSERT_TRUE(target.takeAttack(attacker));
    ASSERT_EQ(probe.mMessages.size(), 1u);
    const SHOT_HIT_MESSAGE_T& message = probe.mMessages[0];
    EXPECT_EQ(message.mKind, 2);
    EXPECT_EQ(message.mSubKind, SHOT_HIT_MESSAGE_T::SUB_ATTACKED);
    EXPECT_EQ(message.mpAttack, &attacking.mAttack);
    EXPECT_EQ(message.mDirection.x, -1.0f) << "the attacker's way, snapped";
    EXPECT_EQ(message.mDirection.y, 0.0f);
    EXPECT_EQ(target.mFinish, iShot::FINISH_LIVE);
    EXPECT_EQ(attacking.mFinish, iShot::FINISH_FINISHING);
    EXPECT_EQ(attacking.mStateWord & iShot::STATE_END_ATTACK, iShot::STATE_END_ATTACK);
    EXPECT_EQ(mEffects->getGroupCount() - groups, 1u) << "the vanishing shot's break effect";
}

// Two blocks take part: the one passed to getKnockDirection chooses the rule, while the reverse
// flag is read from the attack's own block. In side view the result is snapped to +x or -x.
TEST_F(AttackerTest, KnockDirectionsAsATable) {
    struct Case {
        const char* mWhat;
        bool m3D;
        float mYaw;
        Vec3 mVelocity;
        uint32_t mAttackF;  // of the block passed in
        bool mReverse;      // DirReverse in the attack's own block
        Vec3 mTarget;
        Vec2 mReference;
        Vec2 mExpected;
    };
    const uint32_t kPosition = cAttackData::ATTACK_F_DIR_POSITION;
    const uint32_t kVelocity = cAttackData::ATTACK_F_DIR_VELOCITY;
    const uint32_t kFront = cAttackData::ATTACK_F_DIR_FRONT;
    // With no rule flag the facing decides: yaw 90 gives -x, yaw -90 gives +x and yaw 0 gives (0,
    // -1) in 3D, which side view snaps to -x. The front rule goes against the reference: (-0.2,
    // 0.9) turns into (0.2, -0.9) and snaps to (1, 0). The velocity rule takes the character's x
    // and y, and falls back to the reversed reference when it isn't moving.
    const Case cases[] = {
        {"side view, facing -x", false, 90, {}, 0, false, {50, 0, 0}, {1, 0}, {-1, 0}},
        {"side view, facing +x", false, -90, {}, 0, false, {50, 0, 0}, {1, 0}, {1, 0}},
        {"side view, reversed", false, -90, {}, 0, true, {50, 0, 0}, {1, 0}, {-1, 0}},
        {"facing straight away snaps to -x", false, 0, {}, 0, false, {50, 0, 0}, {1, 0}, {-1, 0}},
        {"position, target on the left", false, -90, {}, kPosition, false, {-50, 0, 0}, {1, 0}, {-1, 0}},
        {"position, level with the attacker",
         false,
         90,
         {},
         kPosition,
         false,
         {0.001f, 9, 0},
         {1, 0},
         {1, 0}},
        {"velocity", true, 0, {0.6f, 0.8f, 0}, kVelocity, false, {}, {1, 0}, {0.6f, 0.8f}},
        {"no velocity: against the reference",
         true,
         0,
         {},
         kVelocity,
         false,
         {},
         {0.6f, 0.8f},
         {-0.6f, -0.8f}},
        {"front", true, 0, {5, 5, 0}, kFront, false, {}, {0, 1}, {0, -1}},
        {"front, reversed", true, 0, {}, kFront, true, {}, {0, 1}, {0, 1}},
        {"front snapped in side view", false, 0, {}, kFront, false, {}, {-0.2f, 0.9f}, {1, 0}},
        {"3D keeps the facing", true, 0, {}, 0, false, {}, {1, 0}, {0, -1}},
    };
    sAction game;
    HitCharacter& attacking = character(0, Vec3());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The last row is a 3D one, so the mode is still 1 for the shot checks after the loop. A
        // side view row at the end would have their directions snapped to the x axis.
        game.mMoveMode = c.m3D ? 1 : 0;
        attacking.mAngle.y = c.mYaw;
        attacking.mPosDelta = c.mVelocity;
        TestAttack attack(cAttack::OWNER_CHARACTER, attacking.mId, Vec3());
        if (c.mReverse) attack.mBlock.AttackF = cAttackData::ATTACK_F_DIR_REVERSE;
        cAttackData block;
        block.AttackF = c.mAttackF;
        cAttackerCharacter attacker(attacking, attack.mAttack);
        const Vec2 d = attacker.getKnockDirection(c.mTarget, c.mReference, &block);
        EXPECT_NEAR(d.x, c.mExpected.x, 1e-5f);
        EXPECT_NEAR(d.y, c.mExpected.y, 1e-5f);
        if (!c.m3D) {
            // The comparisons above allow a small error, while a snapped direction has to be
            // exact.
            EXPECT_TRUE(d == Vec2(1, 0) || d == Vec2(-1, 0)) << "exactly on the x axis";
        }
    }

    // A standing shot faces +x; a moving one its way in (x, z).
    cResourceShotElem& e = element({}, {{"mSpeed", "0"}});
    iShot& standing = shot(e, Vec3());
    cAttackerShot still(standing);
    // The target lies on the -x side, so +x shows that the target's position has no say here.
    EXPECT_TRUE(still.getDirectionTo(Vec3(-9, 0, 0)) == Vec2(1, 0));
    // The height is dropped before normalizing: (0, -4) becomes (0, -1). Had the 3 been counted in
    // the length, the result would be -0.8.
    standing.mVelocity = Vec3(0, 3, -4);
    const Vec2 moving = still.getDirectionTo(Vec3());
    EXPECT_NEAR(moving.x, 0.0f, 1e-6f);
    EXPECT_NEAR(moving.y, -1.0f, 1e-6f);
    game.mMoveMode = 0;
}

// calcPower returns the base power and changes the rate passed by reference, so both are checked.
// The second half runs cAttackTarget::validate on target points and shots.
TEST_F(AttackerTest, CalcPowerAndTargetsThatHold) {
    struct PowerCharacter : HitCharacter {
        bool isPlayer() const override { return true; }
    };
    HitCharacter& enemy = character(2, Vec3(100, 0, 0));
    enemy.mStatus->mAttack = 30;
    enemy.mStatus->mAttackScale = 2.0f;
    auto heroine = std::make_unique<PowerCharacter>();
    heroine->mId = 99;
    heroine->mStatus->mAttack = 70;
    // The team gets a plain pointer, so the heroine has to be added before the move empties the
    // unique_ptr. mOwnedCharacters then keeps her alive beyond this scope.
    mCharacters->getTeam(0).add(heroine.get());
    mOwnedCharacters.push_back(std::move(heroine));
    mStages->setEnemyLevel(mDatabase->mNameHash, cBgEnemyLevel(3, 3, 0));
    iBgObject& rock = object(Vec3());

    // A character's attack: its own power for the block's attribute; PlayerPower the player's.
    TestAttack attack(cAttack::OWNER_CHARACTER, enemy.mId, Vec3());
    cAttackerCharacter byEnemy(enemy, attack.mAttack);
    cAttackData block;
    block.Attribute = 2;
    float rate = 1.5f;
    EXPECT_EQ(byEnemy.calcPower(block, rate), 30.0f);
    // The attack scale goes into the rate and not into the returned power: 1.5 x 2 = 3, while the
    // power stays 30.
    EXPECT_EQ(rate, 3.0f);
    block.AttributeF = cAttackData::ATTRIBUTE_F_PLAYER_POWER;
    // The enemy still attacks, but the power is now the heroine's 70 and not its own 30.
    EXPECT_EQ(byEnemy.calcPower(block, rate), 70.0f);
    block.AttributeF = 0;

    // "Auto" takes the character's own attribute, and Strike when it has none.
    block.Attribute = cAttackData::ATTRIBUTE_AUTO;
    enemy.mAttackAttribute = 3;
    // A fresh log makes sure that the search sees only what the next call wrote. The returned
    // power doesn't matter in these two calls.
    restartLogger();
    byEnemy.calcPower(block, rate);
    EXPECT_EQ(log().find("Can't get auto"), std::string::npos) << log();
    enemy.mAttackAttribute = tCharacter::kNoAttribute;
    byEnemy.calcPower(block, rate);
    EXPECT_NE(log().find("cAttackData::getAttribute: Can't get auto"), std::string::npos) << log();

    // Stage objects: enemy level 3 x 0.1 x 20 x 1.5.
    cEventObject event;
    cEvComAttack component(&event);
    cAttackerEvCom byEvent(component);
    EXPECT_EQ(byEvent.calcPower(block, rate), 0.0f) << "bound to nothing";
    event.mOwnerKind = cEventObject::OWNER_BG;
    event.mOwner = &rock;
    EXPECT_NEAR(byEvent.calcPower(block, rate), 9.0f, 1e-5f);
    // The same component bound to a character takes that character's power and team, in place of
    // the stage's enemy level.
    event.mOwnerKind = cEventObject::OWNER_CHARACTER;
    event.mOwner = &enemy;
    block.Attribute = 1;
    EXPECT_EQ(byEvent.calcPower(block, rate), 30.0f);
    EXPECT_EQ(byEvent.getTeam(), enemy.mTeam);

    // A shot: the base rule, and its own power when that gives about 0.
    cResourceShotElem& e = element({});
    iShot& fromRock = shot(e, Vec3());
    fromRock.setOwnerBg(rock);
    cAttackerShot byRock(fromRock);
    EXPECT_EQ(byRock.getStageOwner(), &rock);
    EXPECT_NEAR(byRock.calcPower(block, rate), 9.0f, 1e-5f);
    iShot& orphan = shot(e, Vec3());
    orphan.mOwnPower = 12.0f;
    orphan.mPowerRate = 0.25f;
    cAttackerShot byOrphan(orphan);
    // Earlier calls have changed the rate, so it is set to 1 before the shot's own 0.25 is
    // expected in it.
    rate = 1.0f;
    EXPECT_EQ(byOrphan.calcPower(block, rate), 12.0f);
    EXPECT_EQ(rate, 0.25f);

    // Aims: a target point holds while its character is new or live and targetable and the
    // point is in use, live and not hidden; a shot while it lives or has finish time left.
    struct PointCase {
        const char* mWhat;
        uint32_t mFlags;
        bool mTargetable;
        bool mDead;
        bool mKeep;
    };
    const uint32_t kUsed = CHR_TARGET_POINT_T::FLAG_IN_USE | CHR_TARGET_POINT_T::FLAG_LIVE;
    // Each row after the first changes one condition of the held case, so a failure points at that
    // condition.
    const PointCase points[] = {
        {"held", kUsed, true, false, true},
        {"hidden", kUsed | CHR_TARGET_POINT_T::FLAG_HIDDEN, true, false, false},
        {"not live", CHR_TARGET_POINT_T::FLAG_IN_USE, true, false, false},
        {"not targetable", kUsed, false, false, false},
        {"character dying", kUsed, true, true, false},
    };
    for (const PointCase& c : points) {
        HitCharacter& aimed = character(1, Vec3());
        aimed.mTargetPoints[0].mFlags = c.mFlags;
        aimed.mbTargetable = c.mTargetable;
        if (c.mDead) aimed.kill();
        cAttackTarget target;
        target.mKind = cAttackTarget::KIND_CHARACTER;
        target.mpTarget = &aimed.mTargetPoints[0];
        target.validate();
        // A target that no longer holds loses both its kind and its pointer, so neither is left
        // behind without the other.
        EXPECT_EQ(target.mKind, c.mKeep ? cAttackTarget::KIND_CHARACTER : cAttackTarget::KIND_NONE)
            << c.mWhat;
        EXPECT_EQ(target.mpTarget != nullptr, c.mKeep) << c.mWhat;
    }
    iShot& aimedShot = shot(e, Vec3());
    cAttackTarget onShot;
    const auto check = [&](const char* what, bool keep) {
        // Set anew for every check, because a validation that fails clears the target and would
        // decide the next check as well.
        onShot.mKind = cAttackTarget::KIND_SHOT;
        onShot.mpTarget = &aimedShot;
        onShot.validate();
        EXPECT_EQ(onShot.mKind == cAttackTarget::KIND_SHOT, keep) << what;
    };
    check("live", true);
    aimedShot.mFinish = iShot::FINISH_FINISHING;
    aimedShot.mFinishTimer = 0.5f;
    check("finishing with time left", true);
    aimedShot.mFinishTimer = 0.0f;
    check("finishing, no time left", false);
    // Back to live before the kill, so that the last check drops the target for dying and not for
    // the finishing state tested just before.
    aimedShot.mFinish = iShot::FINISH_LIVE;
    aimedShot.kill();
    check("dying", false);
}

}  // namespace
