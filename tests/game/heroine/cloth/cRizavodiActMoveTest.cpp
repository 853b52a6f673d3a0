/*
 * Drives the cloth's lerp, swing and roll actions by hand and checks what they do to the owner's
 * position, angles and launch speeds, and to the cloth's tip. A hit set up with fieldHit turns
 * into an action in updateAction, while startRoll makes its action directly. After that onMove
 * advances a lerp or a swing by one frame, and afterUpdateA carries a roll's length and angle into
 * the tip. The later tests end an action and check the state it leaves her in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ClothOwner.h"
#include "heroine/cloth/cRizavodiActLerp.h"
#include "heroine/cloth/cRizavodiActRoll.h"
#include "heroine/cloth/cRizavodiActSwing.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

class ClothMoveTest : public ClothOwnerWorld {
protected:
    // One movement hook, then her centre follows her as the frame's model update does.
    void move(ClothOwner& heroine) const {
        heroine.mCloth.onMove();
        heroine.mCenter = heroine.getPosition() + mCentreOffset;
    }
    // Written by lerpTo and read by move, so lerpTo has to run first.
    Vec3 mCentreOffset;

    // A lerp toward a stage hit whose goal lies the distance ahead of her along +x.
    cRizavodiActLerp& lerpTo(ClothOwner& heroine, float distance) {
        cChrRizavodi& cloth = heroine.mCloth;
        mCentreOffset = heroine.mCenter - heroine.getPosition();
        cloth.getTip()->mStretchDirection = Vec3(1, 0, 0);
        const float r = static_cast<float>(heroine.mDatabase->mFieldRadius);
        // The hit sits one field radius beyond the wanted distance because the lerp stops her that
        // far short of it: for 200 the hit lies at 200 + r and she ends at 200.
        fieldHit(cloth, heroine.mCenter + Vec3(distance + r, 0, 0), "Lerp");
        cloth.updateAction();
        auto* lerp = dynamic_cast<cRizavodiActLerp*>(cloth.getAction());
        EXPECT_NE(lerp, nullptr);
        return *lerp;
    }
};

TEST_F(ClothMoveTest, LerpLastsFromFourToSixteenFramesByDistance) {
    // The durations fit 4 + 0.03 * distance, held at 16: 200 gives 10, 400 gives 16, and 900 would
    // give 31 but stays at 16.
    const struct {
        float mDistance;
        float mDuration;
    } cases[] = {{0, 4}, {200, 10}, {400, 16}, {900, 16}};
    for (const auto& c : cases) {
        ClothOwner& heroine = owner(Vec3(0, 0, 0));
        cRizavodiActLerp& lerp = lerpTo(heroine, c.mDistance);
        EXPECT_TRUE(lerp.isMoving()) << "not started yet";
        // This first move starts the lerp, so its duration is read only afterwards.
        move(heroine);
        EXPECT_FLOAT_EQ(lerp.mProgress.mDuration, c.mDuration) << c.mDistance;
        int frames = 1;
        // The limit of 40 ends the loop even if the lerp never arrives; the frame check below then
        // fails.
        while (lerp.isMoving() && frames < 40) {
            move(heroine);
            ++frames;
        }
        EXPECT_LE(frames, static_cast<int>(c.mDuration) + 1);
        expectNear(heroine.getPosition(), Vec3(c.mDistance, 0, 0), 1e-2f);
        // Arrived: further steps leave her alone.
        heroine.setPosition(Vec3(5, 5, 0));
        move(heroine);
        expectNear(heroine.getPosition(), Vec3(5, 5, 0), 0.0f);
    }
}

TEST_F(ClothMoveTest, LerpCarriesHerMomentumDyingByAQuarterEachFrame) {
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    heroine.mPosDelta = Vec3(6, 0, 0);
    heroine.setFrameDelta(1.0f);
    // With no distance to cover, whatever moves her is momentum. Each frame adds a quarter of the
    // one before, 7.96875 in all after four.
    lerpTo(heroine, 0.0f);
    float last = 0.0f;
    for (const float added : {6.0f, 1.5f, 0.375f, 0.09375f}) {
        move(heroine);
        EXPECT_NEAR(heroine.getPosition().x - last, added, 1e-4f);
        last = heroine.getPosition().x;
    }
}

TEST_F(ClothMoveTest, SwingKeepsItsSpeedWithinEightDegreesAndSettlesTo350) {
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    cChrRizavodi& cloth = heroine.mCloth;
    fieldHit(cloth, Vec3(200, 500, 0), "Swing", Vec3(0, -1, 0));
    cloth.updateAction();
    auto* swing = dynamic_cast<cRizavodiActSwing*>(cloth.getAction());
    ASSERT_NE(swing, nullptr);
    EXPECT_EQ(swing->mAngularVelocity, 0.0f);
    // Only the size is checked, so the test leaves open which way she swings first.
    EXPECT_EQ(std::fabs(swing->mAngularAcceleration), 0.1f);
    float fastest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        // Read before the move, because she is placed on the radius the action held going in, and
        // the same call may already ease it toward 350.
        const float radius = swing->mRadius;
        cloth.onMove();
        fastest = std::max(fastest, std::fabs(swing->mAngularVelocity));
        // She hangs on the radius from the grip.
        EXPECT_NEAR(Vec3::distance(heroine.getPosition(), Vec3(200, 500, 0)), radius, 0.01f);
    }
    // Equality shows that the limit is actually reached, not merely respected.
    EXPECT_FLOAT_EQ(fastest, 8.0f);
    EXPECT_NEAR(swing->mRadius, 350.0f, 0.5f);

    // Finished without a parameter: launched at speed 0.
    heroine.mPosDelta = Vec3(5, 3, 0);
    cloth.finishAction();
    EXPECT_EQ(heroine.mVelocity3.mSpeed, 0.0f);
    EXPECT_EQ(heroine.mVelocity1.mSpeed, 0.0f);
    EXPECT_EQ(heroine.mVelocity1.mAcceleration, -0.98f);
}

TEST_F(ClothMoveTest, SwingLaunchFollowsHerLastMovementScaledByTheFinishParameter) {
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    cChrRizavodi& cloth = heroine.mCloth;
    fieldHit(cloth, Vec3(200, 500, 0), "Swing", Vec3(0, -1, 0));
    cloth.updateAction();
    for (int i = 0; i < 10; ++i) cloth.onMove();
    heroine.mPosDelta = Vec3(3, 2, 4);
    // The parameter is only stored here; preUpdate then finishes the action with it.
    cloth.setFinishParam(Vx::Vec2(2, 3));
    cloth.preUpdate();
    EXPECT_EQ(cloth.getAction(), nullptr);
    // The ground part of the movement, (3, 4) in x and z, has length 5 and is scaled by 2 to 10.
    // The rise of 2 is scaled by 3 to 6.
    EXPECT_NEAR(heroine.mVelocity3.mSpeed, 10.0f, 1e-4f);
    EXPECT_NEAR(heroine.mVelocity1.mSpeed, 6.0f, 1e-4f);
    // The angle comes from the unscaled x and y movement: about -33.7 - 90 = -123.7 degrees.
    EXPECT_NEAR(heroine.mVelocity3.mAngle, std::atan2(-2.0f, 3.0f) * 57.2957764f - 90.0f, 1e-3f);
}

TEST_F(ClothMoveTest, RollGrowsFromItsJointAndOnlyWhereNoActionIs) {
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    cChrRizavodi& cloth = heroine.mCloth;
    const Vx::cAttachment joint = heroine.createJointAttachment("Hip", Vec3());
    cloth.startRoll(joint);
    EXPECT_EQ(cloth.mRibbon->mState, tRizavodi::STATE_OUT);
    auto* roll = dynamic_cast<cRizavodiActRoll*>(cloth.getAction());
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->mHitId, 0u);
    roll->mLength.play(1, 10.0f, 0, 0.0f, 0.0f, 200.0f, true);
    roll->mAngle.setValue(-90.0f);
    // Twelve updates are enough for the length to reach its end value of 200.
    for (int i = 0; i < 12; ++i) cloth.afterUpdateA();
    const cRizavodiTopEx& tip = *cloth.getTip();
    EXPECT_NEAR(tip.mLength, 200.0f, 1e-3f);
    // Turned a quarter about +z: the frame's second row points along +x.
    expectNear(tip.mStretchDirection, Vec3(1, 0, 0), 1e-4f);
    expectNear(tip.getTarget(), joint.getPosition() + Vec3(200, 0, 0), 1e-2f);

    // Any owner action change ends it.
    heroine.mAction = 7;
    cloth.onActionStart();
    EXPECT_EQ(cloth.getAction(), nullptr);

    // With another action the roll only puts the cloth out.
    fieldHit(cloth, Vec3(200, 100, 0), "Lerp");
    cloth.updateAction();
    const iRizavodiAct* lerp = cloth.getAction();
    // Moved off STATE_OUT first, so that finding it again below proves startRoll set it.
    cloth.mRibbon->mState = tRizavodi::STATE_RETURNING;
    cloth.startRoll(joint);
    EXPECT_EQ(cloth.mRibbon->mState, tRizavodi::STATE_OUT);
    EXPECT_EQ(cloth.getAction(), lerp);
}

TEST_F(ClothMoveTest, AnEndingActionSquaresHerToTheSideView) {
    ClothOwner& heroine = owner(Vec3(0, 0, 0));
    cChrRizavodi& cloth = heroine.mCloth;
    fieldHit(cloth, Vec3(200, 500, 0), "Lerp", Vec3(0, -1, 0));
    cloth.updateAction();
    heroine.setPosition(Vec3(10, 20, 30));
    heroine.mAngle = Vec3(12, 200, 7);
    // Finishing keeps x and y but drops the depth of 30 to 0, and clears the 12 and 7 degree
    // tilts.
    cloth.finishAction();
    expectNear(heroine.getPosition(), Vec3(10, 20, 0), 0.0f);
    expectNear(heroine.mAngle, Vec3(0, -90, 0), 0.0f);  // 200 wraps to -160
}

}  // namespace
}  // namespace yoha::test
