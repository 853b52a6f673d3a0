/*
 * Checks how a shot's hit pass treats characters, other shots and stage objects. The tests build
 * shots from small element descriptions, place them over their targets and call updateHits, or for
 * single steps hitCharacter and clipBeamToCharacter. Results are read from three places: whether
 * the shot's attack can still hit a target, the counters and life of the struck side, and the
 * finish state of the shots. The later tests attach recording scripts whose handlers change the
 * shot list while the pass is still running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/cAttack.h"
#include "combat/iAttacker.h"
#include "combat/iShot.h"
#include "game/combat/HitTestSupport.h"

namespace {

using Vx::Vec3;
using yoha::test::HitCharacter;
using yoha::test::RecordingScript;

class ShotHitTest : public yoha::test::HitFixture {
protected:
    // The hits the character took, as its damage state counted them.
    static int hits(const tCharacter& c) { return c.mDamage->mHitCount; }
    // A field volume of the character: a sphere, with a record of the flags or none.
    static void addField(tCharacter& c, const Vec3& at, float radius, int recordFlags = -1) {
        // A negative recordFlags means no record, while 0 means a record with no bit set. The two
        // are different cases for clipping, so the default of -1 must not be replaced by 0.
        CHR_FIELD_VOLUME_T field;
        field.mpVolume = std::make_unique<cChrCollisionSphere>(Vx::cAttachment(at), radius);
        field.mbHasRecord = recordFlags >= 0;
        field.mRecordFlags = recordFlags >= 0 ? static_cast<uint32_t>(recordFlags) : 0u;
        c.mFieldVolumes.push_back(std::move(field));
    }
    // The shot's body as a capsule along its first segment.
    static void stretch(iShot& s, const Vec3& start, const Vec3& end, float radius = 4.0f) {
        s.mSegments.front().mStart = start;
        s.mSegments.front().mEnd = end;
        // The segment and the attack's collisions are separate data, so both are set to the same
        // line. The old collisions go first, or the shot would hit with its former shape as well
        // as the capsule. mLength and the shot's matrix are left alone, and callers that check the
        // length set it themselves.
        s.mAttack.deleteCollisions();
        s.mAttack.addCollisionCapsule(Vx::cAttachment(start), Vx::cAttachment(end), radius);
    }
};

// canHit serves as the probe for registration: it stays true for a hit group until a hit on that
// group has been registered, whether or not the hit dealt damage.
TEST_F(ShotHitTest, PowerZeroRegistersOnlyWithPower0Attack) {
    HitCharacter& target = character(2, Vec3());
    addField(target, Vec3(), 10.0f);
    cResourceShotElem& quiet = element({{"Flag", "FinishPierce"}});
    quiet.getAttack().mPower = 0;
    iShot& none = shot(quiet, Vec3(-5, 0, 0));
    none.updateHits();
    EXPECT_TRUE(none.mAttack.canHit(target.mStatus->mGroups[0].get())) << "nothing registered";
    EXPECT_EQ(none.mFinish, iShot::FINISH_LIVE);
    // Takes the first shot out before the second is tested against the same character.
    none.kill();

    cResourceShotElem& touch = element({{"Flag", "Power0Attack,FinishPierce"}}, {{"mSpeed", "5"}});
    touch.getAttack().mPower = 0;
    iShot& s = shot(touch, Vec3(-5, 0, 0));
    // The field volume has radius 10 around the origin, so the line from x = -40 to x = -5 ends 5
    // units inside it. Clipping therefore has to pull the end back below -5.
    stretch(s, Vec3(-40, 0, 0), Vec3(-5, 0, 0));
    // Matches the stretched segment, from -40 to -5, so that the check for a shorter length has a
    // true starting value.
    s.mLength = 35.0f;
    s.updateHits();
    EXPECT_FALSE(s.mAttack.canHit(target.mStatus->mGroups[0].get())) << "the hit is registered";
    EXPECT_EQ(hits(target), 0) << "but deals no damage";
    EXPECT_EQ(target.getMainLife()->mPending, 0.0f);
    EXPECT_EQ(s.mFinish, iShot::FINISH_FINISHING) << "a FinishPierce hit that defeats nobody ends it";
    EXPECT_EQ(s.mStateWord & iShot::STATE_END_ATTACK, iShot::STATE_END_ATTACK);
    EXPECT_LT(s.mSegments.front().mEnd.x, -5.0f) << "and it is clipped";
    EXPECT_LT(s.mLength, 35.0f);
}

// The distance between mPrevPosition and the current position is compared with mAttackSpeed, and
// the limit itself counts: with 5, a move of 4.9 registers nothing and a move of 5.0 does. The
// target has radius 30 around the shot, so only the distance differs between the cases.
TEST_F(ShotHitTest, AttackSpeedGatesThePass) {
    HitCharacter& target = character(2, Vec3(), 30.0f);
    cResourceShotElem& e = element({}, {{"mAttackSpeed", "5"}});
    const struct {
        float mMoved;
        bool mHit;
    } cases[] = {{0.0f, false}, {4.9f, false}, {5.0f, true}, {8.0f, true}};
    for (const auto& c : cases) {
        // A new shot for each case, because a registered hit stays in the shot's attack and would
        // hide the result of the next case.
        iShot& s = shot(e, Vec3());
        s.mPrevPosition = Vec3(-c.mMoved, 0, 0);
        s.updateHits();
        EXPECT_EQ(!s.mAttack.canHit(target.mStatus->mGroups[0].get()), c.mHit) << c.mMoved;
        s.kill();
    }
}

// Parent and stranger have the same owner, element and place, so only mParentId can explain why
// one survives and the other ends. The sibling is spared for its owner instead. The level of 1
// against 0 lets the attacking shot win each clash that is allowed to happen.
TEST_F(ShotHitTest, ShotsOfTheParentAndOfTheSameOwnerAreSkipped) {
    HitCharacter& owner = character(0, Vec3(0, 500, 0));
    HitCharacter& other = character(2, Vec3(0, -500, 0));
    cResourceShotElem& weak = element({});
    weak.getAttack().mSousaiLevel = 0;
    iShot& parent = shot(weak, Vec3(), {1, 0, 0}, &other);
    iShot& sibling = shot(weak, Vec3(), {1, 0, 0}, &owner);
    iShot& stranger = shot(weak, Vec3(), {1, 0, 0}, &other);
    cResourceShotElem& strong = element({});
    strong.getAttack().mSousaiLevel = 1;
    strong.getAttack().AttributeF = cAttackData::ATTRIBUTE_F_ALL_TEAM;
    iShot& s = shot(strong, Vec3(), {1, 0, 0}, &owner);
    s.mParentId = parent.getId();
    s.updateHits();
    EXPECT_EQ(parent.mFinish, iShot::FINISH_LIVE);
    EXPECT_EQ(sibling.mFinish, iShot::FINISH_LIVE);
    EXPECT_EQ(stranger.mFinish, iShot::FINISH_FINISHING);
    EXPECT_EQ(s.mFinish, iShot::FINISH_LIVE) << "not against itself";
}

TEST_F(ShotHitTest, FinishPierceFliesOnPastTheDefeated) {
    HitCharacter& owner = character(0, Vec3(0, 900, 0));
    HitCharacter& first = character(1, Vec3(3, 0, 0));
    HitCharacter& second = character(2, Vec3(6, 0, 0));
    // With 1 hit point left, this character is defeated by the first hit, which lets the shot go
    // on to the second one.
    first.getMainLife()->setHp(1.0f);
    cResourceShotElem& e = element({{"Flag", "FinishPierce"}});
    iShot& s = shot(e, Vec3(), {1, 0, 0}, &owner);
    auto script = std::make_unique<RecordingScript>();
    // The shot takes ownership of the script, so the reference is taken before the move. It is
    // valid only as long as the shot keeps that script.
    RecordingScript& probe = *script;
    s.setScript(std::move(script));
    s.updateHits();
    EXPECT_EQ(hits(first), 1);
    EXPECT_EQ(hits(second), 1);
    EXPECT_LT(second.getMainLife()->mPending, 0.0f) << "the damage waits for the life's step";
    EXPECT_EQ(owner.mHitCount, 2u) << "counted for the owner";
    EXPECT_EQ(second.mAttackInfos[1]->mpLife, second.getMainLife());
    EXPECT_EQ(s.mFinish, iShot::FINISH_FINISHING) << "ended at the one left alive";
    EXPECT_EQ(s.mStateWord & iShot::STATE_END_ATTACK, iShot::STATE_END_ATTACK);
    // Has to stop the test on failure, since the lines below index both messages.
    ASSERT_EQ(probe.mMessages.size(), 2u);
    EXPECT_EQ(probe.mMessages[0].mSubKind, SHOT_HIT_MESSAGE_T::SUB_CHARACTER);
    EXPECT_EQ(probe.mMessages[0].mpCharacter, &first);
    EXPECT_EQ(probe.mMessages[1].mpCharacter, &second);
    EXPECT_EQ(probe.mMessages[1].mpAttack, &s.mAttack);
}

TEST_F(ShotHitTest, CharactersThatShotsPassBy) {
    HitCharacter& immune = character(1, Vec3());
    immune.mAbility->mBase.mFlagsB = tCharacter::ABILITY_B_NO_DAMAGE_SHOT;
    // Its hurt volume reaches the shot, its body does not.
    HitCharacter& far = character(2, Vec3(500, 0, 0), 5.0f);
    far.mHitList.push_back(std::make_unique<cChrCollisionSphere>(Vx::cAttachment(Vec3()), 10.0f));
    HitCharacter& refused = character(2, Vec3());
    refused.setFlag(3, tCharacter::SWITCH_FLAG_DAMAGE);
    cResourceShotElem& e = element({});
    iShot& s = shot(e, Vec3());
    // The return value tells whether the shot may act on the character at all, not whether it
    // touched it. That is why the far character gives true and still ends with no hit in the full
    // pass below.
    EXPECT_FALSE(s.hitCharacter(immune, nullptr));
    EXPECT_TRUE(s.hitCharacter(far, nullptr)) << "allowed, only out of reach";
    EXPECT_FALSE(s.hitCharacter(refused, nullptr));
    s.updateHits();
    EXPECT_EQ(hits(immune) + hits(far) + hits(refused), 0);
}

// Volumes are placed along a beam from x = 0 to x = 100, while the character itself stands 300
// units aside. A volume without a record always counts here, one with a record only if its clip
// bit is set. The one that reaches deepest decides the end, not the one nearest to the start.
TEST_F(ShotHitTest, BeamsEndAtTheDeepestFieldContact) {
    HitCharacter& target = character(2, Vec3(0, 300, 0));
    addField(target, Vec3(20, 0, 0), 20.0f, 0);  // a record without the clip bit: ignored
    addField(target, Vec3(50, 0, 0), 10.0f);     // no record: the deepest that counts
    addField(target, Vec3(30, 0, 11), 6.0f);     // shallower
    addField(target, Vec3(90, 0, 0), 2.0f, 2);   // record with the clip bit, shallow
    const Vec3 start(0, 0, 0);
    const Vec3 end(100, 0, 0);
    Vx::iCollision::HIT_T deepest;
    {
        // The expected contact is measured with a separate attack that uses the same capsule as
        // the beams and tests the field volume at x = 50 alone. The expected end thus follows from
        // the collision code instead of a fixed number.
        cAttack probe(cAttack::OWNER_SHOT, 0);
        cAttackData block;
        probe.start(&block, 0, 0.0f);
        probe.addCollisionCapsule(Vx::cAttachment(start), Vx::cAttachment(end), 4.0f);
        probe.update(0.0f);
        ASSERT_TRUE(probe.testCollision(target.mFieldVolumes[1].mpVolume->getShape(), &deepest));
    }
    const float l = Vec3::length(deepest.mPosition - start) - 10.0f;  // less the segment radius

    // The two forms of the expected length give the same number. For Beam and Vulcan it is written
    // as the old length less the part cut off, so with l = 40 it would be 100 - 60 = 40. For Laser
    // it is the new length itself.
    const struct {
        const char* mType;
        const char* mFlags;
        bool mClipped;
        float mLength;
    } cases[] = {
        {"Beam", "", true, 100.0f - (100.0f - l)},
        {"Vulcan", "", true, 100.0f - (100.0f - l)},
        {"Laser", "", true, l},
        {"Beam", "Pierce", false, 100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mType) + " " + c.mFlags);
        cResourceShotElem& e = element({{"Type", c.mType}, {"Flag", c.mFlags}}, {{"mSpeed", "5"}});
        // The shot is placed at the beam's end, so its matrix starts at x = 100 as well. Clipping
        // has to move the matrix and the segment end together, and both are checked below.
        iShot& s = shot(e, end);
        stretch(s, start, end);
        s.mLength = 100.0f;
        s.clipBeamToCharacter(target);
        const float expectedEnd = c.mClipped ? l : 100.0f;
        EXPECT_NEAR(s.mSegments.front().mEnd.x, expectedEnd, 1e-3f);
        EXPECT_NEAR(s.mMatrix.getTranslation().x, expectedEnd, 1e-3f);
        EXPECT_NEAR(s.mLength, c.mLength, 1e-3f);
    }

    // A standing shot is never clipped.
    cResourceShotElem& still = element({{"Type", "Beam"}}, {{"mSpeed", "0"}});
    iShot& s = shot(still, end);
    stretch(s, start, end);
    s.clipBeamToCharacter(target);
    // An exact comparison is right here, because the value must not have been written at all.
    EXPECT_EQ(s.mSegments.front().mEnd.x, 100.0f);
}

// The depth limit is 0.00001 and the limit itself registers, while 0.000009 does not. The depths
// are set by hand on the test objects, so the shot's place at y = 800 does not matter. Stage
// objects are registered by their own address, not by a hit group as characters are.
TEST_F(ShotHitTest, StageObjectsRegisterFromTheSmallestDepth) {
    HitStageObject& shallow = object(Vec3());
    shallow.mbEventHit = 1;
    shallow.mEventHitDepth = 0.000009f;
    HitStageObject& deep = object(Vec3());
    deep.mbEventHit = 1;
    deep.mEventHitDepth = 0.00001f;
    HitStageObject& untouched = object(Vec3());
    cResourceShotElem& e = element({});
    iShot& s = shot(e, Vec3(0, 800, 0));
    s.updateHits();
    EXPECT_TRUE(s.mAttack.canHit(&shallow));
    EXPECT_FALSE(s.mAttack.canHit(&deep));
    EXPECT_EQ(untouched.mEventTestCount, 1u);
}

// Handlers that make and finish shots while the pass runs: the shot walk keeps to its copy,
// passes over the shots that died meanwhile, and no script is deleted under its own handler
// (the probe script touches itself after its callback; the sanitizer sees a deleted one).
TEST_F(ShotHitTest, HandlersMayFinishShotsDuringThePass) {
    HitCharacter& first = character(1, Vec3());
    HitCharacter& second = character(2, Vec3());
    cResourceShotElem& target = element({{"Flag", "ReceiveDamage"}, {"mHpMax", "9"}});
    // Neither side has a team: unowned shots count as one side.
    cResourceShotElem& attacking = element({});
    attacking.getAttack().mSousaiLevel = 1;
    attacking.getAttack().AttributeF = cAttackData::ATTRIBUTE_F_ALL_TEAM;
    // Gives the shot a recording script and returns a reference to it. The shot owns the script,
    // so the reference ends with it.
    const auto withProbe = [](iShot& s) -> RecordingScript& {
        auto script = std::make_unique<RecordingScript>();
        RecordingScript& probe = *script;
        s.setScript(std::move(script));
        return probe;
    };

    // The order matters: this shot must be struck before the later one, because its handler
    // removes the later one while the walk still has it ahead.
    iShot& hit = shot(target, Vec3());
    iShot& later = shot(target, Vec3());
    RecordingScript& probe = withProbe(hit);
    std::vector<iShot*> made;
    probe.mOnMessage = [&] {
        for (int i = 0; i < 16; ++i) made.push_back(&shot(target, Vec3()));  // the list grows
        mShots->remove(&later);
    };
    iShot& s = shot(attacking, Vec3());
    s.updateHits();
    EXPECT_EQ(probe.mHandled, 1);
    EXPECT_EQ(later.mFinish, iShot::FINISH_LIVE) << "a shot that died meanwhile is passed over";
    // Removal changes the task state but not mFinish, so the two are checked apart: still live by
    // finish, yet dying as a task.
    EXPECT_EQ(later.getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(made.front()->mFinish, iShot::FINISH_LIVE) << "shots made meanwhile wait for the next pass";
    EXPECT_EQ(hits(first) + hits(second), 2);

    // A handler that finishes every shot, the attacking one too.
    iShot& victim = shot(target, Vec3());
    RecordingScript& victimProbe = withProbe(victim);
    // Counted in the test and not read from the probe afterwards, since finishAll makes the shot
    // let go of its script and the probe no longer exists then.
    int victimRuns = 0;
    victimProbe.mOnMessage = [&] {
        mShots->finishAll();
        ++victimRuns;
    };
    iShot& s2 = shot(attacking, Vec3());
    s2.updateHits();
    EXPECT_EQ(victimRuns, 1);
    EXPECT_EQ(victim.getScript(), nullptr) << "let go once its run returned";
    EXPECT_EQ(s2.getState(), Vx::Task::STATE_DYING);
    // The total is still the 2 from the first shot. The attacking shot was finished during its
    // clash, so it never got to the characters.
    EXPECT_EQ(hits(first) + hits(second), 2) << "the finished shot stops its pass";

    // The shot's own handler, on a character hit.
    iShot& own = shot(attacking, Vec3());
    RecordingScript& ownProbe = withProbe(own);
    int ownRuns = 0;
    ownProbe.mOnMessage = [&] {
        mShots->finishAll();
        ++ownRuns;
    };
    own.updateHits();
    EXPECT_EQ(ownRuns, 1);
    // One hit from the first shot and one from this one. The handler ran on this hit and finished
    // the shot, so the second character stays at 1.
    EXPECT_EQ(hits(first), 2);
    EXPECT_EQ(hits(second), 1) << "no further characters";
    EXPECT_EQ(own.getScript(), nullptr);
}

}  // namespace
