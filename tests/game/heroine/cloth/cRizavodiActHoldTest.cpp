/*
 * Follows a hold of the cloth, on a stage hook or on a creature, from the grip to its release. A
 * hit on the tip becomes a cRizavodiActHold, which runs one component at a time: a turn, a smash
 * or a throw. onUpdateB sends the caught reaction and steps a stage hook, onMove carries the
 * heroine along a turn, and preUpdate advances smash and throw, which place the creature through
 * callbacks run in its own update. Throw requests collect in a shared manager, whose list is
 * cleared before requests are counted again.
 */
#include "heroine/cloth/cRizavodiActHold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "ClothOwner.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "effect/tEftZanplu.h"
#include "heroine/cloth/iRizavodiHit.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
constexpr float kPi = 3.14159265f;

// A stage hook that counts what its holder does to it.
class CountingHook : public iBoHookHold {
public:
    void start(tCharacter&) override { ++mStarts; }
    void step(tCharacter&) override { ++mSteps; }
    void release(tCharacter&) override { ++mReleases; }
    void reset() override { ++mResets; }
    int mStarts = 0, mSteps = 0, mReleases = 0, mResets = 0;
};

class ClothHoldTest : public ClothOwnerWorld {
protected:
    // The heroine holding a damaged creature ahead of her.
    cRizavodiActHold& holdCreature(ClothOwner& heroine, tCharacter& held) {
        // The damage flag is what lets the caught reaction go out later; a creature without it is
        // held but gets none. The returned hold belongs to the cloth, so the reference ends with
        // the action.
        held.setFlag(1, tCharacter::ACT_FLAG_DAMAGE);
        characterHit(heroine.mCloth, held);
        heroine.mCloth.updateAction();
        auto* hold = dynamic_cast<cRizavodiActHold*>(heroine.mCloth.getAction());
        EXPECT_NE(hold, nullptr);
        return *hold;
    }
    // One frame of the hold's components and of the creature's movement step.
    static void frame(ClothOwner& heroine, tCharacter& held) {
        // preUpdate queues the placement on the creature and runUpdateCallbacks carries it out, so
        // the order matters. The other way round, the creature would be placed one frame behind
        // the component's angle.
        heroine.mCloth.preUpdate();
        held.runUpdateCallbacks(1);
    }
};

// Sending is remembered in the hold's mbCaughtSent, so a second update adds no request. In the
// request a thrower action of -1 gives her no action of her own, while the creature gets 300. A
// new hold starts unsent and checks whether the creature is already in that action with her as its
// partner.
TEST_F(ClothHoldTest, CaughtReactionGoesOnceAndNeverTwiceToTheSameCatch) {
    ClothOwner& heroine = owner();
    tCharacter& held = *creature(Vec3(200, 0, 0));
    holdCreature(heroine, held);
    heroine.mCloth.onUpdateB();
    heroine.mCloth.onUpdateB();
    ASSERT_EQ(throws().size(), 1u);
    const auto& record = throws()[0];
    EXPECT_EQ(record.mThrowerId, heroine.getId());
    EXPECT_EQ(record.mThrownId, held.getId());
    EXPECT_EQ(record.mThrowerAction, -1);
    EXPECT_EQ(record.mThrownAction, 300);
    EXPECT_EQ(record.ThrowF, 512u);

    // Caught already by this heroine: the next hold sends nothing but counts as sent.
    mPost->mThrowManager.mRequests.clear();
    // Both values matter: action 300 with her id as the partner reads as caught by her. The last
    // part changes the partner alone, and the reaction is sent again.
    held.mAction = 300;
    held.mThrowPartner = heroine.getId();
    holdCreature(heroine, held);
    heroine.mCloth.onUpdateB();
    EXPECT_TRUE(throws().empty());
    EXPECT_TRUE(heroine.mCloth.getAction()->mbCaughtSent);
    // By someone else: sent.
    held.mThrowPartner = heroine.getId() + 100;
    holdCreature(heroine, held);
    heroine.mCloth.onUpdateB();
    EXPECT_EQ(throws().size(), 1u);
}

// The conditions are read when the reaction is due, not when the hold is made, so each setup runs
// between holdCreature and the first onUpdateB. One failing condition is enough to send nothing.
TEST_F(ClothHoldTest, CaughtReactionSkipsArmouredUnthrowableAndUnhurtCreatures) {
    const struct {
        const char* mName;
        std::function<void(tCharacter&)> mSetup;
    } cases[] = {
        {"not damaged", [](tCharacter& c) { c.clearFlag(1, tCharacter::ACT_FLAG_DAMAGE); }},
        {"armoured", [](tCharacter& c) { c.setFlag(5, tCharacter::SUB_FLAG_ARMOR); }},
        {"no damage throw",
         [](tCharacter& c) { c.mAbility->mBase.mFlagsB = cChrAbility::FLAG_B_NO_DAMAGE_THROW; }},
    };
    for (const auto& c : cases) {
        ClothOwner& heroine = owner();
        tCharacter& held = *creature(Vec3(200, 0, 0));
        holdCreature(heroine, held);
        c.mSetup(held);
        mPost->mThrowManager.mRequests.clear();
        heroine.mCloth.onUpdateB();
        EXPECT_TRUE(throws().empty()) << c.mName;
    }
    // A damage request counts like a damage action.
    ClothOwner& heroine = owner();
    tCharacter& held = *creature(Vec3(200, 0, 0));
    holdCreature(heroine, held);
    held.clearFlag(1, tCharacter::ACT_FLAG_DAMAGE);
    held.setFlag(2, tCharacter::STATE_FLAG_DAMAGE);
    mPost->mThrowManager.mRequests.clear();
    heroine.mCloth.onUpdateB();
    EXPECT_EQ(throws().size(), 1u);
}

TEST_F(ClothHoldTest, AStageHookStartsOnceStepsEveryFrameAndIsReleasedAtTheEnd) {
    ClothOwner& heroine = owner();
    cChrRizavodi& cloth = heroine.mCloth;
    // The hit gives out its owner as const, but the test has to install its own hook there. That
    // must happen before updateAction makes the hold, so that the counts cover it from the start.
    auto* object = const_cast<iBgObject*>(
        static_cast<const cRizavodiHitField&>(fieldHit(cloth, Vec3(300, 200, 0), "Hold")).mOwner);
    auto& hook =
        *static_cast<CountingHook*>((object->mpHook->mpHold = std::make_unique<CountingHook>()).get());
    cloth.updateAction();
    ASSERT_NE(dynamic_cast<cRizavodiActHold*>(cloth.getAction()), nullptr);
    heroine.setFrameDelta(0.5f);
    for (int i = 0; i < 3; ++i) cloth.onUpdateB();
    EXPECT_EQ(hook.mStarts, 1);
    EXPECT_EQ(hook.mSteps, 3);
    EXPECT_FLOAT_EQ(hook.mHeldTime, 1.5f);
    EXPECT_EQ(hook.mReleases, 0);
    cloth.finishAction();
    EXPECT_EQ(hook.mReleases, 1);
    EXPECT_EQ(hook.mResets, 1);
    // Three steps at a frame delta of 0.5 had brought the time to 1.5. CountingHook's reset() only
    // counts, so the zero here has to be written by the code that ends the hold.
    EXPECT_EQ(hook.mHeldTime, 0.0f);

    // A hold that goes with the returning cloth lets go of the hook too, once.
    cloth.mRibbon->setState(tRizavodi::STATE_OUT);
    cloth.getTip()->mHit = std::make_unique<cRizavodiHitField>(Vec3(300, 200, 0), Vec3(0, 1, 0), object);
    cloth.updateAction();
    cloth.onUpdateB();
    EXPECT_EQ(hook.mStarts, 2);
    // The hit is taken off during the state change and put back afterwards, so that updateAction
    // meets a returning cloth which still has its hit. The hold must then end because of the
    // ribbon's state and not for want of a hit.
    auto kept = std::move(cloth.getTip()->mHit);
    cloth.mRibbon->setState(tRizavodi::STATE_RETURNING);
    cloth.getTip()->mHit = std::move(kept);
    cloth.updateAction();
    EXPECT_EQ(cloth.getAction(), nullptr);
    EXPECT_EQ(hook.mReleases, 2);
}

TEST_F(ClothHoldTest, TurnFollowsTheHermiteCurveToItsEndPoint) {
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    cChrRizavodi& cloth = heroine.mCloth;
    cRizavodiTopEx& tip = *cloth.getTip();
    tip.mAnchorAttachment = heroine.createJointAttachment("R_Hand", Vec3());
    tip.mLength = 600.0f;
    tip.mStretchDirection = Vec3(1, 0, 0);
    fieldHit(cloth, Vec3(300, 100, 0), "Hold");
    tip.setTarget(Vec3(300, 100, 0));
    const char* const trailPath = "Effect/Common/Character/Yorune/RizavodiTurnLocusH.eft";
    mGameEffects->addResource(Vx::hashString(trailPath), makeEffect({{Vx::EFT_KIND_ZANPLU, 0, 2, 20, 2}}));
    cloth.setAction(iRizavodiAct::KIND_HOLD);
    auto& hold = *static_cast<cRizavodiActHold*>(cloth.getAction());
    // The two times belong to the two ways of turning: 10 for the curve, which is mode 0, and 6
    // for the straight line, mode 1. Only one is used for a turn, and the test below reaches the
    // other.
    ASSERT_TRUE(hold.startTurn(10.0f, 6.0f));
    auto* turn = hold.getComponent<cRizavodiActHold::cComTurn>(cRizavodiActHold::COM_TURN);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->mMode, 0);

    // The trail: kept on her records to be dropped once ended, its band between hand and tip.
    ASSERT_FALSE(heroine.mEffects.empty());
    const tCharacter::EFFECT_T& record = heroine.mEffects.back();
    EXPECT_EQ(record.mNameHash, Vx::hashString(trailPath));
    EXPECT_EQ(record.mFlags, tCharacter::EFFECT_T::FLAG_PRUNE);
    EXPECT_EQ(record.mAction, static_cast<int16_t>(heroine.mAction));
    Vx::cEftGroup* trailGroup = Vx::sEffect::get()->findGroup(record.mGroupId);
    ASSERT_NE(trailGroup, nullptr);
    auto* band = dynamic_cast<Vx::tEftZanplu*>(trailGroup->getElements().at(0));
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->getTrails().size(), 2u);
    expectNear(band->getTrails()[0]->mPoint.getPosition(), tip.mAnchorAttachment.getPosition(), 1e-4f);
    expectNear(band->getTrails()[1]->mPoint.getPosition(), Vec3(300, 100, 0), 1e-4f);
    EXPECT_EQ(turn->mProgress.mDuration, 10.0f);
    // t is the part of the cloth's length of 600 that lies between hand and grip. With a distance
    // of 300, t would be 0.5 and the turn would end 400 - 50 = 350 beyond the grip, at x = 650.
    const float t = Vec3::distance(tip.mAnchorAttachment.getPosition(), Vec3(300, 100, 0)) / 600.0f;
    expectNear(turn->mP1, Vec3(300 + (400 - 100 * t), 100, 0), 1e-3f);
    expectNear(turn->mP0, Vec3(), 0.0f);
    Vec3 last;
    // Two steps more than the duration of 10, so the check after the loop also shows that she
    // stays on the end point and does not run past it.
    for (int i = 0; i < 12; ++i) {
        cloth.onMove();
        last = heroine.getPosition();
        EXPECT_LE(last.z, 50.0f);
    }
    expectNear(last, turn->mP1, 1e-3f);
    // Facing the grip.
    EXPECT_NEAR(heroine.mAngle.y, std::atan2(-(0.0f - last.z), 300.0f - last.x) * 57.2957764f - 90.0f, 1e-3f);
    EXPECT_EQ(hold.getComponentState(), 0);
}

// startTurn tries its path against the stage before it settles on a mode and an end point. The
// surfaces are placed so that one hold meets both outcomes: a shortened curve first, then a
// straight line.
TEST_F(ClothHoldTest, TurnAgainstAWallOrUnderACeilingGoesInALineOrStopsOnTheSurface) {
    tBg& stage = addStage();
    mStage = &stage;
    // A ceiling at 400 facing down, a wall at x = 100 facing -x, a floor far below.
    setShapes(stage, GroundShapes()
                         .quad({-3000, 400, -500}, {3000, 400, -500}, {3000, 400, 500}, {-3000, 400, 500})
                         .wall(100.0f, -1000.0f, 1000.0f)
                         .floor(-1000.0f, -3000.0f, 3000.0f));
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    cChrRizavodi& cloth = heroine.mCloth;
    cRizavodiTopEx& tip = *cloth.getTip();
    tip.mAnchorAttachment = heroine.createJointAttachment("R_Hand", Vec3());
    tip.mLength = 600.0f;
    // Thrown straight up into the ceiling: the first plan overshoots it, the second runs into
    // the wall and ends on the wall's plane.
    tip.mStretchDirection = Vec3(0, 1, 0);
    fieldHit(cloth, Vec3(0, 400, 0), "Hold", Vec3(0, -1, 0));
    cloth.setAction(iRizavodiAct::KIND_HOLD);
    auto& hold = *static_cast<cRizavodiActHold*>(cloth.getAction());
    ASSERT_TRUE(hold.startTurn(10.0f, 6.0f));
    auto* turn = hold.getComponent<cRizavodiActHold::cComTurn>(cRizavodiActHold::COM_TURN);
    EXPECT_EQ(turn->mMode, 0);
    // Her centre is what stops on the wall's plane, while mP1 is a target for her position. The
    // offset between the two is therefore taken off, here in x and further down in y.
    const float dx = heroine.mCenter.x - heroine.getPosition().x;
    EXPECT_NEAR(turn->mP1.x, 100.0f - dx, 1e-2f);

    // Thrown straight down through a floor gap: blocked below, so a straight line.
    tip.mStretchDirection = Vec3(0, -1, 0);
    fieldHit(cloth, Vec3(0, -1000, 0), "Hold");
    ASSERT_TRUE(hold.startTurn(10.0f, 6.0f));
    // Fetched again because the second startTurn replaces the component, and the pointer from the
    // first turn no longer refers to a living one.
    turn = hold.getComponent<cRizavodiActHold::cComTurn>(cRizavodiActHold::COM_TURN);
    EXPECT_EQ(turn->mMode, 1);
    EXPECT_EQ(turn->mProgress.mDuration, 6.0f);
    EXPECT_NEAR(turn->mP1.y, -1000.0f - (heroine.mCenter.y - heroine.getPosition().y), 1e-2f);
    for (int i = 0; i < 8; ++i) cloth.onMove();
    expectNear(heroine.getPosition(), turn->mP1, 1e-3f);
}

// What counts is the angle: below 2.25 pi, or 405 degrees, the ground only holds the creature up
// and the swing goes on in state 1. From there on, touching the ground ends the swing in state 2.
// A creature level with her at +x starts at pi / 2, with its distance of 100 as the radius.
TEST_F(ClothHoldTest, SmashStrikesTheGroundOnlyAfterTwoAndAQuarterTurns) {
    ClothOwner& heroine = owner(Vec3(0, 200, 0));
    tCharacter& held = *creature(Vec3(100, 200, 0));
    cRizavodiActHold& hold = holdCreature(heroine, held);
    ASSERT_TRUE(hold.startSmash());
    auto* smash = hold.getComponent<cRizavodiActHold::cComSmash>(cRizavodiActHold::COM_SMASH);
    ASSERT_NE(smash, nullptr);
    EXPECT_NEAR(smash->mAngle.mCurrent, kPi * 0.5f, 1e-5f);
    EXPECT_NEAR(smash->mRadius, 100.0f, 1e-3f);
    EXPECT_EQ(heroine.mCloth.getTip()->mBow, -1.0f);

    smash->play(60.0f, 0, 0.0f, 3.6f * kPi);
    // Guards the test itself: if the creature never touched the ground early, the rule about early
    // contact would not have been tried and the rest would prove too little.
    bool cutEarly = false;
    for (int i = 0; i < 70 && smash->mState == 1; ++i) {
        frame(heroine, held);
        if (held.getPosition().y < 1e-3f && smash->mAngle.mCurrent < 2.25f * kPi) {
            cutEarly = true;
            EXPECT_EQ(smash->mState, 1) << "a ground hit before 2.25 pi keeps swinging";
        }
        EXPECT_GE(held.getPosition().y, -1e-3f) << "never under the ground";
    }
    EXPECT_TRUE(cutEarly);
    ASSERT_EQ(smash->mState, 2);
    EXPECT_GE(smash->mAngle.mCurrent, 2.25f * kPi);
    EXPECT_NEAR(held.getPosition().y, 0.0f, 1e-3f);
    EXPECT_EQ(heroine.mCloth.getHoldState(), 2);
}

// At a height of 2000, with a radius of at most 300, the creature cannot reach the ground at 0.
// getHoldState then reports 0 once the angle passes 3.5 pi, although the component's own state is
// still 1. The upper bound of 3.6 pi shows that this comes before the end of the play.
TEST_F(ClothHoldTest, SmashThatMeetsNothingReportsDoneAtThreeAndAHalfTurns) {
    ClothOwner& heroine = owner(Vec3(0, 2000, 0));
    tCharacter& held = *creature(Vec3(100, 2000, 0));
    cRizavodiActHold& hold = holdCreature(heroine, held);
    ASSERT_TRUE(hold.startSmash());
    auto* smash = hold.getComponent<cRizavodiActHold::cComSmash>(cRizavodiActHold::COM_SMASH);
    smash->play(60.0f, 0, 0.0f, 3.6f * kPi);
    int frames = 0;
    while (heroine.mCloth.getHoldState() != 0 && frames < 70) {
        frame(heroine, held);
        ++frames;
        EXPECT_LE(smash->mRadius, 300.0f);
    }
    EXPECT_EQ(smash->mState, 1);
    EXPECT_GE(smash->mAngle.mCurrent, 3.5f * kPi);
    EXPECT_LT(smash->mAngle.mCurrent, 3.6f * kPi) << "done as the angle passes 3.5 pi";
}

// The creature is put at the height of her centre, so its distance is exactly 100 and the swing
// ends along x. The wall at 150 holds it at 149. It is still held after 9 of the 10 frames; the
// next 4 pass the end and release it.
TEST_F(ClothHoldTest, ThrowStopsTheCreatureOneUnitBeforeAWall) {
    tBg& stage = addStage();
    mStage = &stage;
    setShapes(stage, GroundShapes().wall(150.0f, -1000.0f, 1000.0f));
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    const float centreY = heroine.mHeight * 0.5f;
    tCharacter& held = *creature(Vec3(100, centreY, 0));
    cRizavodiActHold& hold = holdCreature(heroine, held);
    ASSERT_TRUE(hold.startThrow(200.0f));
    auto* spin = hold.getComponent<cRizavodiActHold::cComThrow>(cRizavodiActHold::COM_THROW);
    ASSERT_NE(spin, nullptr);
    EXPECT_NEAR(spin->mStartRadius, 100.0f, 1e-3f);
    spin->play(10.0f, 0, 0.0f, kPi * 0.5f + 0.001f);
    for (int i = 0; i < 9; ++i) frame(heroine, held);
    EXPECT_NEAR(held.getPosition().x, 149.0f, 0.05f);
    EXPECT_EQ(hold.getComponentState(), 1);
    for (int i = 0; i < 4; ++i) frame(heroine, held);
    EXPECT_EQ(spin->mState, 2) << "released once the spin stops";
}

// play() is left out here, so no spin is running when the first step comes. The component lets go
// at once and must not queue a placement for the creature.
TEST_F(ClothHoldTest, ThrowNotStartedInItsFirstFrameIsReleasedOnItsFirstStep) {
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    tCharacter& held = *creature(Vec3(100, 50, 0));
    cRizavodiActHold& hold = holdCreature(heroine, held);
    ASSERT_TRUE(hold.startThrow(200.0f));
    heroine.mCloth.preUpdate();
    EXPECT_EQ(hold.getComponentState(), 2);
    EXPECT_TRUE(held.mUpdateCallbacks.empty()) << "a released creature is not placed";
}

// Starting a component drops the one before it, even if the new one cannot start: after the
// refused smash the turn is gone and mComponent is null. With no component the hold state reads 0.
TEST_F(ClothHoldTest, ComponentsNeedTheirGripAndReplaceOneAnother) {
    ClothOwner& heroine = owner();
    cChrRizavodi& cloth = heroine.mCloth;
    fieldHit(cloth, Vec3(300, 100, 0), "Hold");
    cloth.setAction(iRizavodiAct::KIND_HOLD);
    auto& hold = *static_cast<cRizavodiActHold*>(cloth.getAction());
    ASSERT_TRUE(hold.startTurn(10.0f, 6.0f));
    EXPECT_FALSE(hold.startSmash()) << "a stage hit holds no creature";
    EXPECT_EQ(hold.mComponent, nullptr);
    EXPECT_FALSE(hold.startThrow(100.0f));
    EXPECT_EQ(cloth.getHoldState(), 0);
}

TEST_F(ClothHoldTest, TakedownClassFollowsTheHeldDirectionAndTheFacing) {
    ClothOwner& heroine = owner(Vec3(), true);
    tCharacter& held = *creature(Vec3(200, 0, 0));
    cRizavodiActHold& hold = holdCreature(heroine, held);
    uint8_t asked = 0;
    heroine.mCloth.mTakedownSkillFunc = [&asked](uint8_t cls, cChrRizavodi::TAKEDOWN_SKILL_T& skill) {
        asked = cls;
        skill.mName = "Tdown";
        skill.mAction = 155;
        return true;
    };
    // Class 4 is toward the side she faces, 5 away from it, 6 up and 7 down. At yaw -90 she faces
    // +x, so bit 1 gives 4, and at yaw 90 it gives 5. Up wins over other bits: 12 is up with down,
    // 5 is up with right, and both give 6.
    const struct {
        float mYaw;
        uint32_t mHeld;
        uint8_t mClass;
    } cases[] = {{-90, 1, 4}, {-90, 2, 5}, {90, 1, 5},   {90, 2, 4},
                 {-90, 4, 6}, {-90, 8, 7}, {-90, 12, 6}, {90, 5, 6}};
    for (const auto& c : cases) {
        heroine.mAngle.y = c.mYaw;
        // The model's rotation follows the angle one update late.
        place(heroine, heroine.getPosition());
        place(heroine, heroine.getPosition());
        heroine.mInput->mButtons = (1u << 10) | c.mHeld;
        asked = 0;
        mPost->mThrowManager.mRequests.clear();
        EXPECT_EQ(hold.decideTakedown(), 0);
        EXPECT_EQ(asked, c.mClass) << c.mYaw << " " << c.mHeld;
        ASSERT_EQ(throws().size(), 1u);
        EXPECT_EQ(throws()[0].mUserValue, c.mClass);
        EXPECT_EQ(throws()[0].mThrowerAction, 155);
        EXPECT_EQ(throws()[0].mThrownAction, 155 + 151);
        EXPECT_EQ(throws()[0].ThrowF, 512u);
    }
    // No direction, or the lever flag: nothing to decide.
    heroine.mInput->mButtons = 1u << 10;
    EXPECT_EQ(hold.decideTakedown(), 0);
    heroine.mInput->mButtons = (1u << 10) | 1u;
    heroine.setFlag(7, cChrRizavodi::USER_FLAG_BEGIN_LEVER);
    mPost->mThrowManager.mRequests.clear();
    EXPECT_EQ(hold.decideTakedown(), 0);
    EXPECT_TRUE(throws().empty());
    heroine.clearFlag(7, cChrRizavodi::USER_FLAG_BEGIN_LEVER);
    // An action outside 150..169 queues nothing.
    heroine.mCloth.mTakedownSkillFunc = [](uint8_t, cChrRizavodi::TAKEDOWN_SKILL_T& skill) {
        skill.mAction = 170;
        return true;
    };
    EXPECT_EQ(hold.decideTakedown(), 0);
    EXPECT_TRUE(throws().empty());
}

// Without the button the result describes the grip. A creature gives 2, or 1 once it is in a throw
// with her as its partner. A stage hit gives 1, or 2 if its hook has a turn point, and a tip
// without a hit gives 2. The hold reads the tip anew on each call, so the hits can be swapped
// under it.
TEST_F(ClothHoldTest, TakedownWithoutTheButtonReportsTheGrip) {
    ClothOwner& heroine = owner(Vec3(), true);
    tCharacter& held = *creature(Vec3(200, 0, 0));
    cRizavodiActHold& hold = holdCreature(heroine, held);
    EXPECT_EQ(hold.decideTakedown(), 2);
    held.setFlag(1, tCharacter::ACT_FLAG_THROW);
    held.mThrowPartner = heroine.getId();
    EXPECT_EQ(hold.decideTakedown(), 1) << "already in her throw";

    // Stage grips: a hook with a turn point gives 2, anything else 1.
    const iRizavodiHit& hit = fieldHit(heroine.mCloth, Vec3(300, 100, 0), "Hold");
    EXPECT_EQ(hold.decideTakedown(), 1);
    auto* owner = const_cast<iBgObject*>(static_cast<const cRizavodiHitField&>(hit).mOwner);
    owner->mpHook->mTurnPosition = Vec3(1, 2, 3);
    EXPECT_EQ(hold.decideTakedown(), 2);
    heroine.mCloth.getTip()->mHit.reset();
    EXPECT_EQ(hold.decideTakedown(), 2);
}

// takedownBlocked gives two answers that don't follow from each other: whether the skill is
// refused, and whether the creature reacts. An ignore flag lifts the refusal but leaves reacts
// false. A named immunity holds against both ignore flags and leaves reacts true. The key for it
// is the skill's name behind a fixed prefix.
TEST_F(ClothHoldTest, TakedownBlockRules) {
    ClothOwner& heroine = owner(Vec3(), true);
    tCharacter& held = *creature(Vec3(200, 0, 0));
    cRizavodiActHold& hold = holdCreature(heroine, held);
    using H = cRizavodiActHold;
    const struct {
        const char* mName;
        const char* mSkill;
        uint32_t mFlags;
        std::function<void(tCharacter&)> mSetup;
        bool mBlocked;
        bool mReacts;
    } cases[] = {
        {"open creature", "Tdown", 0, [](tCharacter&) {}, false, true},
        {"marked, Hikitsunagi", "Hikitsunagi", 0,
         [](tCharacter& c) {
             c.mActionMark = 3;
             c.setFlag(5, tCharacter::SUB_FLAG_ARMOR);
         },
         false, true},
        {"named immunity", "Tdown", H::SKILL_IGNORE_THROW | H::SKILL_IGNORE_ARMOR,
         [](tCharacter& c) {
             c.mAbility->getContents("RizavodiTdown_Tdown", Vx::hashString("RizavodiTdown_Tdown"));
         },
         true, true},
        {"no takedown", "Tdown", 0, [](tCharacter& c) { c.setFlag(3, tCharacter::SWITCH_FLAG_TDOWN); }, true,
         false},
        {"no takedown, ignored", "Tdown", H::SKILL_IGNORE_THROW,
         [](tCharacter& c) { c.setFlag(3, tCharacter::SWITCH_FLAG_TDOWN); }, false, false},
        {"armoured", "Tdown", 0, [](tCharacter& c) { c.setFlag(5, tCharacter::SUB_FLAG_ARMOR); }, true,
         false},
        {"armoured but stunned", "Tdown", 0,
         [](tCharacter& c) {
             c.setFlag(5, tCharacter::SUB_FLAG_ARMOR);
             c.setFlag(1, 1u << 15);
         },
         false, true},
        {"armoured, blocking hit", "Tdown", 0,
         [](tCharacter& c) {
             c.setFlag(5, tCharacter::SUB_FLAG_ARMOR);
             c.setFlag(4, DAMAGE_T::REACTION_BLOCKING);
         },
         false, true},
        {"armoured, ignored", "Tdown", H::SKILL_IGNORE_ARMOR,
         [](tCharacter& c) { c.setFlag(5, tCharacter::SUB_FLAG_ARMOR); }, false, false},
    };
    for (const auto& c : cases) {
        // One creature serves all the cases, so the words that the setups write are emptied first.
        // Word 1 also carries the damage flag, which therefore has to be set again below.
        for (uint32_t word : {1u, 3u, 4u, 5u}) held.clearFlag(word, 0xFFFFFFFFu);
        held.setFlag(1, tCharacter::ACT_FLAG_DAMAGE);
        held.mActionMark = -1;
        held.mAbility->mNamed.clear();
        c.mSetup(held);
        bool reacts = true;
        EXPECT_EQ(hold.takedownBlocked(c.mSkill, c.mFlags, &held, reacts), c.mBlocked) << c.mName;
        EXPECT_EQ(reacts, c.mReacts) << c.mName;
    }
    bool reacts = true;
    EXPECT_TRUE(hold.takedownBlocked("Tdown", 0, nullptr, reacts));
}

// Deciding a takedown only queues it. The cost is spent and the mark kept by the request's
// callback, which runs when the throw begins. By then the hold may have been destroyed, so the
// callback must not depend on it.
TEST_F(ClothHoldTest, TakedownStartSpendsTheSkillAndKeepsTheMarkForHikitsunagi) {
    ClothOwner& heroine = owner(Vec3(), true);
    tCharacter& held = *creature(Vec3(200, 0, 0));
    cRizavodiActHold& hold = holdCreature(heroine, held);
    held.mActionMark = 2;
    heroine.mCloth.mTakedownSkillFunc = [](uint8_t, cChrRizavodi::TAKEDOWN_SKILL_T& skill) {
        skill.mName = "Hikitsunagi";
        skill.mAction = 160;
        skill.mCost = 3;
        return true;
    };
    int spent = 0;
    heroine.mCloth.mSpendTakedownFunc = [&spent](uint8_t cls, const cChrRizavodi::TAKEDOWN_SKILL_T& skill) {
        EXPECT_EQ(cls, 4);
        spent += skill.mCost;
    };
    // Facing the way she was made, pressing that way: forward.
    place(heroine, heroine.getPosition());
    // The facing is read from her placed matrix, and the bit for that same side is pressed. That
    // makes it class 4 whichever way she was made.
    const bool plusX = -heroine.mMatrix.r2.x > 0.0f;
    heroine.mInput->mButtons = (1u << 10) | (plusX ? 1u : 2u);
    mPost->mThrowManager.mRequests.clear();
    ASSERT_EQ(hold.decideTakedown(), 0);
    ASSERT_EQ(throws().size(), 1u);
    ASSERT_TRUE(throws()[0].mCallback);
    // The hold may be gone by the time the throw begins.
    heroine.mCloth.finishAction();
    throws()[0].mCallback(throws()[0]);
    EXPECT_EQ(spent, 3);
    EXPECT_EQ(held.mActionMarkKeep, 1);
}

// The inactive flag makes getHeldCharacter return null while the object still exists, so the test
// can look at what is left on it. The ribbon's step starts the return, and updateAction then ends
// the hold and squares her up.
TEST_F(ClothHoldTest, AHeldCreatureThatGoesEndsTheHoldOnTheNextUpdate) {
    ClothOwner& heroine = owner(Vec3(0, 200, 0));
    tCharacter& held = *creature(Vec3(100, 200, 0));
    cRizavodiActHold& hold = holdCreature(heroine, held);
    ASSERT_TRUE(hold.startSmash());
    hold.getComponent<cRizavodiActHold::cComSmash>(cRizavodiActHold::COM_SMASH)
        ->play(30.0f, 0, 0.0f, 3.0f * kPi);
    frame(heroine, held);
    // This extra call is not followed by the creature's update, so one placement is left waiting.
    // Without it the check that no callback survives would prove nothing.
    heroine.mCloth.preUpdate();
    ASSERT_FALSE(held.mUpdateCallbacks.empty());

    held.setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    EXPECT_EQ(heroine.mCloth.getHeldCharacter(), nullptr);
    // The component finds no creature and leaves it alone.
    const Vec3 before = held.getPosition();
    heroine.mCloth.preUpdate();
    step(*heroine.mCloth.mRibbon);
    EXPECT_EQ(heroine.mCloth.mRibbon->mState, tRizavodi::STATE_RETURNING);
    heroine.mCloth.updateAction();
    EXPECT_EQ(heroine.mCloth.getAction(), nullptr);
    EXPECT_TRUE(held.mUpdateCallbacks.empty()) << "no callback survives its component";
    held.runUpdateCallbacks(1);
    expectNear(held.getPosition(), before, 0.0f);
    // Squared to the side view.
    EXPECT_EQ(heroine.getPosition().z, 0.0f);
    EXPECT_TRUE(heroine.mAngle.y == 90.0f || heroine.mAngle.y == -90.0f);
}

}  // namespace
}  // namespace yoha::test
