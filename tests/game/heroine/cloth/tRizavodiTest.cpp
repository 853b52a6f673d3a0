/*
 * Checks the ribbon's motion and the band built from it on the processor, with no drawing. The
 * tests get a dressed character from ClothWorld, move its owner with place, advance the ribbon
 * with step or steps, and then read its points, chains and easing values directly. The band tests
 * also call buildBand, which turns the current points and ends into vertices, so it has to follow
 * the steps whose result is examined. Where a test runs several cases, each dresses its own cloth
 * and kills it at the end, so that no state carries over. The last test counts heap allocations
 * through the address sanitizer's hooks and is skipped where those are absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ClothFixture.h"
#include "flow/sAction.h"
#include "heroine/cloth/cRizavodiPoint.h"
#include "model/cModel.h"

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand, under the same condition as its use, so that builds without the sanitizer do
// not need the symbol at link time.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace yoha::test {
namespace {

using Vx::Vec3;

// Allocations of the calling thread while counting, through the sanitizer's allocator hooks
// (the test build always runs under the address sanitizer).
thread_local bool tCountAllocations = false;
// Both variables are per thread, so allocations made by other threads during the count do not
// disturb it.
thread_local uint64_t tAllocations = 0;
#if defined(__SANITIZE_ADDRESS__)
// Runs inside the allocator on every allocation, so it must not allocate itself; it does no more
// than test a flag and add to a counter.
void onMalloc(const volatile void*, size_t) {
    if (tCountAllocations) ++tAllocations;
}
// The installer takes the hooks as a pair; frees are not counted, so this one is empty.
void onFree(const volatile void*) {}
bool allocationHooks() {
    // The static makes the installation happen once per process, however often this is called. The
    // hooks then stay in place, and tCountAllocations decides whether they count.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return installed;
}
#else
// False makes the allocation test skip itself instead of passing on a counter that nothing
// increments.
bool allocationHooks() {
    return false;
}
#endif

class RibbonTest : public ClothWorld {};

TEST_F(RibbonTest, AnchorsFollowTheirJointsAndTheLaggingOnesTrailTheWalk) {
    cChrRizavodi& cloth = heroine();
    tRizavodi& ribbon = *cloth.mRibbon;
    tCharacter& owner = *cloth.mOwner;
    step(ribbon);
    // Ten steps of 8 units take the owner to x = 80, so the lagging tail has a steady walk to
    // trail behind.
    for (int i = 1; i <= 10; ++i) {
        place(owner, Vec3(8.0f * static_cast<float>(i), 0.0f, 0.0f));
        step(ribbon);
    }
    // These are references into mPoints, so they show the new values after the further steps
    // below.
    const cRizavodiPoint& rigid = ribbon.mPoints[0];
    const cRizavodiPoint& lagging = ribbon.mPoints[2];
    EXPECT_EQ(rigid.mPosition, rigid.mAttachment.getPosition());
    EXPECT_EQ(rigid.mTail, rigid.mPosition) << "follow rate 0: rigid";
    EXPECT_EQ(lagging.mPosition, lagging.mAttachment.getPosition());
    // Kept as a value, because the same point is measured again after standing still and the two
    // lags are compared.
    const float walkingLag = lagging.mPosition.x - lagging.mTail.x;
    EXPECT_GT(walkingLag, 1.0f) << "the tail trails behind the walk";
    EXPECT_EQ(lagging.mTrail[0], lagging.mPosition + lagging.mSway);

    // The sway follows the owner's forward axis with the pulsing wind.
    const Vx::Matrix& m = owner.mMatrix;
    const Vec3 forward(m.r2.x, m.r2.y, m.r2.z);
    EXPECT_GT(Vec3::dot(lagging.mSway, forward), 0.0f);
    // A positive dot product and a vanishing cross product together mean that the sway points
    // along the forward axis. The limit scales with the sway's length, so a weak gust is judged as
    // strictly as a strong one.
    EXPECT_LT(Vec3::length(Vec3::cross(lagging.mSway, forward)), 1e-3f * Vec3::length(lagging.mSway));
    expectNear(lagging.mWorldDirection, Vec3::transformNormal(Vec3(0.0f, 0.0f, 1.0f), m), 1e-6f);

    // The owner stays where it is for these steps, so the lag can only shrink if the tail moves by
    // itself.
    steps(ribbon, 120);
    EXPECT_LT(std::fabs(lagging.mPosition.x - lagging.mTail.x), walkingLag)
        << "standing, the tail catches up";
}

TEST_F(RibbonTest, AnOwnerMovingThreeHundredInOneFrameSnapsTheWholeCloth) {
    struct CASE {
        float mMove;
        bool mSnaps;
    };
    // The two moves bracket the limit of 300: 299 has to stay an ordinary motion and 300.5 has to
    // snap.
    for (const CASE& c : {CASE{299.0f, false}, CASE{300.5f, true}}) {
        SCOPED_TRACE(c.mMove);
        cChrRizavodi& cloth = heroine();
        tRizavodi& ribbon = *cloth.mRibbon;
        // Lets the cloth settle first, so that what is measured after the jump comes from the
        // jump.
        steps(ribbon, 40);
        // The hand moves exactly as far as the owner does.
        place(*cloth.mOwner, Vec3(c.mMove, 0.0f, 0.0f));
        step(ribbon);
        // Comparing with mSnaps tests both directions: after a snap the fourth trail point has to
        // lie within 20 units of its anchor, and without one it has to be farther off.
        for (const cRizavodiPoint& point : ribbon.mPoints)
            EXPECT_EQ(Vec3::distance(point.mTrail[3], point.mPosition) < 20.0f, c.mSnaps);
        // The two ends have different types, so both are cast to the common base to share one
        // loop.
        for (const cRizavodiTop* end : {static_cast<const cRizavodiTop*>(ribbon.mFarEnd.get()),
                                        static_cast<const cRizavodiTop*>(ribbon.mTip.get())}) {
            // Unsnapped, the chain is laid out from the new anchor all the same, but with the
            // whole jump as its velocity: it would fling next frame. A snapped chain is laid
            // out afresh from its anchor, within the cloth's length of 150.
            float fastest = 0.0f;
            for (uint32_t i = 0; i < end->getCount(); ++i)
                fastest = std::max(fastest, std::fabs(end->mChain[i].mVelocity.x));
            EXPECT_EQ(fastest <= 150.0f, c.mSnaps) << fastest;
        }
        cloth.kill();
    }
}

TEST_F(RibbonTest, WindRateAndGravityEaseTowardRestOrMotion) {
    cChrRizavodi& cloth = heroine();
    tRizavodi& ribbon = *cloth.mRibbon;
    EXPECT_FLOAT_EQ(ribbon.mWindRate, 0.3f);
    EXPECT_FLOAT_EQ(ribbon.mGravity, 0.2f);
    step(ribbon);
    // One step at rest closes a hundredth of the gap: the wind rate goes from 0.3 to 0.3 - 0.001 =
    // 0.299 and gravity from 0.2 to 0.199.
    EXPECT_FLOAT_EQ(ribbon.mWindRate, 0.3f + 0.01f * (0.2f - 0.3f));
    EXPECT_FLOAT_EQ(ribbon.mGravity, 0.2f + 0.01f * (0.1f - 0.2f));
    // After 801 steps 0.99 to the power 801, about 0.0003, of the gap of 0.1 is left: some
    // 0.00003, inside the tolerance of 0.0001. Far fewer steps would fail the check.
    steps(ribbon, 800);
    EXPECT_NEAR(ribbon.mWindRate, 0.2f, 1e-4f);
    EXPECT_NEAR(ribbon.mGravity, 0.1f, 1e-4f);

    const float rate = ribbon.mWindRate;
    const float gravity = ribbon.mGravity;
    place(*cloth.mOwner, Vec3(5.0f, 0.0f, 0.0f));
    step(ribbon);
    // In motion the wind rate rises ten times faster than it falls, from 0.2 to about 0.21 in one
    // step, while gravity keeps its factor of 0.01 and reaches about 0.101.
    EXPECT_FLOAT_EQ(ribbon.mWindRate, rate + 0.1f * (0.3f - rate));
    EXPECT_FLOAT_EQ(ribbon.mGravity, gravity + 0.01f * (0.2f - gravity));
    // The owner has to move on every step, since a single step standing still would ease both
    // values back toward rest.
    for (int i = 2; i < 800; ++i) {
        place(*cloth.mOwner, Vec3(5.0f * static_cast<float>(i), 0.0f, 0.0f));
        step(ribbon);
    }
    EXPECT_NEAR(ribbon.mWindRate, 0.3f, 1e-4f);
    EXPECT_NEAR(ribbon.mGravity, 0.2f, 1e-3f);
}

TEST_F(RibbonTest, TheRopeStepsOncePerWholeFrameAndOtherwiseFollowsTheAnchor) {
    cChrRizavodi& cloth = heroine();
    tRizavodi& ribbon = *cloth.mRibbon;
    const cRizavodiTop& end = *ribbon.mFarEnd;
    steps(ribbon, 20);
    // At 120 updates a second.
    std::string pattern;
    for (int i = 1; i <= 8; ++i) {
        // The owner moves on each half frame, so the anchor shifts every time and a frame that
        // merely follows differs from one that does nothing.
        place(*cloth.mOwner, Vec3(2.0f * static_cast<float>(i), 0.0f, 0.0f));
        // Taken as copies, because the step overwrites the chain in place.
        const Vec3 previous = end.mChain[3].mPrevious;
        const Vec3 display = end.mChain[3].mDisplay;
        const Vec3 anchor = end.mAnchorPrev;
        step(ribbon, 0.5f);
        // Only a step of the rope renews mPrevious, so a change in it marks the frame as S; an f
        // frame leaves it untouched.
        const bool stepped = !(end.mChain[3].mPrevious == previous);
        pattern += stepped ? 'S' : 'f';
        // Between rope steps the shown point has to shift by exactly the anchor's own movement,
        // which keeps the rope attached at high frame rates.
        if (!stepped) expectNear(end.mChain[3].mDisplay, display + (end.mAnchor->mPosition - anchor), 1e-4f);
    }
    // Two half frames make one whole, so eight updates give four rope steps, each on the second of
    // its pair.
    EXPECT_EQ(pattern, "fSfSfSfS");
    // A state change steps the rope on the frame it happens.
    ribbon.setState(tRizavodi::STATE_OUT);
    const Vec3 previous = end.mChain[3].mPrevious;
    // The pattern ended on S, so this half frame would otherwise be an f. A rope step here can
    // only come from the state change.
    step(ribbon, 0.5f);
    EXPECT_FALSE(end.mChain[3].mPrevious == previous);
}

TEST_F(RibbonTest, TheRibbonEndsWithItsOwnerAndItsComponentLetsGo) {
    cChrRizavodi& cloth = heroine();
    // Copied out because cloth.mRibbon is cleared when the ribbon ends, while the task itself can
    // still be read afterwards.
    tRizavodi* ribbon = cloth.mRibbon;
    step(*ribbon);
    cloth.mOwner->kill();
    // The owner is only marked as ending; the ribbon notices during its own step and lets go of
    // its tip, owner and callables there.
    step(*ribbon);
    EXPECT_GE(ribbon->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(cloth.mRibbon, nullptr);
    EXPECT_EQ(ribbon->mTip, nullptr);
    EXPECT_EQ(ribbon->mOwner, nullptr);
    EXPECT_FALSE(static_cast<bool>(ribbon->mVisibleFunc));
    EXPECT_TRUE(static_cast<bool>(ribbon->mMatrixFunc)) << "kept until the task is deleted";
}

// --- the band ---

class RibbonBandTest : public ClothWorld {
protected:
    // The alpha is the top byte of the packed colour: 0x7FFFFFFF gives 127.
    static uint32_t alpha(uint32_t color) { return color >> 24; }
};

TEST_F(RibbonBandTest, TheBandHasTwoHundredFiftyEightVerticesStowedAndThreeHundredThirtyEightOut) {
    struct CASE {
        uint8_t mState;
        uint32_t mVertices;
    };
    // Thrown or returning, the band has 338 - 258 = 80 more vertices than stowed, which at two per
    // chain point is 40 further points.
    for (const CASE& c : {CASE{tRizavodi::STATE_STOWED, 258}, CASE{tRizavodi::STATE_OUT, 338},
                          CASE{tRizavodi::STATE_RETURNING, 338}}) {
        SCOPED_TRACE(static_cast<int>(c.mState));
        cChrRizavodi& cloth = heroine();
        tRizavodi& ribbon = *cloth.mRibbon;
        step(ribbon);
        // Both other states begin with a throw, since returning is entered from out and not
        // straight from stowed.
        if (c.mState != tRizavodi::STATE_STOWED) {
            throwBy(ribbon, Vec3(300.0f, 0.0f, 0.0f));
            steps(ribbon, 3);
        }
        if (c.mState == tRizavodi::STATE_RETURNING) {
            ribbon.setState(tRizavodi::STATE_RETURNING);
            step(ribbon);
        }
        // Checked before the count, so that a ribbon which left the state by itself is not
        // mistaken for a wrong vertex count.
        ASSERT_EQ(ribbon.mState, c.mState);
        ribbon.buildBand();
        EXPECT_EQ(ribbon.mVertexCount, c.mVertices);
        cloth.kill();
    }
}

// Each end's pairs straddle its chain points, their half-width easing between the end's widths
// and turning from one direction to the other as a slerp of the pair's place along the end.
TEST_F(RibbonBandTest, TheEndsTurnTheirSidesAlongTheChainAsASlerp) {
    cChrRizavodi& cloth = heroine();
    tRizavodi& ribbon = *cloth.mRibbon;
    step(ribbon);
    throwBy(ribbon, Vec3(300.0f, 0.0f, 0.0f));
    steps(ribbon, 3);
    // Ends bent well away from the tails' directions, so the turn shows.
    ribbon.mTip->mBendNormal = Vec3(0.0f, 0.0f, 1.0f);
    // The normals are set after the last step and right before buildBand, so no simulation step
    // can replace them in between.
    ribbon.mFarEnd->mBendNormal = Vec3::normalize(Vec3(1.0f, 0.0f, 1.0f));
    ribbon.buildBand();
    const tRizavodi::VERTEX_T* v = ribbon.mVertices;
    const cRizavodiPoint& first = ribbon.mPoints.front();
    const cRizavodiPoint& last = ribbon.mPoints.back();

    // Describes one end in the order its vertices are written: direction and half-width at its
    // first pair and at its last, between which the loop interpolates.
    struct END_T {
        const char* mName;
        const cRizavodiTop* mEnd;
        uint32_t mFirstVertex;
        bool mReversed;  // the tip is written from its free end up
        Vec3 mFrom, mTo;
        float mWidthFrom, mWidthTo;
    };
    // Limited to the capacity because a chain's count may exceed what it holds; the vertex offsets
    // below are derived from the same limited number.
    const uint32_t tipCount = std::min(ribbon.mTip->getCount(), ribbon.mTip->getCapacity());
    const uint32_t farCount = std::min(ribbon.mFarEnd->getCount(), ribbon.mFarEnd->getCapacity());
    ASSERT_GT(tipCount, 8u);
    ASSERT_GT(farCount, 8u);
    // The tip's pairs open the band at vertex 0 and the far end's close it, so the latter start 2
    // * farCount before the end. The widths meet the body's where an end joins it and differ at
    // the free side.
    for (const END_T& end :
         {END_T{"tip", ribbon.mTip.get(), 0, true, ribbon.mTip->mBendNormal, first.mWorldDirection, 20.0f,
                10.0f * first.mStream},
          END_T{"far end", ribbon.mFarEnd.get(), ribbon.mVertexCount - 2 * farCount, false,
                last.mWorldDirection, ribbon.mFarEnd->mBendNormal, 10.0f, 20.0f * last.mStream}}) {
        SCOPED_TRACE(end.mName);
        const uint32_t count = end.mReversed ? tipCount : farCount;
        for (uint32_t j = 0; j < count; ++j) {
            // For the tip the first pair belongs to the last chain point: with 10 points, j = 0
            // reads point 9 and j = 9 reads point 0.
            const uint32_t e = end.mReversed ? count - 1 - j : j;
            // Runs from 0 at the first pair to exactly 1 at the last. The counts above 8 asserted
            // earlier also keep the divisor from being zero.
            const float t = static_cast<float>(j) / static_cast<float>(count - 1);
            const Vec3& a = v[end.mFirstVertex + 2 * j].mPosition;
            const Vec3& b = v[end.mFirstVertex + 2 * j + 1].mPosition;
            const Vec3 q = end.mEnd->mChain[e].mDisplay;
            // The two vertices of a pair lie on opposite sides of the chain point, so half their
            // difference carries both the direction and the half-width, and their mean has to be
            // the point itself.
            const Vec3 side = (a - b) * 0.5f;
            const Vec3 want = Vec3::slerp(end.mFrom, end.mTo, t);
            const float width = end.mWidthFrom + t * (end.mWidthTo - end.mWidthFrom);
            EXPECT_NEAR(Vec3::distance((a + b) * 0.5f, q), 0.0f, 1e-3f) << j;
            EXPECT_NEAR(Vec3::length(side), width, 1e-3f) << j;
            EXPECT_NEAR(Vec3::distance(Vec3::normalize(side), want), 0.0f, 1e-4f) << j;
        }
    }
    cloth.kill();
}

TEST_F(RibbonBandTest, ColoursFadeUvsAndBounds) {
    // The fifth anchor sits on the point of the head the band fades near, rigid and thin.
    tCharacter* owner = puppetAt(Vec3(0.0f, 0.0f, 0.0f), 0);
    std::vector<RIZAVODI_ANCHOR_T> anchors = anchorsOf(*owner);
    anchors[4].mAttachment = owner->createJointAttachment("Head", Vec3(0.0f, 15.0f, 4.0f));
    // With no width and no lag the fifth anchor stays right on the head point, so some pairs are
    // certain to come within fading distance.
    anchors[4].mStream = 0.0f;
    anchors[4].mFollowRate = 0.0f;
    // Half opacity reaches the vertices as 127: 0.5 * 255 is 127.5, cut down to a whole number.
    owner->getModel()->mAlpha.mCurrent = 0.5f;
    const Vec3 head = Vec3::transform(Vec3(0.0f, 15.0f, 4.0f), owner->getJointMatrix("Head"));

    struct CASE {
        const char* mName;
        uint32_t mSkipOwnTeam;
        bool mFades;
    };
    for (const CASE& c : {CASE{"the component's ribbon", 1, true}, CASE{"switch 0", 0, false}}) {
        SCOPED_TRACE(c.mName);
        cChrRizavodi& cloth = arm(*owner, anchors);
        tRizavodi& ribbon = *cloth.mRibbon;
        // Set before the steps and the build; with 0 the same geometry near the head has to keep
        // its opacity.
        ribbon.mSkipOwnTeam = c.mSkipOwnTeam;
        steps(ribbon, 5);
        ribbon.buildBand();
        ASSERT_EQ(ribbon.mVertexCount, 258u);
        const tRizavodi::VERTEX_T* v = ribbon.mVertices;
        const uint32_t n = ribbon.mVertexCount;
        // The outermost pair at each end has a colour of its own, so the loop below leaves these
        // four vertices out of its white and alpha checks.
        for (uint32_t k : {0u, 1u, n - 2, n - 1}) EXPECT_EQ(v[k].mColor, tRizavodi::kClearColor) << k;
        uint32_t faded = 0;
        Vec3 low(1e7f, 1e7f, 1e7f), high(-1e7f, -1e7f, -1e7f);
        for (uint32_t k = 0; k < n; ++k) {
            if (k % 2 == 0) {
                EXPECT_EQ(v[k].mColor, v[k + 1].mColor);
                // U grows by 1 for every 36 vertices, or 18 pairs, and slides by 0.01 per unit of
                // the ribbon's time. Vertex 36 at time 0 has U 1.
                EXPECT_FLOAT_EQ(v[k].mU, static_cast<float>(k) / 36.0f + 0.01f * ribbon.mTime);
                EXPECT_EQ(v[k + 1].mU, v[k].mU);
                EXPECT_EQ(v[k].mV, 0.0f);
                EXPECT_EQ(v[k + 1].mV, 1.0f);
            }
            low = Vec3(std::min(low.x, v[k].mPosition.x), std::min(low.y, v[k].mPosition.y),
                       std::min(low.z, v[k].mPosition.z));
            high = Vec3(std::max(high.x, v[k].mPosition.x), std::max(high.y, v[k].mPosition.y),
                        std::max(high.z, v[k].mPosition.z));
            if (k < 2 || k >= n - 2) continue;
            EXPECT_EQ(v[k].mColor & 0x00FFFFFFu, 0x00FFFFFFu);
            if (alpha(v[k].mColor) == 0) {
                ++faded;
                // k ^ 1 is the other vertex of the pair: 6 gives 7 and 7 gives 6. A pair fades as
                // a whole when either of its vertices is near, so the nearer one is held against
                // the radius of 18.
                const float nearest =
                    std::min(Vec3::distance(v[k].mPosition, head), Vec3::distance(v[k ^ 1].mPosition, head));
                EXPECT_LE(nearest, 18.0f + 1e-3f);
            } else {
                EXPECT_EQ(alpha(v[k].mColor), 127u) << "the owner model's opacity";
            }
        }
        // Guards against a run in which no vertex fades, where the distance check above would
        // never be reached.
        EXPECT_EQ(faded > 0, c.mFades) << faded;
        // Compared exactly, since the bounds have to be the extremes of these very vertices and
        // not recomputed positions.
        EXPECT_EQ(ribbon.mBoundsMin, low);
        EXPECT_EQ(ribbon.mBoundsMax, high);
        cloth.kill();
    }
}

TEST_F(RibbonBandTest, AbsentCallablesCountAsVisibleOpaqueWhiteAndNoPosition) {
    tRizavodi::PARAM_T param;
    auto ribbon = std::make_unique<tRizavodi>(param, 6);
    for (int i = 0; i < 11; ++i) {
        RIZAVODI_ANCHOR_T anchor;
        // A fixed world position without any joint or matrix, so the ribbon can run with no
        // character at all.
        anchor.mAttachment = Vx::cAttachment(Vec3(10.0f * static_cast<float>(i), 100.0f, 0.0f));
        ribbon->addPoint(anchor);
    }
    // Started by hand since no task list is involved. The points have to be in place by now, as
    // addPoint refuses from here on.
    ribbon->start();
    EXPECT_FALSE(ribbon->addPoint(RIZAVODI_ANCHOR_T())) << "the ends hang from the points";
    step(*ribbon);
    EXPECT_TRUE(ribbon->isVisible());
    EXPECT_FALSE(ribbon->isHidden());
    EXPECT_EQ(ribbon->getPosition(), nullptr);
    EXPECT_EQ(ribbon->getMatrix().r3, Vx::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(ribbon->getBandColor(), 0xFFFFFFFFu);
    ribbon->buildBand();
    ASSERT_EQ(ribbon->mVertexCount, 258u);
    // Leaves out the first and last pair, which are clear whatever the band's colour is.
    for (uint32_t k = 2; k + 2 < ribbon->mVertexCount; ++k)
        EXPECT_EQ(ribbon->mVertices[k].mColor, 0xFFFFFFFFu);
}

TEST_F(RibbonBandTest, TheRibbonHidesByItsFlagItsOwnerAndTheGameUnlessOnItsOwnCamera) {
    cChrRizavodi& cloth = heroine();
    tRizavodi& ribbon = *cloth.mRibbon;
    tCharacter& owner = *cloth.mOwner;
    EXPECT_EQ(ribbon.mFlag, 13);
    EXPECT_FALSE(ribbon.isHidden());
    struct CASE {
        const char* mName;
        std::function<void()> mSet;
        std::function<void()> mClear;
        bool mWithMask;
    };
    // mSet and mClear undo each other, and every case starts from a visible ribbon. mWithMask
    // tells whether the reason still hides a ribbon that has its own camera mask; only the game's
    // switch for hiding characters does not.
    const CASE cases[] = {
        {"hidden flag", [&] { ribbon.mFlag |= tRizavodi::FLAG_HIDDEN; },
         [&] { ribbon.mFlag &= ~tRizavodi::FLAG_HIDDEN; }, true},
        {"owner NoActive", [&] { owner.setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE); },
         [&] { owner.clearFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE); }, true},
        {"owner Disp", [&] { owner.setFlag(3, tCharacter::SWITCH_FLAG_DISP); },
         [&] { owner.clearFlag(3, tCharacter::SWITCH_FLAG_DISP); }, true},
        {"owner system bit 1", [&] { owner.mSysFlag |= 2u; }, [&] { owner.mSysFlag &= ~2u; }, true},
        {"the game hides the characters", [&] { mGame->mScene.mSceneFlags |= 0x40u; },
         [&] { mGame->mScene.mSceneFlags &= ~0x40u; }, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        c.mSet();
        EXPECT_TRUE(ribbon.isHidden());
        ribbon.mCameraMask = 2;
        EXPECT_EQ(ribbon.isHidden(), c.mWithMask) << "a ribbon with a camera mask of its own";
        ribbon.mCameraMask = 0;
        c.mClear();
        // Proves that clearing the cause is enough, and that the next case does not inherit a
        // hidden ribbon.
        EXPECT_FALSE(ribbon.isHidden());
    }
}

TEST_F(RibbonBandTest, AHundredFramesAllocateNothing) {
    if (!allocationHooks()) GTEST_SKIP() << "needs the address sanitizer's allocator hooks";
    // The hooks see this thread's allocations.
    tAllocations = 0;
    tCountAllocations = true;
    // The volatile pointer keeps the compiler from removing the new and delete as a pair without
    // effect. The count has to be exactly 1, or a zero further down would mean nothing.
    int* volatile probe = new int(1);
    delete probe;
    tCountAllocations = false;
    ASSERT_EQ(tAllocations, 1u);
    cChrRizavodi& stowed = heroine();
    cChrRizavodi& out = heroine(Vec3(500.0f, 0.0f, 0.0f));
    // Both ribbons are dressed, stepped and one of them thrown before counting starts, so that
    // allocations of the setup stay out of the result.
    steps(*stowed.mRibbon, 2);
    steps(*out.mRibbon, 2);
    throwBy(*out.mRibbon, Vec3(300.0f, 0.0f, 0.0f));
    tAllocations = 0;
    tCountAllocations = true;
    // One ribbon stays stowed and the other is out, so both band sizes are covered. No test macro
    // stands inside the counted loop, since it might allocate by itself.
    for (int frame = 0; frame < 100; ++frame) {
        for (cChrRizavodi* cloth : {&stowed, &out}) {
            step(*cloth->mRibbon);
            cloth->mRibbon->buildBand();
        }
    }
    tCountAllocations = false;
    EXPECT_EQ(tAllocations, 0u);
    // Confirms that the second ribbon was still out on the last frame, so the count really
    // includes the long chain.
    EXPECT_EQ(out.mRibbon->mVertexCount, 338u);
}

}  // namespace
}  // namespace yoha::test
