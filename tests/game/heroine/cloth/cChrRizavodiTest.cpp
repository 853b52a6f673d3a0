/*
 * Puts the heroine's cloth through its life as a weapon: it is thrown, catches a hit, turns that
 * hit into an action and comes back. fieldHit places a hit on the tip, updateAction makes the
 * lerp, hold or swing that fits it and writes a request on the owner, and the ribbon's state
 * decides whether the action may go on. Ribbon, tip and the owner's flag words are shared by these
 * steps, so requests and states are reset between checks. Poses must be refreshed with place() or
 * a task frame before anything reads them.
 */
#include "heroine/cloth/cChrRizavodi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ClothOwner.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "combat/iAttacker.h"
#include "heroine/cloth/cRizavodiActHold.h"
#include "heroine/cloth/cRizavodiActLerp.h"
#include "heroine/cloth/cRizavodiActSwing.h"
#include "items/cEnchantDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
// As a throw angle, NaN means that none was given and the input or her facing decides. In a finish
// parameter it marks a component that is not set.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class ClothWeaponTest : public ClothOwnerWorld {
protected:
    // Turns her to the camera's right (+x in these stages).
    static void faceRight(tCharacter& heroine) {
        for (const float yaw : {90.0f, -90.0f}) {
            heroine.mAngle.y = yaw;
            place(heroine, heroine.getPosition());
            if (heroine.checkCameraFacing()) return;
        }
    }
};

// An action is tied to the id of the hit it came from. For each hook a first hit makes the action
// and its request, a second update with the same hit does neither, and a hit with a new id does
// both again although the hook's name is unchanged.
TEST_F(ClothWeaponTest, EachHitKindMakesItsActionAndRequestsItsOwnerAction) {
    const struct {
        const char* mHook;
        uint8_t mKind;
        int16_t mOwnerAction;
    } cases[] = {{"Lerp", iRizavodiAct::KIND_LERP, 121},
                 {"Hold", iRizavodiAct::KIND_HOLD, 123},
                 {"Swing", iRizavodiAct::KIND_SWING, 122}};
    for (const auto& c : cases) {
        ClothOwner& heroine = owner();
        cChrRizavodi& cloth = heroine.mCloth;
        const iRizavodiHit& hit = fieldHit(cloth, Vec3(300, 100, 0), c.mHook);
        cloth.updateAction();
        ASSERT_NE(cloth.getAction(), nullptr) << c.mHook;
        EXPECT_EQ(cloth.getAction()->getKind(), c.mKind) << c.mHook;
        EXPECT_EQ(cloth.getAction()->mHitId, hit.mId);
        EXPECT_EQ(heroine.mActionRequest.mAction, c.mOwnerAction) << c.mHook;
        EXPECT_EQ(heroine.mActionRequest.mKind, 1);

        // The same hit keeps its action and asks nothing again.
        const iRizavodiAct* first = cloth.getAction();
        heroine.mActionRequest = {0, -1};
        cloth.updateAction();
        EXPECT_EQ(cloth.getAction(), first);
        EXPECT_EQ(heroine.mActionRequest.mAction, -1);

        // A new hit (new id) replaces it and asks again.
        const iRizavodiHit& next = fieldHit(cloth, Vec3(310, 100, 0), c.mHook);
        cloth.updateAction();
        ASSERT_NE(cloth.getAction(), nullptr);
        EXPECT_EQ(cloth.getAction()->mHitId, next.mId);
        EXPECT_EQ(heroine.mActionRequest.mAction, c.mOwnerAction);
    }
}

// A hook name without an action still counts as a new hit: the old hold has to end and no owner
// action may be requested. The repeated update shows that the result is stable.
TEST_F(ClothWeaponTest, AHookOfNoKnownActionEndsTheLastActionAndStartsNone) {
    ClothOwner& heroine = owner();
    cChrRizavodi& cloth = heroine.mCloth;
    fieldHit(cloth, Vec3(300, 100, 0), "Hold");
    cloth.updateAction();
    ASSERT_NE(cloth.getAction(), nullptr);
    heroine.mActionRequest = {0, -1};
    fieldHit(cloth, Vec3(300, 100, 0), "Climb");
    cloth.updateAction();
    EXPECT_EQ(cloth.getAction(), nullptr);
    EXPECT_EQ(heroine.mActionRequest.mAction, -1);
    cloth.updateAction();
    EXPECT_EQ(cloth.getAction(), nullptr);
}

// updateAction needs an owner who is not damaged and a cloth that is out. Damage only delays the
// action: the hit stays on the tip, so clearing the flag is enough for the next update to make it.
TEST_F(ClothWeaponTest, NoActionWhileDamagedAndNoneOnceTheClothIsBack) {
    ClothOwner& heroine = owner();
    cChrRizavodi& cloth = heroine.mCloth;
    fieldHit(cloth, Vec3(300, 100, 0), "Lerp");
    heroine.setFlag(2, tCharacter::STATE_FLAG_DAMAGE);
    cloth.updateAction();
    EXPECT_EQ(cloth.getAction(), nullptr);
    heroine.clearFlag(2, tCharacter::STATE_FLAG_DAMAGE);
    cloth.updateAction();
    ASSERT_NE(cloth.getAction(), nullptr);

    // Back without the target flag: the action goes and nothing is asked.
    heroine.mActionRequest = {0, -1};
    cloth.mRibbon->setState(tRizavodi::STATE_RETURNING);
    cloth.updateAction();
    EXPECT_EQ(cloth.getAction(), nullptr);
    EXPECT_EQ(heroine.mActionRequest.mAction, -1);
    // With it, the action's end asks for action 11.
    fieldHit(cloth, Vec3(300, 100, 0), "Lerp");
    cloth.updateAction();
    heroine.setFlag(7, cChrRizavodi::USER_FLAG_TARGET);
    cloth.mRibbon->setState(tRizavodi::STATE_STOWED);
    cloth.updateAction();
    EXPECT_EQ(cloth.getAction(), nullptr);
    EXPECT_EQ(heroine.mActionRequest.mAction, 11);
}

// setAction is the direct way in. It needs a hit on the tip and keeps an action that already has
// the wanted kind, where updateAction compares hit ids and also requests an owner action.
TEST_F(ClothWeaponTest, SetActionNumbersKindsApartFromHits) {
    ClothOwner& heroine = owner();
    cChrRizavodi& cloth = heroine.mCloth;
    // Without a hit nothing is made.
    cloth.setAction(0);
    EXPECT_EQ(cloth.getAction(), nullptr);
    fieldHit(cloth, Vec3(300, 100, 0), "Lerp");
    for (const uint8_t kind : {0, 1, 2}) {
        heroine.mActionRequest = {0, -1};
        cloth.setAction(kind);
        ASSERT_NE(cloth.getAction(), nullptr);
        EXPECT_EQ(cloth.getAction()->getKind(), kind);
        EXPECT_EQ(heroine.mActionRequest.mAction, -1) << "setAction asks for no owner action";
        const iRizavodiAct* made = cloth.getAction();
        cloth.setAction(kind);
        EXPECT_EQ(cloth.getAction(), made) << "the same kind is kept";
    }
    // The loop ended with kind 2, which is the hold, while 1 is the swing. The table in the first
    // test lists hold before swing, so don't read the numbers off its order.
    EXPECT_NE(dynamic_cast<cRizavodiActHold*>(cloth.getAction()), nullptr);
    cloth.setAction(1);
    EXPECT_NE(dynamic_cast<cRizavodiActSwing*>(cloth.getAction()), nullptr);
}

// An angle passed in beats the held direction bits. With neither, the stick aims if the game flag
// allows it, and failing that the side she faces decides. Input left over from one block is used
// or cleared by the next, so their order matters.
TEST_F(ClothWeaponTest, ThrowGoesStraightAheadByDirectionBitsOrByTheStick) {
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    cChrRizavodi& cloth = heroine.mCloth;
    cRizavodiTopEx& tip = *cloth.getTip();
    const float s = std::sqrt(0.5f);
    // Side view, nothing held: toward the side she faces.
    for (const float yaw : {-90.0f, 90.0f}) {
        heroine.mAngle.y = yaw;
        place(heroine, heroine.getPosition());
        const float x = heroine.checkCameraFacing() ? 1.0f : -1.0f;
        cloth.mRibbon->setState(tRizavodi::STATE_STOWED);
        cloth.throwCloth(kNaN);
        EXPECT_EQ(cloth.mRibbon->mState, tRizavodi::STATE_OUT);
        expectNear(tip.mStretchDirection, Vec3(x, 0, 0), 1e-5f);
        const Vec3 target = heroine.mCenter + Vec3(600 * x, 0, 0);
        expectNear(tip.getTarget(), Vec3(target.x, target.y, 0), 1e-3f);
        EXPECT_EQ(tip.mLength, 600.0f);
    }
    // The bits add up: 1 is right, 2 left, 4 up and 8 down. So 9 is 8 + 1, down and right, with s
    // about 0.707 on both axes to keep the direction at unit length.
    const struct {
        uint32_t mBits;
        Vec3 mDirection;
    } bits[] = {{1, {1, 0, 0}}, {2, {-1, 0, 0}}, {4, {0, 1, 0}},  {8, {0, -1, 0}},
                {5, {s, s, 0}}, {6, {-s, s, 0}}, {9, {s, -s, 0}}, {10, {-s, -s, 0}}};
    for (const auto& c : bits) {
        heroine.mCommandInput.mButtons = c.mBits;
        cloth.throwCloth(kNaN);
        expectNear(tip.mStretchDirection, c.mDirection, 1e-5f);
    }
    // An angle given outright wins over the bits.
    cloth.throwCloth(3.14159265f);
    // mButtons still holds 10 from the loop, which alone would give down and left. Straight down
    // therefore proves that the angle of pi was used, and that angles are counted from up.
    expectNear(tip.mStretchDirection, Vec3(0, -1, 0), 1e-5f);

    // The stick aims only with the game's stick-aim flag.
    faceRight(heroine);
    heroine.mCommandInput.mButtons = 0;
    heroine.mInput->mStick = Vx::Vec2(0.0f, -1.0f);
    cloth.throwCloth(kNaN);
    expectNear(tip.mStretchDirection, Vec3(1, 0, 0), 1e-5f);
    sAction::getAction()->mGameFlag = sAction::GAME_FLAG_STICK_AIM;
    cloth.throwCloth(kNaN);
    expectNear(tip.mStretchDirection, Vec3(0, 1, 0), 1e-5f);
    // This stick is about 0.0014 long and would still normalise to a diagonal. Getting her facing
    // instead means that its length is tested before its direction is used.
    heroine.mInput->mStick = Vx::Vec2(0.001f, 0.001f);
    cloth.throwCloth(kNaN);
    expectNear(tip.mStretchDirection, Vec3(1, 0, 0), 1e-5f);  // a resting stick falls back to the facing
}

// A creature close to the plain direction takes over mStretchDirection and leaves its id in
// mHomingId. This one stands 60 up over 300 across from her position, about 11 degrees above the
// horizontal. If the way is blocked, the plain direction stays.
TEST_F(ClothWeaponTest, ThrowAimsAtACreatureInTheConeUnlessAWallIsBetween) {
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    cChrRizavodi& cloth = heroine.mCloth;
    faceRight(heroine);
    // Ahead and a little high: inside 30 degrees.
    tCharacter& near = *creature(heroine.getPosition() + Vec3(300, 60, 0));
    // One frame poses both and places their volumes (and starts the ribbon's task, which
    // makes its ends anew).
    mTasks->updateFrame();
    cRizavodiTopEx& tip = *cloth.getTip();
    cloth.throwCloth(kNaN);
    EXPECT_EQ(tip.mHomingId, near.getId());
    EXPECT_GT(tip.mStretchDirection.y, 0.05f);
    EXPECT_NEAR(Vec3::length(tip.mStretchDirection), 1.0f, 1e-4f);

    // A wall between hand and creature: the throw keeps its first direction.
    tBg& stage = addStage();
    // The wall at x = 150 stands halfway to the creature and spans heights from -500 to 500, so
    // the line between the two must cross it. The second throw also has to clear the homing id
    // left by the first.
    setShapes(stage, GroundShapes().wall(150.0f, -500.0f, 500.0f));
    cloth.throwCloth(kNaN);
    EXPECT_EQ(tip.mHomingId, 0u);
    expectNear(tip.mStretchDirection, Vec3(1, 0, 0), 1e-5f);
}

// One creature for each reason to be passed over: 250 up over 200 across is about 51 degrees, team
// 0 is her own, and the third is on the wrong side. The task frame places their volumes first, so
// none is passed over merely for lacking one.
TEST_F(ClothWeaponTest, ACreatureOutsideTheConeOrOnTheOwnTeamIsNotAimedAt) {
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    cChrRizavodi& cloth = heroine.mCloth;
    faceRight(heroine);
    creature(heroine.getPosition() + Vec3(200, 250, 0));   // about 50 degrees up
    creature(heroine.getPosition() + Vec3(300, 0, 0), 0);  // her own team
    creature(heroine.getPosition() + Vec3(-300, 0, 0));    // behind her
    mTasks->updateFrame();
    cloth.throwCloth(kNaN);
    EXPECT_EQ(cloth.getTip()->mHomingId, 0u);
    expectNear(cloth.getTip()->mStretchDirection, Vec3(1, 0, 0), 1e-5f);
}

// At a count of 2 further throws are refused until updateThrowCount sets it back to 0. The steps
// add one condition at a time: the neutral state, then ground underfoot or an ability that
// replaces it, then a stowed cloth.
TEST_F(ClothWeaponTest, TwoThrowsUntilSheStandsWithTheClothStowed) {
    ClothOwner& heroine = owner();
    cChrRizavodi& cloth = heroine.mCloth;
    const cChrCmdLimit_ExtraCb limit(nullptr, 0);
    for (uint8_t count = 0; count < 2; ++count) {
        cloth.mThrowCount = count;
        EXPECT_TRUE(cloth.canThrow(limit)) << int(count);
    }
    cloth.mThrowCount = 2;
    EXPECT_FALSE(cloth.canThrow(limit));

    // Not neutral: the count stays.
    cloth.updateThrowCount();
    EXPECT_EQ(cloth.mThrowCount, 2);
    // Neutral in the air: stays, unless an ability grants endless jumps.
    heroine.setFlag(2, tCharacter::STATE_FLAG_DEFAULT);
    heroine.setFlag(1, tCharacter::ACT_FLAG_FLOAT);
    cloth.updateThrowCount();
    EXPECT_EQ(cloth.mThrowCount, 2);
    heroine.mAbility->mBase.mFlagsB = cChrAbility::FLAG_B_INFINITY_JUMP;
    cloth.updateThrowCount();
    EXPECT_EQ(cloth.mThrowCount, 0);
    // On the ground with the cloth out: stays until it is stowed.
    heroine.mAbility->mBase.mFlagsB = 0;
    heroine.clearFlag(1, tCharacter::ACT_FLAG_FLOAT);
    cloth.mThrowCount = 2;
    cloth.mRibbon->setState(tRizavodi::STATE_OUT);
    cloth.updateThrowCount();
    EXPECT_EQ(cloth.mThrowCount, 2);
    EXPECT_FALSE(cloth.canThrow(limit));
    cloth.mRibbon->setState(tRizavodi::STATE_STOWED);
    cloth.updateThrowCount();
    EXPECT_EQ(cloth.mThrowCount, 0);
    EXPECT_TRUE(cloth.canThrow(limit));
}

// retract acts on a cloth that is out: it ends the action and sends the ribbon back. onActionStart
// does the same when the owner's new action is not one that goes with the hold, so mAction has to
// be set before the call.
TEST_F(ClothWeaponTest, RetractOnlyAnOutClothAndLeavingTheClothActionRetracts) {
    ClothOwner& heroine = owner();
    cChrRizavodi& cloth = heroine.mCloth;
    for (const uint8_t state : {tRizavodi::STATE_STOWED, tRizavodi::STATE_RETURNING}) {
        cloth.mRibbon->setState(state);
        cloth.retract();
        EXPECT_EQ(cloth.mRibbon->mState, state);
    }
    fieldHit(cloth, Vec3(300, 100, 0), "Hold");
    cloth.updateAction();
    ASSERT_NE(cloth.getAction(), nullptr);
    // The hold's own follow-ups keep it.
    for (const uint16_t action : {123, 124, 150, 169}) {
        heroine.mAction = action;
        cloth.onActionStart();
        EXPECT_NE(cloth.getAction(), nullptr) << action;
        EXPECT_EQ(cloth.mRibbon->mState, tRizavodi::STATE_OUT);
    }
    heroine.mAction = 5;
    cloth.onActionStart();
    EXPECT_EQ(cloth.getAction(), nullptr);
    EXPECT_EQ(cloth.mRibbon->mState, tRizavodi::STATE_RETURNING);

    fieldHit(cloth, Vec3(300, 100, 0), "Lerp");
    cloth.updateAction();
    cloth.retract();
    EXPECT_EQ(cloth.getAction(), nullptr);
    EXPECT_EQ(cloth.mRibbon->mState, tRizavodi::STATE_RETURNING);
}

// setFinishParam stores a value only while an action exists, and preUpdate acts on it. (1, NaN)
// has no effect, while (1, 2) ends the action. Both components are then NaN again, so that no old
// finish request is left for the next action.
TEST_F(ClothWeaponTest, FinishParameterFinishesBeforeThePreUpdate) {
    ClothOwner& heroine = owner();
    cChrRizavodi& cloth = heroine.mCloth;
    cloth.setFinishParam(Vx::Vec2(1, 1));
    EXPECT_TRUE(std::isnan(cloth.mFinishParam.x)) << "ignored without an action";
    fieldHit(cloth, Vec3(300, 100, 0), "Lerp");
    cloth.updateAction();
    cloth.setFinishParam(Vx::Vec2(1, kNaN));
    cloth.preUpdate();
    EXPECT_NE(cloth.getAction(), nullptr) << "half a parameter finishes nothing";
    cloth.setFinishParam(Vx::Vec2(1, 2));
    cloth.preUpdate();
    EXPECT_EQ(cloth.getAction(), nullptr);
    EXPECT_TRUE(std::isnan(cloth.mFinishParam.x) && std::isnan(cloth.mFinishParam.y));
}

// An object made on a bare puppet has no ribbon, and the calls on it must cope. Callers have to
// test the angles with isnan, while the directions read 0 and the normal points straight up.
TEST_F(ClothWeaponTest, QueriesAnswerNeutrallyWithoutRibbonOrHit) {
    tCharacter& bare = *puppetAt(Vec3(), 0);
    cChrRizavodi none(bare);
    EXPECT_TRUE(std::isnan(none.getClothAngle()));
    EXPECT_TRUE(std::isnan(none.getHitAngle()));
    EXPECT_EQ(none.getClothDirection(), 0);
    EXPECT_EQ(none.getHitDirection(), 0);
    expectNear(none.getHitNormal(), Vec3(0, 1, 0), 0.0f);
    EXPECT_EQ(none.getHitNormalAngle(), 0.0f);
    EXPECT_EQ(none.getHeldCharacter(), nullptr);
    const cChrCmdLimit_ExtraCb limit(nullptr, 0);
    EXPECT_FALSE(none.canThrow(limit));
    none.throwCloth(0.0f);
    none.retract();
    none.settleOwner();
    none.attachOwnerToHit();

    ClothOwner& heroine = owner();
    cChrRizavodi& cloth = heroine.mCloth;
    EXPECT_TRUE(std::isnan(cloth.getHitAngle()));
    // A hit at her centre has no direction.
    fieldHit(cloth, heroine.mCenter, "Lerp");
    EXPECT_TRUE(std::isnan(cloth.getHitAngle()));
}

// The angles scale the dot product with her up axis onto 0..180 (not the arc): 45 degrees off
// up reads (1 - cos 45) x 90.
TEST_F(ClothWeaponTest, AnglesAndDirectionBitsOfTheClothAndTheHit) {
    ClothOwner& heroine = owner();
    cChrRizavodi& cloth = heroine.mCloth;
    const float s = std::sqrt(0.5f);
    // Down and right gives (1 + 0.707) x 90, about 153.6, where the true arc would be 135.
    // Straight left reads 90 and bit 1, just like right, so here the bits tell sideways from up
    // and down but not which side.
    const struct {
        Vec3 mDirection;
        float mAngle;
        uint8_t mBits;
    } cases[] = {{{0, 1, 0}, 0, 4},    {{s, s, 0}, (1 - s) * 90, 5},
                 {{1, 0, 0}, 90, 1},   {{s, -s, 0}, (1 + s) * 90, 9},
                 {{0, -1, 0}, 180, 8}, {{-1, 0, 0}, 90, 1}};
    for (const auto& c : cases) {
        cloth.getTip()->mStretchDirection = c.mDirection;
        EXPECT_NEAR(cloth.getClothAngle(), c.mAngle, 1e-3f);
        EXPECT_EQ(cloth.getClothDirection(), c.mBits);
        fieldHit(cloth, heroine.mCenter + c.mDirection * 200.0f, "Lerp");
        EXPECT_NEAR(cloth.getHitAngle(), c.mAngle, 1e-2f);
        EXPECT_EQ(cloth.getHitDirection(), c.mBits);
    }
    // The normal's angle is the true arc from up, unlike the two angles above: (s, s, 0) gives 45
    // here, while their scale would give about 26.4. It has no sign, so walls facing either way
    // read 90.
    const struct {
        Vec3 mNormal;
        float mAngle;
    } normals[] = {{{0, 1, 0}, 0}, {{-1, 0, 0}, 90}, {{1, 0, 0}, 90}, {{0, -1, 0}, 180}, {{s, s, 0}, 45}};
    for (const auto& c : normals) {
        fieldHit(cloth, Vec3(100, 100, 0), "Lerp", c.mNormal);
        EXPECT_NEAR(cloth.getHitNormalAngle(), c.mAngle, 1e-3f);
        expectNear(cloth.getHitNormal(), c.mNormal, 0.0f);
    }
}

// settleOwner resolves wall and ground in one call. With a radius of 30 and the wall at x = 20 she
// starts at x = 5, so her side reaches 35, which is 15 too far. She must end at x = -10, where her
// radius just touches the wall.
TEST_F(ClothWeaponTest, SettleOwnerClearsTheWallsAndPutsHerDown) {
    tBg& stage = addStage();
    mStage = &stage;
    setShapes(stage, GroundShapes().floor(0.0f, -3000.0f, 3000.0f).wall(20.0f, -100.0f, 500.0f));
    cChrDatabase& record = *mCharacters->findDatabase(Vx::hashString("Puppet"));
    record.mFieldRadius = 30;
    record.mHeight = 160;
    const float r = 30.0f;
    // Half inside the wall, standing on the floor.
    ClothOwner& heroine = owner(Vec3(20.0f - r * 0.5f, 0, 0));
    heroine.mCloth.settleOwner();
    EXPECT_NEAR(heroine.getPosition().x, 20.0f - r, 1e-3f) << "pushed off the wall to her field radius";
    EXPECT_NEAR(heroine.getPosition().y, 0.0f, 1e-3f) << "and on the ground";
}

TEST_F(ClothWeaponTest, AttachOwnerToHitHangsHerWeaponJointOnTheHit) {
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    cChrRizavodi& cloth = heroine.mCloth;
    // A floor: no roll, the weapon joint's point 6 above its origin on the hit.
    fieldHit(cloth, Vec3(200, 300, 0), "Lerp", Vec3(0, 1, 0));
    cloth.attachOwnerToHit();
    EXPECT_EQ(heroine.mAngle.y, -90.0f);
    place(heroine, heroine.getPosition());
    expectNear(Vec3::transform(Vec3(0, 6, 0), heroine.getJointMatrix("R_Weapon")), Vec3(200, 300, 0), 0.5f);
    // A wall facing -x: she turns to it and the joint roll leans her by the wall's angle.
    fieldHit(cloth, Vec3(250, 300, 0), "Lerp", Vec3(-1, 0, 0));
    cloth.attachOwnerToHit();
    EXPECT_EQ(heroine.mAngle.y, 90.0f);
    place(heroine, heroine.getPosition());
    expectNear(Vec3::transform(Vec3(), heroine.getJointMatrix("R_Weapon")), Vec3(250, 300, 0), 0.5f);
}

// A hit on the heroine from the character through its attack's block.
class BurstAttacker {
public:
    // The attacker points at the block inside this same object, so a copy would still refer to the
    // original's block. The object must also outlive the records from damage(), which point to
    // both members.
    explicit BurstAttacker(tCharacter& character) : mAttacker(character, *character.mAttack) {
        mAttacker.mpBlockOverride = &mBlock;
    }
    DAMAGE_T damage() {
        DAMAGE_T record;
        record.mAttacker = &mAttacker;
        record.mDamage = 40.0f;
        record.mFx[0] = &mBlock.mFx[0];
        return record;
    }
    cAttackData mBlock;
    cAttackerCharacter mAttacker;
};

// Without the barrier flag chargeBurst leaves the hit as it is. With it the gauge goes from 0 to
// 0.5 and then to 1, the record loses its damage and the guard effect replaces its first entry.
// Each hit needs a new record for that reason. The burst effect belongs to the step that reaches
// 1.
TEST_F(ClothWeaponTest, BurstGaugeFillsOnlyWhileTheBarrierIsUp) {
    mSpec = std::make_unique<sSpec>();
    addEffect("Effect/Common/Character/Yorune/RizavodiBurstFull.eft");
    ClothOwner& heroine = owner(Vec3(), true);
    cChrRizavodi& cloth = heroine.mCloth;
    heroine.getMainLife()->mHpMaxFunc = [] { return 1u; };
    tCharacter& foe = *creature(Vec3(100, 0, 0));
    BurstAttacker attacker(foe);

    DAMAGE_T damage = attacker.damage();
    cloth.chargeBurst(damage);
    EXPECT_EQ(cloth.mBurstGauge, 0.0f);
    EXPECT_EQ(damage.mDamage, 40.0f) << "without the barrier the hit is untouched";

    heroine.setFlag(7, cChrRizavodi::USER_FLAG_BARRIER);
    cloth.chargeBurst(damage);
    EXPECT_FLOAT_EQ(cloth.mBurstGauge, 0.5f) << "half her maximum HP";
    EXPECT_EQ(damage.mDamage, 0.0f);
    ASSERT_NE(damage.mFx[0], nullptr);
    EXPECT_EQ(damage.mFx[0]->mEffect,
              Vx::hashString("Effect/Common/Character/Yorune/RizavodiBarrier_Guard.eft"));
    EXPECT_EQ(damage.mFx[0]->mSound, attacker.mBlock.mFx[0].mSound) << "no entry 615: the hit's own sound";
    EXPECT_TRUE(heroine.mEffects.empty());

    // Crossing full: the burst effect once, and the ribbon glows after the next updateA.
    damage = attacker.damage();
    cloth.chargeBurst(damage);
    EXPECT_EQ(cloth.mBurstGauge, 1.0f);
    EXPECT_EQ(heroine.mEffects.size(), 1u);
    cloth.afterUpdateA();
    EXPECT_TRUE(cloth.mRibbon->mFlag & tRizavodi::FLAG_BURST);
    damage = attacker.damage();
    cloth.chargeBurst(damage);
    EXPECT_EQ(heroine.mEffects.size(), 1u) << "a full gauge spawns no second one";
    heroine.restoreLife();
    EXPECT_EQ(cloth.mBurstGauge, 0.0f);
    cloth.afterUpdateA();
    EXPECT_FALSE(cloth.mRibbon->mFlag & tRizavodi::FLAG_BURST);
}

// The gain is the block's power over her maximum HP, times a factor for the attacker's name: 200 /
// 100 x 0.07 = 0.14 for these three names. The boost of 50 is a percentage and multiplies by 1.5,
// which gives 0.21.
TEST_F(ClothWeaponTest, BurstGainOfTheOmizuchiFamilyAndTheBoost) {
    mSpec = std::make_unique<sSpec>();
    ClothOwner& heroine = owner(Vec3(), true);
    cChrRizavodi& cloth = heroine.mCloth;
    heroine.setFlag(7, cChrRizavodi::USER_FLAG_BARRIER);
    heroine.getMainLife()->mHpMaxFunc = [] { return 100u; };
    tCharacter& foe = *creature(Vec3(100, 0, 0));
    BurstAttacker attacker(foe);
    attacker.mBlock.mPower = 200;
    for (const char* name : {"Omizuchi", "OmizuchiDo", "OmizuchiKa"}) {
        foe.mNameHash = Vx::hashString(name);
        cloth.mBurstGauge = 0.0f;
        DAMAGE_T damage = attacker.damage();
        cloth.chargeBurst(damage);
        EXPECT_NEAR(cloth.mBurstGauge, 200 * 0.01f * 0.07f, 1e-6f) << name;
    }
    cEnchantDatabase boost("RizavodiBoost", 0);
    // The list keeps the address of a local object while mSpec belongs to the fixture, so the
    // entry has to be cleared before the test returns. The foe keeps the loop's last name, hence
    // 0.07 in the sums below.
    mSpec->getCharacter()->mActiveEnchants.push_back({&boost, 50, 0});
    cloth.mBurstGauge = 0.0f;
    DAMAGE_T damage = attacker.damage();
    cloth.chargeBurst(damage);
    EXPECT_NEAR(cloth.mBurstGauge, 200 * 0.01f * 0.07f * 1.5f, 1e-6f);
    // Only a player's enchantments count.
    heroine.mbPlayer = false;
    cloth.mBurstGauge = 0.0f;
    damage = attacker.damage();
    cloth.chargeBurst(damage);
    EXPECT_NEAR(cloth.mBurstGauge, 200 * 0.01f * 0.07f, 1e-6f);
    mSpec->getCharacter()->mActiveEnchants.clear();
}

}  // namespace
}  // namespace yoha::test
