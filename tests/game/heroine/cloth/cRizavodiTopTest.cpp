/*
 * Checks the chains of points that form the cloth's two ends, the far end and the tip that is
 * thrown. Most tests step the ribbon frame by frame and compare the displayed points with
 * positions worked out independently here. The tip's behaviour follows the ribbon's state: a throw
 * raises its stretch from 0 to 1, returning brings it back to 0, and the update after that stows
 * the cloth. Several tests set the stretch, target or bow directly to look at one part of the
 * shape alone, and must then step once before the points show it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "ClothFixture.h"
#include "heroine/cloth/cRizavodiPoint.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

class ClothEndTest : public ClothWorld {};

TEST_F(ClothEndTest, WithoutWindTheFarEndSettlesStraightDownInLinksOfOneTwentyFourthOfTheCloth) {
    tRizavodi& ribbon = *heroine().mRibbon;
    cRizavodiTop& end = *ribbon.mFarEnd;
    ribbon.setFrameDelta(1.0f);
    for (int frame = 0; frame < 600; ++frame) {
        // Only the far end is updated here, so the ribbon's clock is advanced by hand and the wind
        // is set to zero before each update.
        ribbon.mTimePrev = ribbon.mTime;
        ribbon.mTime += 1.0f;
        ribbon.mWindStrength = 0.0f;
        end.update();
    }
    ASSERT_EQ(end.getCount(), 24u);
    EXPECT_FLOAT_EQ(end.mLinkLength.mCurrent, 6.25f);
    const Vec3 anchor = ribbon.mPoints.back().mPosition;
    for (uint32_t i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        // Point 0 already hangs one link below the anchor, hence i + 1: the first lies 6.25 down
        // and the last 24 * 6.25 = 150.
        expectNear(end.mChain[i].mDisplay, anchor - Vec3(0.0f, 6.25f * static_cast<float>(i + 1), 0.0f), 0.05f);
    }
}

TEST_F(ClothEndTest, TheTipRunsTwentyFourPointsStowedAndSixtyFourOut) {
    tRizavodi& ribbon = *heroine().mRibbon;
    cRizavodiTopEx& tip = *ribbon.mTip;
    EXPECT_EQ(tip.getCapacity(), 64u);
    EXPECT_EQ(ribbon.mFarEnd->getCapacity(), 24u);
    EXPECT_EQ(tip.getCount(), 24u);
    EXPECT_EQ(tip.mDirection, cRizavodiTop::kTipDirection);
    EXPECT_EQ(ribbon.mFarEnd->mDirection, cRizavodiTop::kFarDirection);
    // Compared as bits because an ordinary float comparison cannot tell minus zero, 0x80000000,
    // from plus zero.
    EXPECT_EQ(std::bit_cast<uint32_t>(cRizavodiTop::kTipDirection.x), 0xBEBA6B51u);
    EXPECT_EQ(std::bit_cast<uint32_t>(cRizavodiTop::kFarDirection.y), 0x80000000u);

    steps(ribbon, 30);
    throwBy(ribbon, Vec3(300.0f, 0.0f, 0.0f));
    // The count changes with the throw itself, before any further step.
    EXPECT_EQ(tip.getCount(), 64u);
    steps(ribbon, 3);
    // Every one of the 64 points lies on the stretched cloth's line or its wave.
    const Vec3 from = tip.mAnchorAttachment.getPosition();
    // The bound is the 300 of the throw plus the wave's greatest offset of 70, with 1 to spare.
    for (uint32_t i = 0; i < 64; ++i) EXPECT_LT(Vec3::distance(tip.mChain[i].mDisplay, from), 300.0f + 71.0f);
    EXPECT_GT(tip.mChain[63].mDisplay.x, from.x);
}

TEST_F(ClothEndTest, WrapCoilsBothEndsAroundTheOwnerAndEasesTheLinksBack) {
    // Standing away from the origin makes the matrix translation count in the expected positions.
    cChrRizavodi& cloth = heroine(Vec3(50.0f, 0.0f, 0.0f));
    tRizavodi& ribbon = *cloth.mRibbon;
    steps(ribbon, 10);
    const Vx::Matrix& m = cloth.mOwner->mMatrix;
    const Vec3 r0(m.r0.x, m.r0.y, m.r0.z), r1(m.r1.x, m.r1.y, m.r1.z), r2(m.r2.x, m.r2.y, m.r2.z);
    const Vec3 r3 = m.getTranslation();
    const Vec3 a = r3 + r2 * 30.0f;
    const Vec3 b = r3 - r2 * 30.0f;
    constexpr float kPi = std::numbers::pi_v<float>;
    struct CASE {
        const char* mName;
        cRizavodiTop* mEnd;
        float mStart;
    };
    // The two starting angles differ by pi, so the ends coil half a turn apart instead of lying on
    // each other.
    const CASE cases[] = {{"far end", ribbon.mFarEnd.get(), 1.5f * kPi}, {"tip", ribbon.mTip.get(), 2.5f * kPi}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        cRizavodiTop& end = *c.mEnd;
        const Vec3 current = end.mChain[5].mCurrent;
        end.wrap(m);
        for (uint32_t i : {0u, 11u, 23u}) {
            const float o = static_cast<float>(i) / 23.0f;
            const float angle = c.mStart - 2.0f * kPi * o;
            // Along the 24 points o runs from 0 to 1, which makes one full turn while the centre
            // slides from a to b and the radius shrinks from 150 to 15. Point 11 has o = 11/23 and
            // a radius of about 85.4.
            const Vec3 expected = a + (b - a) * o + (r1 * std::cos(angle) + r0 * std::sin(angle)) * (150.0f - 135.0f * o);
            expectNear(end.mChain[i].mDisplay, expected, 1e-3f);
            // With the previous position equal to the displayed one, the coil itself does not
            // count as movement; the only speed is the 50 given against r2.
            EXPECT_EQ(end.mChain[i].mPrevious, end.mChain[i].mDisplay);
            expectNear(end.mChain[i].mVelocity, r2 * -50.0f, 1e-4f);
        }
        EXPECT_EQ(end.mChain[5].mCurrent, current) << "the current positions stay";
        float length = 0.0f;
        for (uint32_t i = 1; i < 24; ++i) length += Vec3::distance(end.mChain[i].mDisplay, end.mChain[i - 1].mDisplay);
        EXPECT_TRUE(end.mLinkLength.isActive());
        // The 23 gaps are summed but divided by the 24 points. The links begin at that length, so
        // the coil does not snap to the resting 150 / 24 = 6.25.
        EXPECT_NEAR(end.mLinkLength.mStart, length / 24.0f, 1e-3f);
        EXPECT_FLOAT_EQ(end.mLinkLength.mEnd, 6.25f);
        EXPECT_FLOAT_EQ(end.mLinkLength.mDuration, 60.0f);
        EXPECT_EQ(end.mLinkLength.mKind, Vx::iEasing::Parabolic);
    }
    // Two steps more than the 60 frames the easing lasts.
    steps(ribbon, 62);
    EXPECT_FLOAT_EQ(ribbon.mFarEnd->mLinkLength.mCurrent, 6.25f);
}

// The stretch as the tip leaves it after each update.
std::vector<float> stretchTrace(tRizavodi& ribbon, int frames) {
    std::vector<float> trace;
    for (int i = 0; i < frames; ++i) {
        // Qualified because this is a free function outside the fixture.
        ClothWorld::step(ribbon);
        trace.push_back(ribbon.mTip->mStretch.mCurrent);
    }
    return trace;
}

TEST_F(ClothEndTest, AThrowStretchesOverEightFramesAndReturnsOverEightFromWhereverItStood) {
    tRizavodi& ribbon = *heroine().mRibbon;
    cRizavodiTopEx& tip = *ribbon.mTip;
    step(ribbon);
    throwBy(ribbon, Vec3(400.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(tip.mStretch.mDuration, 8.0f);
    // A pass shows its start on its first update and its end once its eight frames have run.
    const std::vector<float> out = stretchTrace(ribbon, 10);
    EXPECT_EQ(out[0], 0.0f);
    for (int i = 1; i < 8; ++i) EXPECT_GT(out[i], out[i - 1]) << i;
    EXPECT_LT(out[7], 1.0f);
    EXPECT_EQ(out[8], 1.0f);
    EXPECT_EQ(out[9], 1.0f);

    struct CASE {
        const char* mName;
        int mOutFrames;
    };
    for (const CASE& c : {CASE{"full stretch", 10}, CASE{"half way out", 4}}) {
        SCOPED_TRACE(c.mName);
        // The first case arrives with the cloth still out from the throw above, so it is put away
        // before being thrown again.
        ribbon.setState(tRizavodi::STATE_STOWED);
        steps(ribbon, 2);
        throwBy(ribbon, Vec3(400.0f, 0.0f, 0.0f));
        steps(ribbon, c.mOutFrames);
        const float from = tip.mStretch.mCurrent;
        ribbon.setState(tRizavodi::STATE_RETURNING);
        // A return takes eight frames whatever the stretch it starts from, so a cloth caught half
        // way out comes back more slowly.
        EXPECT_FLOAT_EQ(tip.mStretch.mStart, from);
        EXPECT_FLOAT_EQ(tip.mStretch.mDuration, 8.0f);
        // Nine updates cover the starting value and the eight frames after it. The state is still
        // returning at the end, because the stretch reaching 0 is acted on one update later.
        const std::vector<float> back = stretchTrace(ribbon, 9);
        EXPECT_EQ(back[0], from);
        EXPECT_EQ(back[8], 0.0f);
        EXPECT_EQ(ribbon.mState, tRizavodi::STATE_RETURNING);
        step(ribbon);
        EXPECT_EQ(ribbon.mState, tRizavodi::STATE_STOWED) << "home once the stretch has run out";
        EXPECT_EQ(tip.getCount(), 24u);
    }
}

TEST_F(ClothEndTest, FullStretchIsStraightAndNoStretchLiesOnTheWaveAroundTheHand) {
    tRizavodi& ribbon = *heroine().mRibbon;
    cRizavodiTopEx& tip = *ribbon.mTip;
    step(ribbon);
    throwBy(ribbon, Vec3(320.0f, 0.0f, 0.0f));
    const Vec3 from = tip.mAnchorAttachment.getPosition();
    const Vec3 to = tip.getTarget();
    tip.mbHitTest = false;

    tip.setStretchNow(1.0f);
    step(ribbon);
    for (uint32_t i = 0; i < 64; ++i) {
        SCOPED_TRACE(i);
        // Dividing by 63, the number of gaps, puts point 0 on the hand and point 63 exactly on the
        // target.
        expectNear(tip.mChain[i].mDisplay, from + (to - from) * (static_cast<float>(i) / 63.0f), 1e-3f);
    }

    // Seen down -z, the wave turns about the cloth's line in the (y, z) plane.
    tip.setStretchNow(0.0f);
    step(ribbon);
    expectNear(tip.mChain[0].mDisplay, from + Vec3(0.0f, 0.0f, 70.0f), 1e-3f);
    // The wave has died out by the middle of the cloth: point 32 has u = 32/63, just past one
    // half. With no stretch the line itself shrinks to the hand, so these points all lie there.
    for (uint32_t i = 32; i < 64; ++i) expectNear(tip.mChain[i].mDisplay, from, 1e-3f);
    const float u = 10.0f / 63.0f;
    const float e = 2.0f * u;
    // The wave fades by a smoothstep over the first half. For point 10, e is about 0.317, and the
    // amplitude falls from 70 to about 53.3.
    const float amplitude = (1.0f - (3.0f - 2.0f * e) * e * e) * 70.0f;
    EXPECT_NEAR(Vec3::distance(tip.mChain[10].mDisplay, from), amplitude, 1e-3f);
    EXPECT_LT(amplitude, 70.0f);
}

TEST_F(ClothEndTest, TheBowTrailsTheMotionAndStartsFromRestOnEveryThrow) {
    tRizavodi& ribbon = *heroine().mRibbon;
    cRizavodiTopEx& tip = *ribbon.mTip;
    step(ribbon);
    // The second round fails if the midpoint remembered from the first throw leaks into the next
    // one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        throwAt(ribbon, Vec3());
        const Vec3 from = tip.mAnchorAttachment.getPosition();
        tip.setTarget(from + Vec3(300.0f, 0.0f, 0.0f));
        tip.mStretchDirection = Vec3(1.0f, 0.0f, 0.0f);
        tip.mbHitTest = false;
        tip.setStretchNow(1.0f);
        tip.mBow = 1.0f;
        step(ribbon);
        expectNear(tip.mChain[0].mDisplay, from, 1e-3f);
        // At rest: the straight line.
        expectNear(tip.mChain[21].mDisplay, from + Vec3(300.0f * 21.0f / 63.0f, 0.0f, 0.0f), 1e-3f);
        // The target sweeps up 20 a frame: the midpoint moves 10 a frame and the middle of the
        // cloth hangs behind it by what the midpoint moved since the frame before.
        for (int frame = 1; frame <= 3; ++frame) {
            tip.setTarget(from + Vec3(300.0f, 20.0f * static_cast<float>(frame), 0.0f));
            step(ribbon);
        }
        const float u = 21.0f / 63.0f;
        const float a = std::fabs(2.0f * u - 1.0f);
        const Vec3 line = from + Vec3(300.0f, 60.0f, 0.0f) * u;
        // At point 21 a is 1/3, so the bow has 8/9 of its full weight. The line stands 20 up there
        // and the cloth lags 8.89 behind it, at about 11.11.
        expectNear(tip.mChain[21].mDisplay, line + Vec3(0.0f, -10.0f * (1.0f - a * a), 0.0f), 1e-3f);
        tip.mBow = -1.0f;
        // Another rise of 20 keeps the midpoint moving 10 a frame, so only the sign of the bow
        // differs from the check above.
        tip.setTarget(from + Vec3(300.0f, 80.0f, 0.0f));
        step(ribbon);
        const Vec3 line2 = from + Vec3(300.0f, 80.0f, 0.0f) * u;
        SCOPED_TRACE("a negative bow leads");
        expectNear(tip.mChain[21].mDisplay, line2 + Vec3(0.0f, 10.0f * (1.0f - a * a), 0.0f), 1e-3f);
        ribbon.setState(tRizavodi::STATE_RETURNING);
        // Enough for the eight-frame return and the update that stows the cloth, so the next round
        // starts from a stowed one.
        steps(ribbon, 12);
        ASSERT_EQ(ribbon.mState, tRizavodi::STATE_STOWED);
    }
}

TEST_F(ClothEndTest, ComingHomeTheTipDriftsAwayFromItsAnchorAndEasesItsLinks) {
    tRizavodi& ribbon = *heroine().mRibbon;
    cRizavodiTopEx& tip = *ribbon.mTip;
    step(ribbon);
    throwBy(ribbon, Vec3(300.0f, 0.0f, 0.0f));
    steps(ribbon, 10);
    ribbon.setState(tRizavodi::STATE_RETURNING);
    while (tip.mStretch.mCurrent >= 1e-5f) step(ribbon);
    // The next update sends the cloth home; watch the chain as that update finds it.
    Vec3 before[24];
    // Copied now because the step below moves the points. Only the first 24 of the 64 matter, as
    // those are the ones a stowed tip keeps.
    for (uint32_t i = 0; i < 24; ++i) before[i] = tip.mChain[i].mDisplay;
    ribbon.mWindStrength = 0.0f;
    step(ribbon);
    ASSERT_EQ(ribbon.mState, tRizavodi::STATE_STOWED);
    EXPECT_TRUE(tip.mLinkLength.isActive());
    EXPECT_FLOAT_EQ(tip.mLinkLength.mEnd, 150.0f / 24.0f);
    float length = 0.0f;
    for (uint32_t i = 1; i < 24; ++i) length += Vec3::distance(before[i], before[i - 1]);
    // As with wrap, the links start from the summed gaps over 24, here measured on the chain as it
    // lay before going home.
    EXPECT_NEAR(tip.mLinkLength.mStart, length / 24.0f, 1e-3f);
}

}  // namespace
}  // namespace yoha::test
