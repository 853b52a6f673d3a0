/*
 * Throws a cloth along +x at creature volumes and stage quads, then checks which hit its tip holds
 * and how the ribbon's state follows. Tests that need one look at the whole cloth go through
 * stretchOut(), others step a throw as it runs out, and the last drives everything through the
 * scheduler. The hit is read from the tip and becomes null once the cloth returns, so a pointer
 * taken earlier must not be read after that. Loops that build a cloth for each case share one
 * world and clear away cloth and targets before the next pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "ClothFixture.h"
#include "character/cChrTeam.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "stage/cBoHook.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

constexpr const char* kHitEffect = "Effect/Common/Character/Yorune/RizavodiHit.eft";
constexpr const char* kDisableEffect = "Effect/Common/Character/Yorune/RizavodiHitDisable.eft";
constexpr const char* kHoldEffect = "Effect/Common/Character/Yorune/RizavodiHoldField.eft";

// Distances in these tests are measured from the hand, so with the default reach of 400 a target
// at 200 lies halfway along the cloth.
class ClothHitTest : public ClothWorld {
protected:
    // The cloth thrown 400 along +x from the hand and laid out at full stretch without hit
    // tests, then one update that tests the whole straight cloth at once.
    Vec3 stretchOut(tRizavodi& ribbon, float reach = 400.0f) {
        step(ribbon);
        cRizavodiTopEx& tip = *ribbon.mTip;
        throwBy(ribbon, Vec3(reach, 0.0f, 0.0f));
        // With hit tests on, the first thing in the way could end the throw before the rest of the
        // cloth was laid out. With them off, the cloth goes straight through everything, and the
        // later step meets near and far targets together. The test of creature against wall
        // depends on that.
        tip.mbHitTest = false;
        tip.setStretchNow(1.0f);
        step(ribbon);
        tip.mbHitTest = true;
        step(ribbon);
        return tip.mAnchorAttachment.getPosition();
    }
    // A creature whose volume's centre lies at the point.
    tCharacter* creatureAt(const Vec3& point, uint8_t team = 1, float radius = 20.0f) {
        // The creature's own position goes 100 below the point. Its list is emptied before the
        // sphere is added, so that sphere is the one volume on it that the cloth can strike.
        tCharacter* puppet = creature(point - Vec3(0.0f, 100.0f, 0.0f), team);
        puppet->mHitList.clear();
        addVolumeAt(*puppet, "Hip", point, radius);
        return puppet;
    }
    // The one live effect group's position, or NaN.
    Vec3 onlyGroupPosition() const {
        const std::vector<Vx::cEftGroup*> groups = mEffects->getGroups();
        // NaN lies near no expected point, so a missing or a second group fails the caller's
        // position check without a separate count.
        if (groups.size() != 1) return Vec3(NAN, NAN, NAN);
        return groups.front()->getAttachment().getPosition();
    }
};

TEST_F(ClothHitTest, TheOwnersTeamIsNeverStruck) {
    struct CASE {
        uint8_t mTeam;
        uint32_t mSkipOwnTeam;
        bool mStruck;
    };
    // The thrower is in team 0. The last case repeats that team with the switch off and expects a
    // hit, which shows that the switch spares the team and not the number 0 itself.
    for (const CASE& c : {CASE{0, 1, false}, CASE{1, 1, true}, CASE{2, 1, true}, CASE{0, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "team " << int(c.mTeam) << " switch " << c.mSkipOwnTeam);
        cChrRizavodi& cloth = heroine();
        tRizavodi& ribbon = *cloth.mRibbon;
        ribbon.mSkipOwnTeam = c.mSkipOwnTeam;
        step(ribbon);
        const Vec3 hand = handOf(ribbon);
        tCharacter* target = creatureAt(handOf(ribbon) + Vec3(150.0f, 0.0f, 0.0f), c.mTeam);
        (void)hand;
        throwBy(ribbon, Vec3(400.0f, 0.0f, 0.0f));
        // Hit tests stay on while the cloth runs out here, unlike in stretchOut(). A target 150
        // away must be met within 12 steps, and the stretch must read 1 once the hit is held,
        // although the throw aimed at 400.
        steps(ribbon, 12);
        const iRizavodiHit* hit = ribbon.mTip->getHit();
        ASSERT_EQ(hit != nullptr, c.mStruck);
        if (hit) {
            ASSERT_TRUE(hit->isCharacter());
            EXPECT_EQ(static_cast<const cRizavodiHitCharacter*>(hit)->getCharacter(), target);
            EXPECT_EQ(hit->getKind(), 1);
            EXPECT_FLOAT_EQ(ribbon.mTip->mStretch.mCurrent, 1.0f);
            expectNear(hit->mNormal, Vec3(-1.0f, 0.0f, 0.0f), 1e-5f);
        }
        // The thrower itself stands in team 0 right at the cloth's root.
        cloth.kill();
        // A target left in its team would still stand in the path of the next case's cloth and
        // could be struck in place of the new one.
        mCharacters->getTeam(c.mTeam).remove(target);
    }
}

TEST_F(ClothHitTest, CreaturesComeFirstEvenWithAWallBehindThem) {
    for (const bool withCreature : {true, false}) {
        SCOPED_TRACE(withCreature);
        cChrRizavodi& cloth = heroine();
        tRizavodi& ribbon = *cloth.mRibbon;
        step(ribbon);
        const Vec3 hand = handOf(ribbon);
        tBg& stage = addStage();
        iBgObject& wall = addObject(stage);
        // The creature's sphere spans 180 to 220 and the wall stands at 250, so a cloth of 400
        // crosses both in the same test. The pass without a creature proves that the wall can be
        // hit from here, so the first pass is a real choice between two candidates.
        const float x = hand.x + 250.0f;
        setShapes(stage, GroundShapes().quad({x, -500.0f, -500.0f}, {x, -500.0f, 500.0f}, {x, 500.0f, 500.0f},
                                             {x, 500.0f, -500.0f}, &wall));
        tCharacter* target = withCreature ? creatureAt(hand + Vec3(200.0f, 0.0f, 0.0f)) : nullptr;
        stretchOut(ribbon);
        const iRizavodiHit* hit = ribbon.mTip->getHit();
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->isCharacter(), withCreature);
        if (!withCreature) expectNear(hit->mPosition, hand + Vec3(250.0f, 0.0f, 0.0f), 1e-3f);
        cloth.kill();
        if (target) mCharacters->getTeam(1).remove(target);
        mStages->killTasks();
    }
}

TEST_F(ClothHitTest, TheHitPointIsTheMeanOfTheContactsAndRidesOnTheStruckVolumesJoint) {
    cChrRizavodi& cloth = heroine();
    tRizavodi& ribbon = *cloth.mRibbon;
    step(ribbon);
    const Vec3 hand = handOf(ribbon);
    const Vec3 centre = hand + Vec3(200.0f, 0.0f, 0.0f);
    tCharacter* target = creature(centre - Vec3(0.0f, 100.0f, 0.0f));
    target->mHitList.clear();
    // Mirrored about the cloth's line: alone, each contact lies off it.
    iChrCollision& first = addVolumeAt(*target, "Head", centre + Vec3(0.0f, 0.0f, 8.0f), 10.0f);
    addVolumeAt(*target, "Hip", centre - Vec3(0.0f, 0.0f, 8.0f), 10.0f);
    // Disabled volumes take no part.
    addVolumeAt(*target, "Neck", centre + Vec3(0.0f, 0.0f, 9.0f), 10.0f).mFlags |= iChrCollision::FLAG_DISABLED;
    stretchOut(ribbon);
    // The cast is unchecked and passes null through. The assertions on null and on isCharacter()
    // have to come before any member of the character hit is read.
    const auto* hit = static_cast<const cRizavodiHitCharacter*>(ribbon.mTip->getHit());
    ASSERT_NE(hit, nullptr);
    ASSERT_TRUE(hit->isCharacter());
    EXPECT_NEAR(hit->mPosition.z, centre.z, 1e-3f) << "the mean of two contacts mirrored in z";
    EXPECT_NEAR(hit->mPosition.y, centre.y, 1e-3f);
    EXPECT_NEAR(hit->mPosition.x, centre.x, 10.0f) << "within the spheres";
    EXPECT_EQ(hit->mLife, target->getMainLife());
    // Equal depths: the first volume is the struck one.
    EXPECT_EQ(hit->mAttachment.getJointMatrix(), first.getShape().mAttachment.getJointMatrix());
    EXPECT_EQ(hit->mCharacterId, target->getId());

    const Vec3 struck = hit->mPosition;
    // Only the creature moves. The same hit object must follow by the same 30 units, which it can
    // do because its position hangs on the struck joint and isn't found afresh by a new test.
    place(*target, target->getPosition() + Vec3(0.0f, 30.0f, 0.0f));
    step(ribbon);
    const iRizavodiHit* held = ribbon.mTip->getHit();
    ASSERT_EQ(held, hit);
    expectNear(held->mPosition, struck + Vec3(0.0f, 30.0f, 0.0f), 1e-3f);
    SCOPED_TRACE("the cloth reaches the hit");
    // Entry 63 is the end of the chain that must lie on the hit, so the drawn cloth follows the
    // moved creature as well as the stored point does.
    expectNear(ribbon.mTip->mChain[63].mDisplay, held->mPosition, 1e-3f);
}

TEST_F(ClothHitTest, TheFieldTestCastsThreeRaysAndANearerSideHitPullsThePointBackAlongTheCloth) {
    struct CASE {
        const char* mName;
        bool mLedge;
        bool mThroughObject;
        float mExpectedX;
    };
    // The wall stands at 300 in each case. The ledge shortens the result to 250, while the through
    // object at 200, although nearer than both, must leave it at 300.
    const CASE cases[] = {{"the wall", false, false, 300.0f},
                          {"a ledge only a side ray meets", true, false, 250.0f},
                          {"through an object the cloth passes", false, true, 300.0f}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        addEffect(kHoldEffect);
        cChrRizavodi& cloth = heroine();
        tRizavodi& ribbon = *cloth.mRibbon;
        step(ribbon);
        const Vec3 hand = handOf(ribbon);
        tBg& stage = addStage();
        iBgObject& wall = addObject(stage);
        iBgObject& ledge = addObject(stage);
        iBgObject& through = addObject(stage, iBgObject::ATTR_THROUGH_RIZAVODI);
        stage.registerObject(6, &through);
        GroundShapes shapes;
        const float x = hand.x + 300.0f;
        shapes.quad({x, -500.0f, -500.0f}, {x, -500.0f, 500.0f}, {x, 500.0f, 500.0f}, {x, 500.0f, -500.0f}, &wall);
        if (c.mLedge) {
            // Above the cloth, where only the side ray shifted up by 30 passes.
            const float lx = hand.x + 250.0f;
            shapes.quad({lx, hand.y + 20.0f, -500.0f}, {lx, hand.y + 20.0f, 500.0f}, {lx, hand.y + 40.0f, 500.0f},
                        {lx, hand.y + 40.0f, -500.0f}, &ledge);
        }
        if (c.mThroughObject) {
            const float tx = hand.x + 200.0f;
            shapes.quad({tx, -500.0f, -500.0f}, {tx, -500.0f, 500.0f}, {tx, 500.0f, 500.0f}, {tx, 500.0f, -500.0f},
                        &through);
        }
        setShapes(stage, shapes);
        stretchOut(ribbon);
        const auto* hit = static_cast<const cRizavodiHitField*>(ribbon.mTip->getHit());
        ASSERT_NE(hit, nullptr);
        ASSERT_FALSE(hit->isCharacter());
        // The side ray lends only its distance. With the ledge the point comes back to x = 250 but
        // keeps the hand's y and z, so it stays on the cloth's line and doesn't jump up to the
        // ledge.
        expectNear(hit->mPosition, Vec3(hand.x + c.mExpectedX, hand.y, hand.z), 1e-3f);
        EXPECT_EQ(hit->mOwner, &wall) << "owner and normal from the centre ray";
        expectNear(hit->mNormal, Vec3(-1.0f, 0.0f, 0.0f), 1e-5f);
        EXPECT_EQ(hit->getKind(), 0);
        EXPECT_EQ(ribbon.mState, tRizavodi::STATE_OUT);
        // The field-hold effect sits 4 out from the surface.
        ASSERT_NE(ribbon.mTip->mFieldHoldGroup, 0u);
        const Vx::cEftGroup* hold = mEffects->findGroup(ribbon.mTip->mFieldHoldGroup);
        ASSERT_NE(hold, nullptr);
        // The normal points along -x, so the effect stands at 296 for a hit at 300 and at 246 for
        // the ledge.
        expectNear(hold->getAttachment().getPosition(), hit->mPosition + hit->mNormal * 4.0f, 1e-3f);
        // It holds while its object is on the stage; a returning cloth kills the effect.
        step(ribbon);
        EXPECT_EQ(ribbon.mTip->getHit(), hit);
        // The change of state drops the hit and the effect at once, with no step between. From
        // here on the local hit pointer must not be used.
        ribbon.setState(tRizavodi::STATE_RETURNING);
        EXPECT_EQ(ribbon.mTip->mFieldHoldGroup, 0u);
        EXPECT_EQ(ribbon.mTip->getHit(), nullptr);
        cloth.kill();
        mStages->killTasks();
        mEffects->killAll();
        mEffects->updateGroups();
    }
}

TEST_F(ClothHitTest, ASurfaceMarkedNoHookSendsTheClothBackWithTheDisableEffect) {
    for (const uint32_t attribute : {iBgObject::ATTR_NO_HOOK, iBgObject::ATTR_NO_HOOK_SYSTEM}) {
        SCOPED_TRACE(attribute);
        addEffect(kDisableEffect);
        cChrRizavodi& cloth = heroine();
        tRizavodi& ribbon = *cloth.mRibbon;
        step(ribbon);
        const Vec3 hand = handOf(ribbon);
        tBg& stage = addStage();
        iBgObject& wall = addObject(stage, attribute);
        const float x = hand.x + 300.0f;
        setShapes(stage, GroundShapes().quad({x, -500.0f, -500.0f}, {x, -500.0f, 500.0f}, {x, 500.0f, 500.0f},
                                             {x, 500.0f, -500.0f}, &wall));
        // The cloth does reach the surface, but the tip keeps no hit: the same update that meets
        // the wall turns the ribbon to returning and leaves no hold effect.
        stretchOut(ribbon);
        EXPECT_EQ(ribbon.mTip->getHit(), nullptr);
        EXPECT_EQ(ribbon.mState, tRizavodi::STATE_RETURNING);
        EXPECT_EQ(ribbon.mTip->mFieldHoldGroup, 0u);
        // The effect stands 1 unit out from the wall on the thrower's side, at 299 from the hand.
        expectNear(onlyGroupPosition(), Vec3(x - 1.0f, hand.y, hand.z), 1e-3f);
        cloth.kill();
        mStages->killTasks();
        // The next pass must find exactly one group, so this pass's effect has to be gone before
        // it starts.
        mEffects->killAll();
        mEffects->updateGroups();
    }
}

TEST_F(ClothHitTest, AFieldHitsKindIsItsHooksAction) {
    tBg& stage = addStage();
    struct CASE {
        const char* mName;
        const char* mAction;  // null: no hook
        uint8_t mKind;
    };
    // An object without a hook gives the same 0 as "Lerp", so the kind alone can't tell the two
    // apart. An action outside the three known names, such as "Grab", gives 255.
    const CASE cases[] = {{"Lerp", "Lerp", 0},   {"Hold", "Hold", 1},   {"Swing", "Swing", 2},
                          {"other", "Grab", 255}, {"empty", "", 255},    {"no hook", nullptr, 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        iBgObject& object = addObject(stage);
        if (c.mAction) {
            object.mpHook = std::make_unique<cBoHook>();
            object.mpHook->setAction(c.mAction);
            // NaN marks a turn position that hasn't been set. It equals nothing, itself included,
            // so isnan() is the way to ask for it.
            EXPECT_TRUE(std::isnan(object.mpHook->mTurnPosition.x));
            EXPECT_EQ(object.mpHook->mpHold, nullptr);
        }
        cRizavodiHitField hit(Vec3(), Vec3(0.0f, 1.0f, 0.0f), &object);
        EXPECT_EQ(hit.getKind(), c.mKind);
        EXPECT_TRUE(hit.update());
    }
    // A hit without an owner still answers 0 for its kind, so callers have to ask isValid() and
    // can't read validity from the kind.
    cRizavodiHitField none(Vec3(), Vec3(0.0f, 1.0f, 0.0f), nullptr);
    EXPECT_EQ(none.getKind(), 0);
    EXPECT_FALSE(none.isValid());
    // An object that went with its stage leaves a hit without owner.
    iBgObject& gone = addObject(stage);
    cRizavodiHitField orphan(Vec3(), Vec3(0.0f, 1.0f, 0.0f), &gone);
    mStages->killTasks();
    // Some stage being present isn't enough to keep the hit: its own object has to be there.
    // update() reports the loss and clears the owner, so the pointer to the vanished object isn't
    // used later.
    addStage();
    EXPECT_FALSE(orphan.update());
    EXPECT_EQ(orphan.mOwner, nullptr);
}

TEST_F(ClothHitTest, ACreatureThatGoesInvalidatesTheHitAndTheClothReturns) {
    struct CASE {
        const char* mName;
        bool mRemove;
    };
    for (const CASE& c : {CASE{"NoActive", false}, CASE{"removed", true}}) {
        SCOPED_TRACE(c.mName);
        cChrRizavodi& cloth = heroine();
        tRizavodi& ribbon = *cloth.mRibbon;
        step(ribbon);
        tCharacter* target = creatureAt(handOf(ribbon) + Vec3(200.0f, 0.0f, 0.0f));
        stretchOut(ribbon);
        const auto* hit = static_cast<const cRizavodiHitCharacter*>(ribbon.mTip->getHit());
        ASSERT_NE(hit, nullptr);
        steps(ribbon, 3);
        ASSERT_TRUE(hit->isValid());
        EXPECT_EQ(hit->getLife(), target->getMainLife());
        // The creature is lost in two ways: it leaves its team, or it stays listed with its
        // NO_ACTIVE flag set. Both must look the same to the hit.
        if (c.mRemove)
            mCharacters->getTeam(1).remove(target);
        else
            target->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
        // These answers change before the next step, so code that asks between two updates already
        // gets null for the creature and its life. The cloth itself reacts in the step that
        // follows.
        EXPECT_FALSE(hit->isValid());
        EXPECT_EQ(hit->getCharacter(), nullptr);
        EXPECT_EQ(hit->getLife(), nullptr);
        step(ribbon);
        EXPECT_EQ(ribbon.mState, tRizavodi::STATE_RETURNING);
        EXPECT_EQ(ribbon.mTip->getHit(), nullptr);
        steps(ribbon, 10);
        EXPECT_EQ(ribbon.mState, tRizavodi::STATE_STOWED);
        cloth.kill();
        // In the other case the target has already left its team above, so it's taken out here
        // only if it was merely flagged.
        if (!c.mRemove) mCharacters->getTeam(1).remove(target);
    }
}

TEST_F(ClothHitTest, HitIdsAreUniqueAcrossRibbonsAndNeverZero) {
    cChrRizavodi& a = heroine();
    // The cloths lie 400 apart in z and their targets have a radius of 20, so neither cloth can
    // meet the other's creature.
    cChrRizavodi& b = heroine(Vec3(0.0f, 0.0f, 400.0f));
    std::set<uint32_t> ids;
    // Both cloths strike a creature in turn, around the counter's wrap.
    iRizavodiHit::sIdCounter = 0xFFFFFFFDu;
    tCharacter* first = nullptr;
    tCharacter* second = nullptr;
    for (int round = 0; round < 3; ++round) {
        for (cChrRizavodi* cloth : {&a, &b}) {
            tRizavodi& ribbon = *cloth->mRibbon;
            // Stowing the ribbon lets go of the last round's hit, so the next throw makes a new
            // one with a new id.
            ribbon.setState(tRizavodi::STATE_STOWED);
            step(ribbon);
            // A reference, so the creature made in the first round is stored in first or second
            // and struck again in later rounds.
            tCharacter*& target = cloth == &a ? first : second;
            if (!target) target = creatureAt(handOf(ribbon) + Vec3(200.0f, 0.0f, 0.0f));
            stretchOut(ribbon);
            const iRizavodiHit* hit = ribbon.mTip->getHit();
            ASSERT_NE(hit, nullptr);
            EXPECT_NE(hit->mId, 0u);
            EXPECT_TRUE(ids.insert(hit->mId).second) << hit->mId;
        }
    }
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_TRUE(ids.count(0xFFFFFFFFu));
    EXPECT_TRUE(ids.count(1u)) << "the counter passed over 0";
}

}  // namespace
}  // namespace yoha::test

namespace yoha::test {
namespace {

using Vx::Vec3;

class ClothHomingTest : public ClothWorld {};

TEST_F(ClothHomingTest, TheThrownClothTurnsTowardItsTargetVolumeInsideThirtyDegrees) {
    struct CASE {
        const char* mName;
        Vec3 mOffset;
        uint8_t mMoveMode;
        bool mListed;
        bool mHomes;
    };
    // The first offset lies about 13.5 degrees off the throw and 308 away, so it is within both
    // limits. The third is at 45 degrees. The fourth is dead ahead but at 700, and the last is at
    // about 11 degrees, so only its missing volume can rule it out.
    const CASE cases[] = {{"ahead and up", Vec3(300.0f, 60.0f, 40.0f), 1, true, true},
                          {"side view flattens the aim", Vec3(300.0f, 60.0f, 40.0f), 0, true, true},
                          {"outside the cone", Vec3(200.0f, 200.0f, 0.0f), 1, true, false},
                          {"past the reach", Vec3(700.0f, 0.0f, 0.0f), 1, true, false},
                          {"a volume the target no longer has", Vec3(300.0f, 60.0f, 0.0f), 1, false, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        mGame->mMoveMode = c.mMoveMode;
        cChrRizavodi& cloth = heroine();
        tRizavodi& ribbon = *cloth.mRibbon;
        step(ribbon);
        const Vec3 hand = handOf(ribbon);
        const Vec3 centre = hand + c.mOffset;
        tCharacter* target = creature(centre - Vec3(0.0f, 100.0f, 0.0f));
        target->mHitList.clear();
        iChrCollision& volume = addVolumeAt(*target, "Hip", centre, 10.0f);
        volume.update();
        // It has the same centre and radius as the listed volume, so only its absence from the
        // target's list can stop the homing. The tip is given its bare address, so it has to live
        // through the step.
        cChrCollisionSphere stray(Vx::cAttachment(centre), 10.0f);
        throwBy(ribbon, Vec3(400.0f, 0.0f, 0.0f));
        cRizavodiTopEx& tip = *ribbon.mTip;
        tip.mHomingId = target->getId();
        tip.mHomingVolume = c.mListed ? &volume : &stray;
        step(ribbon);
        if (!c.mHomes) {
            // Without homing the direction is exactly the thrown one and the target stays at the
            // thrown 400.
            EXPECT_EQ(tip.mStretchDirection, Vec3(1.0f, 0.0f, 0.0f));
            expectNear(tip.getTarget(), hand + Vec3(400.0f, 0.0f, 0.0f), 1e-3f);
        } else {
            const Vec3 d = tip.mStretchDirection;
            EXPECT_NEAR(Vec3::length(d), 1.0f, 1e-5f);
            // A cloth that homes aims 600 out along its new direction, not the 400 of the throw.
            expectNear(tip.getTarget(), hand + d * 600.0f, 1e-2f);
            Vec3 aim = centre;
            // In the side view the aim is moved into the plane z = 0 before the direction is
            // taken.
            if (c.mMoveMode == 0) aim.z = 0.0f;
            const Vec3 toward = Vec3::normalize(aim - hand);
            // The tolerance is 0.05 radians. A sphere of radius 10 seen from about 306 away spans
            // some 0.033 to each side of its centre, so a point on its near side passes.
            EXPECT_GT(Vec3::dot(d, toward), std::cos(0.05f)) << "aimed at the volume's near side";
        }
        cloth.kill();
        mCharacters->getTeam(1).remove(target);
    }
}

// The whole frame loop: the scheduler runs the characters and the ribbon.
class ClothFrameLoopTest : public ClothWorld {};

TEST_F(ClothFrameLoopTest, AThrownClothHoldsACreatureWhileItLivesAndComesHomeWhenItGoes) {
    tBg& stage = addStage();
    setShapes(stage, GroundShapes().floor(0.0f, -3000.0f, 3000.0f));
    tCharacter* owner = puppetAt(Vec3(), 0);
    mComponents.push_back(std::make_unique<cChrRizavodi>(*owner));
    cChrRizavodi& cloth = *mComponents.back();
    ASSERT_NE(cloth.createRibbon(anchorsOf(*owner)), nullptr);
    // The ribbon is started by the scheduler here, not by the test, so a few frames go by before
    // it's live and the hand's position is read.
    for (int i = 0; i < 3; ++i) mTasks->updateFrame();
    tRizavodi& ribbon = *cloth.mRibbon;
    ASSERT_TRUE(ribbon.isLive());
    const Vec3 hand = handOf(ribbon);
    tCharacter* target = puppetAt(Vec3(hand.x + 200.0f, 0.0f, hand.z), 1);
    addVolumeAt(*target, "Hip", Vec3(hand.x + 200.0f, hand.y, hand.z), 40.0f);
    mTasks->updateFrame();

    throwBy(ribbon, Vec3(400.0f, 0.0f, 0.0f));
    int frames = 0;
    // The limit on frames makes a cloth that never hits fail at the assertion below instead of
    // hanging the test.
    while (!ribbon.mTip->getHit() && frames < 20) {
        mTasks->updateFrame();
        ++frames;
    }
    const auto* hit = static_cast<const cRizavodiHitCharacter*>(ribbon.mTip->getHit());
    ASSERT_NE(hit, nullptr);
    ASSERT_TRUE(hit->isCharacter());
    EXPECT_EQ(hit->getCharacter(), target);
    for (int i = 0; i < 30; ++i) {
        mTasks->updateFrame();
        // The pointer itself is compared: the hit must be kept through all 30 frames, not replaced
        // by an equal one.
        ASSERT_EQ(ribbon.mTip->getHit(), hit);
        ASSERT_TRUE(hit->isValid());
        ASSERT_EQ(ribbon.mState, tRizavodi::STATE_OUT);
    }
    mCharacters->getTeam(1).remove(target);
    frames = 0;
    while (ribbon.mState != tRizavodi::STATE_STOWED && frames < 30) {
        mTasks->updateFrame();
        ++frames;
    }
    EXPECT_EQ(ribbon.mState, tRizavodi::STATE_STOWED);
    EXPECT_EQ(ribbon.mTip->getHit(), nullptr);
}

}  // namespace
}  // namespace yoha::test
