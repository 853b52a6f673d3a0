// The cloth through the frame loop: thrown at a creature, holding it, smashing it down and
// coming back; thrown at a swing hook, swinging the owner around it; and the action heroine's
// own cloth, on her model's joints, thrown at a creature.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ClothOwner.h"
#include "character/tChrPreProcess.h"
#include "character/tYoruneHunt.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "heroine/cloth/cRizavodiActHold.h"
#include "heroine/cloth/cRizavodiActSwing.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = 3.14159265f;

class ClothFrameTest : public ClothOwnerWorld {
protected:
    void SetUp() override {
        ClothOwnerWorld::SetUp();
        auto* pre = new tChrPreProcess();
        mTasks->add(pre, tChrPreProcess::kTaskList);
        mCharacters->mPreProcess = pre;
        mStage = &addStage();
    }
    // Frames until the test holds or the count runs out; the frames run.
    template <class Fn>
    int runUntil(Fn&& done, int most) {
        int frames = 0;
        while (!done() && frames < most) {
            mTasks->updateFrame();
            ++frames;
        }
        return frames;
    }
};

TEST_F(ClothFrameTest, AThrownClothHoldsACreatureSmashesItDownAndComesBack) {
    setShapes(*mStage, GroundShapes().floor(0.0f, -3000.0f, 3000.0f));
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    // On the side she faces.
    tCharacter& foe = *creature(Vec3(heroine.checkCameraFacing() ? 250.0f : -250.0f, 0, 0));
    mTasks->updateFrame();
    cChrRizavodi& cloth = heroine.mCloth;
    cloth.throwCloth(kNaN);
    ASSERT_EQ(cloth.getTip()->mHomingId, foe.getId());

    runUntil([&] { return cloth.getAction() != nullptr; }, 30);
    auto* hold = dynamic_cast<cRizavodiActHold*>(cloth.getAction());
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(cloth.getHeldCharacter(), &foe);

    ASSERT_TRUE(hold->startSmash());
    hold->getComponent<cRizavodiActHold::cComSmash>(cRizavodiActHold::COM_SMASH)
        ->play(40.0f, 0, 0.0f, 3.6f * kPi);
    runUntil([&] { return cloth.getHoldState() != 1; }, 60);
    EXPECT_EQ(cloth.getHoldState(), 2) << "struck the ground";
    EXPECT_NEAR(foe.getPosition().y, 0.0f, 1.0f);

    // The smash's strike: her attack armed around the held creature, as her smash script does,
    // reaches it through the frame's hit step and the creature plays a damage reaction.
    cAttackData strike;
    heroine.mAttack->start(&strike, 0, 0.0f);
    heroine.mAttack->addCollisionSphere(Vx::cAttachment(foe.mCenter), 100.0f);
    runUntil([&] { return foe.mAction >= 40 && foe.mAction <= 49; }, 5);
    EXPECT_GE(foe.mAction, 40) << "a damage reaction";
    EXPECT_LE(foe.mAction, 49) << "a damage reaction";

    cloth.retract();
    EXPECT_EQ(cloth.getAction(), nullptr);
    runUntil([&] { return cloth.mRibbon->mState == tRizavodi::STATE_STOWED; }, 120);
    EXPECT_EQ(cloth.mRibbon->mState, tRizavodi::STATE_STOWED);
    EXPECT_TRUE(foe.mUpdateCallbacks.empty());
}

TEST_F(ClothFrameTest, AThrowAtASwingHookSwingsTheOwnerAroundIt) {
    // A small block above and ahead whose face is a swing hook.
    iBgObject& block = addObject(*mStage);
    block.mpHook = std::make_unique<cBoHook>();
    block.mpHook->setAction("Swing");
    setShapes(*mStage,
              GroundShapes()
                  .floor(0.0f, -3000.0f, 3000.0f)
                  .quad({300, 200, -500}, {300, 200, 500}, {300, 600, 500}, {300, 600, -500}, &block));
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    mTasks->updateFrame();
    cChrRizavodi& cloth = heroine.mCloth;
    cloth.throwCloth(kPi * 0.25f);  // up and ahead, into the block
    runUntil([&] { return cloth.getAction() != nullptr; }, 30);
    auto* swing = dynamic_cast<cRizavodiActSwing*>(cloth.getAction());
    ASSERT_NE(swing, nullptr);
    const Vec3 grip = cloth.getTip()->getHit()->mPosition;
    runUntil([] { return false; }, 20);
    ASSERT_EQ(cloth.getAction(), swing) << "still swinging";
    EXPECT_NEAR(Vec3::distance(heroine.getPosition(), grip), swing->mRadius, 30.0f);
    EXPECT_NE(swing->mAngularVelocity, 0.0f);
}

// The action heroine made by the manager carries her cloth on her own model's joints: under the
// frame loop its anchors stand on her collars and hip, the throw leaves her right hand, homes on
// the creature ahead and holds it, and called in the cloth comes back to her.
TEST_F(ClothFrameTest, TheActionHeroineThrowsHerOwnClothAtACreature) {
    setShapes(*mStage, GroundShapes().floor(0.0f, -3000.0f, 3000.0f));
    auto* heroine = dynamic_cast<tYoruneHunt*>(player("Yorune", 0, 0, 0));
    ASSERT_NE(heroine, nullptr);
    heroine->loadModel(modelPath());
    place(*heroine, Vec3(0, 0, 0));
    tCharacter& foe = *creature(Vec3(heroine->checkCameraFacing() ? 250.0f : -250.0f, 0, 0));
    runUntil([] { return false; }, 3);  // her start makes the ribbon, its own start follows
    cChrRizavodi& cloth = heroine->mRizavodi;
    ASSERT_EQ(cChrRizavodi::findOf(*heroine), &cloth);
    ASSERT_NE(cloth.mRibbon, nullptr);
    ASSERT_EQ(cloth.mRibbon->mPoints.size(), 11u);
    const struct {
        size_t mPoint;
        const char* mJoint;
        Vec3 mOffset;
    } anchors[] = {{0, "R_Collar", {-27.0f, -34.0f, 3.0f}},
                   {5, "Hip", {0.0f, 35.0f, 55.0f}},
                   {10, "L_Collar", {27.0f, -34.0f, 3.0f}}};
    for (const auto& a : anchors) {
        SCOPED_TRACE(a.mPoint);
        expectNear(cloth.mRibbon->mPoints[a.mPoint].mPosition,
                   heroine->createJointAttachment(a.mJoint, a.mOffset).getPosition(), 0.01f);
    }

    cloth.throwCloth(kNaN);
    ASSERT_EQ(cloth.getTip()->mHomingId, foe.getId());
    EXPECT_LT(Vec3::distance(cloth.getTip()->mAnchorAttachment.getPosition(),
                             heroine->getJointMatrix("R_Hand").getTranslation()),
              10.0f)
        << "thrown from her right hand";
    runUntil([&] { return cloth.getAction() != nullptr; }, 30);
    ASSERT_NE(dynamic_cast<cRizavodiActHold*>(cloth.getAction()), nullptr);
    EXPECT_EQ(cloth.getHeldCharacter(), &foe);

    cloth.retract();
    runUntil([&] { return cloth.mRibbon->mState == tRizavodi::STATE_STOWED; }, 120);
    EXPECT_EQ(cloth.mRibbon->mState, tRizavodi::STATE_STOWED);
    EXPECT_EQ(cloth.getHeldCharacter(), nullptr);
    EXPECT_TRUE(foe.mUpdateCallbacks.empty());
    EXPECT_LT(heroine->getState(), Vx::Task::STATE_DYING);
}

}  // namespace
}  // namespace yoha::test
