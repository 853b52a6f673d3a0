/*
 * Tests the speech balloon: where it stands, how its beak points, how it opens and closes, and its
 * editor rows. Placement tests fix the balloon's size and anchor and call updateC() directly, so
 * each call is one placement step whose results are read from mTarget, mOffset and the beak
 * fields. Tests of opening and fading run whole task frames instead. The fixture supplies a known
 * camera, which lets the tests convert between world points and HUD points and so predict where
 * the balloon must land.
 */
#include "hud/tHudFukidashi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "camera/tGameCamera.h"
#include "debug/cDebugMenuItem.h"
#include "game/hud/HudTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "input/sKeyboard.h"
#include "math/Matrix.h"
#include "system/Hash.h"
#include "widget/cHudDmParam.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

using Vx::Vec2;
using Vx::Vec3;

// The HUD managers with one camera at (0, 0, -500) looking at the origin on a 1280 x 720
// screen, and balloons made in list 2's first group as conversations make them.
class HudFukidashiTest : public GameHudFixture {
protected:
    void SetUp() override {
        GameHudFixture::SetUp();
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        // Made after the camera manager and released before it in TearDown.
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0, 0, -500);
        mCamera->mTarget = Vec3(0, 0, 0);
        // project() reads the camera's matrices directly, so they have to match the position and
        // target set above.
        mCamera->updateMatrices();
        // make() takes the first group of list 2, so there has to be one; an existing group is
        // kept.
        if (mFrameworkHud->getGroups(2).empty()) mFrameworkHud->createGroup(2);
    }
    void TearDown() override {
        mGameCamera.reset();
        mCamera.reset();
        mCameras.reset();
        GameHudFixture::TearDown();
    }

    tHudFukidashi* make() {
        Vx::cHudCreatorGroup creator(Vx::hashString("Fukidashi"), mFrameworkHud->getGroups(2).front().get(),
                                     7);
        auto* balloon = dynamic_cast<tHudFukidashi*>(creator.create());
        EXPECT_NE(balloon, nullptr);
        if (!balloon) return nullptr;
        // setup() comes before the tests change any field, so their own values are the ones that
        // count.
        balloon->setup();
        balloon->setFrameDelta(1.0f);
        return balloon;
    }
    // A balloon of a fixed box (the message box sizes itself in its first update only).
    tHudFukidashi* sized(float w, float h) {
        tHudFukidashi* balloon = make();
        balloon->mWidth = w;
        balloon->mHeight = h;
        return balloon;
    }
    static void anchorAt(tHudFukidashi& balloon, const Vec3& point) {
        balloon.mAttachment = Vx::cAttachment(point);
    }
    // A screen-mode balloon anchored at the HUD point.
    static void screenAnchor(tHudFukidashi& balloon, float x, float y) {
        // Both changes belong together: the flag selects screen mode, and clearing the 3D
        // attachment keeps the point from being projected like a world position.
        balloon.mBalloonFlags |= tHudFukidashi::FLAG_SCREEN;
        balloon.mHudF &= ~Vx::tHudBase::HUDF_3DATTACH2D;
        anchorAt(balloon, Vec3(x, y, 0));
    }
    Vec2 project(const Vec3& p) const {
        const Vec3 s =
            Vx::projectToScreen(p, 1280.0f, 720.0f, mCamera->getProjectionMatrix(), mCamera->getViewMatrix());
        return {s.x, s.y};
    }
    // The world point at z = 0 that projects to the HUD point.
    Vec3 worldAt(float x, float y) const {
        // k is the number of pixels one world unit covers at z = 0. It is the same across that
        // plane because the camera looks straight at it. Offsets from the screen centre (640, 360)
        // are divided by k, and y is negated because screen y grows downwards.
        const float k = project(Vec3(1, 0, 0)).x - project(Vec3(0, 0, 0)).x;
        return {(x - 640.0f) / k, -(y - 360.0f) / k, 0.0f};
    }
    static float scale(const tHudFukidashi& balloon) { return balloon.mScale[0].mCurrent; }
    void frame() { mTasks->updateFrame(); }

    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<tGameCamera> mGameCamera;
};

// Target beside the anchor by facing, 15 + B above it; the first offset; the clamps.
TEST_F(HudFukidashiTest, PlacementBesideTheAnchorInsideTheScreen) {
    // In the first case the target is 640 + 96 across and 400 - 15 - 46 = 339 down, and the
    // window's bottom is at 339 + 46 = 385, 15 above the anchor. The sideways step is half the
    // width but stops at 96, so a width of 100 gives 50. At the right edge the centre can't pass
    // 1280 - 100 = 1180, leaving an offset of 30 from 1150. At the top it can't rise above 46,
    // which puts the window's bottom 42 below the anchor.
    struct CASE_T {
        const char* name;
        float w, h;
        Vec2 anchor;
        bool facesAway;
        Vec2 target;  // after the clamps
        Vec2 offset;  // window bottom centre relative to the anchor
    };
    // w 200, h 60: t = 100, B = 46; the screen is 1280 x 720.
    const CASE_T cases[] = {
        {"right of the anchor", 200, 60, {640, 400}, false, {736, 339}, {96, -15}},
        {"left when facing away", 200, 60, {640, 400}, true, {544, 339}, {-96, -15}},
        {"narrow: half the width", 100, 60, {640, 400}, false, {690, 339}, {50, -15}},
        {"right edge", 200, 60, {1150, 400}, false, {1180, 339}, {30, -15}},
        {"left edge", 200, 60, {20, 400}, true, {100, 339}, {80, -15}},
        {"top edge", 200, 60, {640, 50}, false, {736, 46}, {96, 42}},
        {"bottom: 12 above the edge", 200, 60, {640, 719}, false, {736, 658}, {96, -15}},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.name);
        tHudFukidashi* balloon = sized(c.w, c.h);
        screenAnchor(*balloon, c.anchor.x, c.anchor.y);
        balloon->mbFacesAway = c.facesAway;
        // A balloon's first update takes the wanted offset at once; the lag tested below starts
        // with later updates.
        balloon->updateC();
        EXPECT_FLOAT_EQ(balloon->mTarget.x, c.target.x);
        EXPECT_FLOAT_EQ(balloon->mTarget.y, c.target.y);
        EXPECT_FLOAT_EQ(balloon->mPos[0].mCurrent, c.offset.x);
        EXPECT_FLOAT_EQ(balloon->mPos[1].mCurrent, c.offset.y);
        balloon->kill();
    }
}

TEST_F(HudFukidashiTest, OffsetLagsBehindAMovingAnchor) {
    tHudFukidashi* balloon = sized(200, 60);
    screenAnchor(*balloon, 640, 400);
    balloon->mbFacesAway = false;
    balloon->updateC();
    // The starting point of the lag: the first update has already settled at the full sideways
    // step.
    ASSERT_FLOAT_EQ(balloon->mOffset.x, 96.0f);

    // Against the right edge the wanted offset is 30: a tenth of the way per frame.
    screenAnchor(*balloon, 1150, 400);
    float expected = 96.0f;
    // The frame delta scales the step, so a delta of 2 covers a fifth of the way. The offsets run
    // 96, 89.4, 83.46 and 72.768.
    for (const float dt : {1.0f, 1.0f, 2.0f}) {
        balloon->setFrameDelta(dt);
        balloon->updateC();
        expected += (30.0f - expected) * dt * 0.1f;
        EXPECT_NEAR(balloon->mOffset.x, expected, 1e-4f);
        EXPECT_NEAR(balloon->mPos[0].mCurrent, expected, 1e-4f);
    }
}

TEST_F(HudFukidashiTest, AnchorBehindTheCameraGoesToAScreenEdgeWithoutBeak) {
    for (const float x : {-200.0f, 200.0f}) {
        SCOPED_TRACE(x);
        tHudFukidashi* balloon = sized(200, 60);
        // The camera stands at z = -500 and looks towards the origin, so z = -800 is 300 units
        // behind it.
        anchorAt(*balloon, Vec3(x, 0, -800));
        balloon->mBeakTarget = Vec3(x, 0, -800);
        balloon->updateC();
        EXPECT_NE(balloon->mBalloonFlags & tHudFukidashi::FLAG_BEHIND, 0);
        const float bottomCentre = balloon->mAnchor.x + balloon->mPos[0].mCurrent;
        // The balloon ends up half its width from either the left or the right edge; the test
        // accepts both for either x.
        EXPECT_TRUE(std::fabs(bottomCentre - 100.0f) < 0.01f || std::fabs(bottomCentre - 1180.0f) < 0.01f)
            << bottomCentre;
        // NaN in the beak's base means that there is no beak, and buildBeakVertices() then returns
        // false.
        EXPECT_TRUE(std::isnan(balloon->mBeakBase.x));
        tHudFukidashi::VERTEX_T vertices[4];
        EXPECT_FALSE(balloon->buildBeakVertices(vertices));

        // In front again: the flag clears and the beak returns.
        anchorAt(*balloon, Vec3(x, 0, 0));
        balloon->mBeakTarget = Vec3(x, 0, 0);
        balloon->updateC();
        EXPECT_EQ(balloon->mBalloonFlags & tHudFukidashi::FLAG_BEHIND, 0);
        EXPECT_FALSE(std::isnan(balloon->mBeakBase.x));
        balloon->kill();
    }
}

// Avoidance: another speaker's point under the balloon pushes it to an allowed side; after a
// push only that side may push until 10 frames have passed; a move mask of 0 never moves.
TEST_F(HudFukidashiTest, AvoidsOtherSpeakersWithinItsMoveMask) {
    // Anchor at the screen centre, the balloon's own speaker far off screen. Unpushed, the
    // box (t 100, B 46) spans x 636..836 and y 253..345; each point's box is about 40 to
    // either side of it.
    const Vec3 far(3000, 0, 0);
    const Vec3 underRight = worldAt(800, 370);  // clears soonest upwards (about 15)
    const Vec3 atLeftEdge = worldAt(600, 283);  // after that push, soonest to the right (about 4)
    const Vec3 elsewhere = worldAt(200, 650);   // overlaps nothing
    const auto make = [&](uint8_t mask) {
        tHudFukidashi* balloon = sized(200, 60);
        anchorAt(*balloon, Vec3(0, 0, 0));
        balloon->mBeakTarget = far;
        balloon->mbFacesAway = false;
        balloon->mMoveMask = mask;
        return balloon;
    };
    // Offers exactly one foreign mouth point and runs one placement step, so a push can only come
    // from that point.
    const auto step = [](tHudFukidashi& balloon, const Vec3& point) {
        balloon.mMouthPoints = {point};
        balloon.updateC();
    };

    tHudFukidashi* still = make(0);
    step(*still, underRight);
    EXPECT_EQ(still->mLastPushSide, tHudFukidashi::PUSH_NONE) << "mask 0";
    // All balloons of this test share the anchor, so this unpushed target (640 + 96, 360 - 61) is
    // the baseline for the pushes below.
    const Vec2 unmoved = still->mTarget;
    EXPECT_FLOAT_EQ(unmoved.x, 736.0f);
    EXPECT_FLOAT_EQ(unmoved.y, 299.0f);

    struct MASK_CASE_T {
        uint8_t mask;
        uint8_t side;
    };
    // With a single bit set the balloon goes that way even if another side would be shorter. With
    // all sides allowed it takes the shortest: the point's box starts at about 330 and the balloon
    // ends at 345, so up by about 15.
    for (const MASK_CASE_T c : {MASK_CASE_T{tHudFukidashi::MOVE_UP, tHudFukidashi::PUSH_UP},
                                MASK_CASE_T{tHudFukidashi::MOVE_DOWN, tHudFukidashi::PUSH_DOWN},
                                MASK_CASE_T{tHudFukidashi::MOVE_RIGHT, tHudFukidashi::PUSH_RIGHT},
                                MASK_CASE_T{tHudFukidashi::MOVE_LEFT, tHudFukidashi::PUSH_LEFT},
                                MASK_CASE_T{0xFF, tHudFukidashi::PUSH_UP}}) {
        SCOPED_TRACE(static_cast<int>(c.mask));
        tHudFukidashi* balloon = make(c.mask);
        step(*balloon, underRight);
        EXPECT_EQ(balloon->mLastPushSide, c.side);
        // A push restarts the timer that holds the balloon to this side.
        EXPECT_EQ(balloon->mPushTimer, 0.0f);
        // A push moves the target along one axis only; the other coordinate must match the
        // unpushed balloon exactly.
        const Vec2 d(balloon->mTarget.x - unmoved.x, balloon->mTarget.y - unmoved.y);
        switch (c.side) {
            case tHudFukidashi::PUSH_UP:
                EXPECT_LT(d.y, 0.0f);
                EXPECT_EQ(d.x, 0.0f);
                break;
            case tHudFukidashi::PUSH_DOWN:
                EXPECT_GT(d.y, 0.0f);
                EXPECT_EQ(d.x, 0.0f);
                break;
            case tHudFukidashi::PUSH_RIGHT:
                EXPECT_GT(d.x, 0.0f);
                EXPECT_EQ(d.y, 0.0f);
                break;
            default:
                EXPECT_LT(d.x, 0.0f);
                EXPECT_EQ(d.y, 0.0f);
                break;
        }
        balloon->kill();
    }

    // Pushed up, then quiet frames, then a point the right side clears soonest.
    struct LOCK_CASE_T {
        int quiet;
        uint8_t side;
    };
    // After 0 or 9 quiet frames the balloon must still go up, although about 4 units to the right
    // would clear the point. From 10 quiet frames on it may choose again.
    for (const LOCK_CASE_T c :
         {LOCK_CASE_T{0, tHudFukidashi::PUSH_UP}, LOCK_CASE_T{9, tHudFukidashi::PUSH_UP},
          LOCK_CASE_T{10, tHudFukidashi::PUSH_RIGHT}}) {
        SCOPED_TRACE(c.quiet);
        tHudFukidashi* balloon = make(0xFF);
        step(*balloon, underRight);
        ASSERT_EQ(balloon->mLastPushSide, tHudFukidashi::PUSH_UP);
        // The point overlaps nothing, so no push happens and the timer gains one per frame.
        for (int f = 0; f < c.quiet; ++f) step(*balloon, elsewhere);
        EXPECT_FLOAT_EQ(balloon->mPushTimer, static_cast<float>(c.quiet));
        // Taken after the quiet frames, so the comparison below shows the last push alone.
        const Vec2 before = balloon->mTarget;
        step(*balloon, atLeftEdge);
        EXPECT_EQ(balloon->mLastPushSide, c.side);
        if (c.side == tHudFukidashi::PUSH_UP) {
            EXPECT_LT(balloon->mTarget.y, before.y);
        }
        if (c.side == tHudFukidashi::PUSH_RIGHT) {
            EXPECT_GT(balloon->mTarget.x, before.x);
        }
        balloon->kill();
    }
}

TEST_F(HudFukidashiTest, BeakSideByAngle) {
    struct CASE_T {
        float degrees;
        uint8_t side;
    };
    const CASE_T cases[] = {{0, tHudFukidashi::BEAK_BOTTOM},      {64.99f, tHudFukidashi::BEAK_BOTTOM},
                            {-65, tHudFukidashi::BEAK_BOTTOM},    {65, tHudFukidashi::BEAK_LEFT},
                            {114.99f, tHudFukidashi::BEAK_LEFT},  {115, tHudFukidashi::BEAK_TOP},
                            {-65.01f, tHudFukidashi::BEAK_RIGHT}, {-115, tHudFukidashi::BEAK_RIGHT},
                            {-115.01f, tHudFukidashi::BEAK_TOP},  {180, tHudFukidashi::BEAK_TOP}};
    // Zero degrees points straight down. Each range includes its lower limit: -65 to below 65 is
    // the bottom, 65 to below 115 the left, and -115 to below -65 the right. The rest, on both
    // sides of 180, is the top.
    for (const CASE_T& c : cases) EXPECT_EQ(tHudFukidashi::beakSideForAngle(c.degrees), c.side) << c.degrees;
}

// The beak base on the edge facing the speaker, kept mFrameOutSize + 20 from the corners.
TEST_F(HudFukidashiTest, BeakBaseStaysClearOfTheCorners) {
    struct CASE_T {
        const char* name;
        Vec3 speaker;
        uint8_t side;
    };
    const CASE_T cases[] = {
        {"below, near", Vec3(0, -20, 0), tHudFukidashi::BEAK_BOTTOM},
        {"below, far left", Vec3(-30, -100, 0), tHudFukidashi::BEAK_BOTTOM},
        {"level, left", Vec3(-60, -10, 0), tHudFukidashi::BEAK_LEFT},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.name);
        tHudFukidashi* balloon = sized(200, 60);
        // With the fixed 20 this makes a margin of 24. Along the bottom edge the base can move 100
        // - 24 = 76 either way from the middle, along a side only 30 - 24 = 6.
        balloon->mFrameOutSize = 4.0f;
        // The negative y pulls the base 5 units into the balloon, on whichever edge it sits.
        balloon->mBeakOffset = Vec2(0, -5);
        anchorAt(*balloon, Vec3(0, 0, 0));
        balloon->mBeakTarget = c.speaker;
        balloon->mbFacesAway = false;
        balloon->updateC();
        ASSERT_EQ(balloon->mBeakSide, c.side);
        const Vec2 km = project(c.speaker);
        // The bottom centre of the window on screen: the anchor plus the balloon's current offset.
        const Vec2 p(balloon->mAnchor.x + balloon->mPos[0].mCurrent,
                     balloon->mAnchor.y + balloon->mPos[1].mCurrent);
        const float margin = 4.0f + 20.0f;
        if (c.side == tHudFukidashi::BEAK_BOTTOM) {
            EXPECT_NEAR(balloon->mBeakBase.y, p.y - 5.0f, 1e-3f);
            // On the bottom edge the base aims 32 to the right of the speaker and is then held
            // inside the margins; on the left edge, below, there is no such shift.
            const float along = std::clamp(km.x + 32.0f - p.x, -(100.0f - margin), 100.0f - margin);
            EXPECT_NEAR(balloon->mBeakBase.x, p.x + along, 1e-3f);
        } else {
            EXPECT_NEAR(balloon->mBeakBase.x, p.x - 100.0f + 5.0f, 1e-3f);
            const float along = std::clamp(km.y - p.y, -(30.0f - margin), 30.0f - margin);
            // p is the bottom of the window, so the middle of the left edge is 30 above it.
            EXPECT_NEAR(balloon->mBeakBase.y, p.y - 30.0f + along, 1e-3f);
        }
        balloon->kill();
    }

    // No speaker, no beak.
    tHudFukidashi* silent = sized(200, 60);
    // The balloon still gets placed, but without a speaker its beak base becomes NaN, and so no
    // beak is built.
    silent->mBalloonFlags |= tHudFukidashi::FLAG_NO_SPEAKER;
    anchorAt(*silent, Vec3(0, 0, 0));
    silent->updateC();
    EXPECT_TRUE(std::isnan(silent->mBeakBase.x));
}

// The four strip vertices per side and facing, with the mirrored UVs.
TEST_F(HudFukidashiTest, BeakQuadVerticesAndMirroredUvs) {
    tHudFukidashi* balloon = sized(200, 60);
    // The beak fields are filled in by hand and updateC() is not called, since it would work them
    // out anew.
    balloon->mBeakBase = Vec3(100, 200, 0);
    balloon->mBeakSize = Vec2(20, 30);  // width, length
    balloon->mBeakUv[0] = 0.25f;
    balloon->mBeakUv[1] = 0.5f;
    balloon->mBeakUv[2] = 0.125f;
    balloon->mBeakUv[3] = 0.25f;
    balloon->mColor[0].setValue(Vx::Color(0x80FFFFFFu));
    balloon->mAlpha.setValue(0.5f);
    // The vertices alternate between base and tip, so the second and fourth lie the beak's length
    // of 30 away from the edge. Bottom and top mirror in opposite cases: the bottom when the
    // speaker doesn't face away, the top when it does.
    struct CASE_T {
        uint8_t side;
        bool facesAway;
        Vec2 p[4];
        bool mirrored;
    };
    const CASE_T cases[] = {
        {tHudFukidashi::BEAK_BOTTOM, true, {{90, 200}, {90, 230}, {110, 200}, {110, 230}}, false},
        {tHudFukidashi::BEAK_BOTTOM, false, {{90, 200}, {90, 230}, {110, 200}, {110, 230}}, true},
        {tHudFukidashi::BEAK_TOP, false, {{110, 200}, {110, 170}, {90, 200}, {90, 170}}, false},
        {tHudFukidashi::BEAK_TOP, true, {{110, 200}, {110, 170}, {90, 200}, {90, 170}}, true},
        {tHudFukidashi::BEAK_RIGHT, false, {{100, 190}, {130, 190}, {100, 210}, {130, 210}}, true},
        {tHudFukidashi::BEAK_LEFT, true, {{100, 210}, {70, 210}, {100, 190}, {70, 190}}, true},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(::testing::Message() << "side " << int(c.side) << " away " << c.facesAway);
        balloon->mBeakSide = c.side;
        balloon->mbFacesAway = c.facesAway;
        tHudFukidashi::VERTEX_T v[4];
        ASSERT_TRUE(balloon->buildBeakVertices(v));
        // The rectangle is u, v, width, height, so u runs from 0.25 to 0.375 and v from 0.5 to
        // 0.75. Mirroring swaps the two u values and leaves v alone.
        const float uA = c.mirrored ? 0.25f : 0.375f;
        const float uB = c.mirrored ? 0.375f : 0.25f;
        const float us[4] = {uA, uA, uB, uB};
        const float vs[4] = {0.5f, 0.75f, 0.5f, 0.75f};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v[i].x, c.p[i].x) << i;
            EXPECT_FLOAT_EQ(v[i].y, c.p[i].y) << i;
            EXPECT_FLOAT_EQ(v[i].u, us[i]) << i;
            EXPECT_FLOAT_EQ(v[i].v, vs[i]) << i;
            uint32_t color = 0;
            // Copies the four colour bytes into one integer; memcpy does this without alignment or
            // aliasing trouble.
            std::memcpy(&color, v[i].rgba, 4);
            EXPECT_EQ(color, 0x40FFFFFFu) << "alpha 0x80 at half opacity";
        }
    }
}

TEST_F(HudFukidashiTest, OpensAfterItsDelayAndFadesOutWhenClosed) {
    tHudFukidashi* balloon = make();
    screenAnchor(*balloon, 640, 400);
    balloon->mOpenDelay = 30;
    balloon->setText("Hello");
    int frames = 0;
    // The limit of 100 frames ends the test if the age should stop growing.
    while (balloon->getAge() < 30.0f && frames < 100) {
        frame();
        ++frames;
        if (balloon->getAge() < 30.0f) {
            // The balloon must stay fully invisible up to the last frame before its delay is over.
            ASSERT_EQ(scale(*balloon), 0.0f) << "age " << balloon->getAge();
        }
    }
    EXPECT_EQ(frames, 30);
    // Then 24 frames of the open curve from 0 to 1.
    float peak = 0.0f;
    for (int f = 0; f < 25; ++f) {
        frame();
        // Only a peak above zero is asked for, so the shape of the curve may change as long as the
        // scale ends at exactly 1.
        peak = std::max(peak, scale(*balloon));
    }
    EXPECT_GT(peak, 0.0f);
    frame();
    EXPECT_FLOAT_EQ(scale(*balloon), 1.0f);

    balloon->close();
    // This flag ties the balloon's end to its fade: once the alpha easing is done, the widget ends
    // too.
    EXPECT_NE(balloon->mHudF & Vx::tHudBase::HUDF_ALPHAEND, 0u);
    // The id is kept because the balloon may be deleted during the frames below; looking it up
    // tells whether the pointer can still be used.
    const uint32_t id = balloon->getId();
    // Nine frames leave it faintly visible, and three more must finish it, so the fade ends
    // between 9 and 12 frames after close().
    for (int f = 0; f < 9; ++f) frame();
    ASSERT_NE(mFrameworkHud->findHudByHash(id), nullptr);
    EXPECT_LT(balloon->getState(), Vx::Task::STATE_DYING) << "still fading";
    EXPECT_GT(balloon->mAlpha.mCurrent, 0.0f);
    for (int f = 0; f < 3; ++f) frame();
    const Vx::tHudBase* left = mFrameworkHud->findHudByHash(id);
    EXPECT_TRUE(left == nullptr || left->getState() >= Vx::Task::STATE_DYING) << "ended by its fade";
}

TEST_F(HudFukidashiTest, ACameraCutKillsAClosingBalloonAtOnce) {
    // The plain camera is released first, and a game camera takes its place because only that type
    // has setJustReset().
    mCamera.reset();
    mGameCamera = std::make_unique<tGameCamera>();
    tHudFukidashi* open = make();
    tHudFukidashi* closing = make();
    screenAnchor(*open, 640, 400);
    screenAnchor(*closing, 640, 200);
    frame();
    closing->close();
    // Set after the last full frame and followed directly by the updates, so both balloons see the
    // cut in this same step.
    mGameCamera->setJustReset();
    open->updateC();
    closing->updateC();
    EXPECT_GE(closing->getState(), Vx::Task::STATE_DYING) << "the same frame";
    // The cut alone doesn't end a balloon; it has to be closing as well.
    EXPECT_LT(open->getState(), Vx::Task::STATE_DYING) << "an open balloon stays";
}

TEST_F(HudFukidashiTest, LanguageRefreshSetsTheRecordsTextAgain) {
    tHudFukidashi* balloon = make();
    tHudFukidashi::TEXT_RECORD_T record;
    for (int i = 0; i < 6; ++i) record.mTexts[i] = "Text " + std::to_string(i);
    balloon->setTextRecord(&record);
    ASSERT_NE(balloon->getTextWidget(), nullptr);
    const std::string before = balloon->getTextWidget()->getText();
    // The language number picks the text, and a number outside the record's six texts falls back
    // to text 1.
    EXPECT_EQ(before, record.mTexts[Vx::hudTextLanguage() < 6 ? Vx::hudTextLanguage() : 1]);
    // A probe written past the record: it survives code 1 and is replaced by the record's text on
    // code 0.
    balloon->getTextWidget()->setText("changed");
    balloon->refresh(1);
    EXPECT_EQ(balloon->getTextWidget()->getText(), "changed") << "other codes do nothing";
    balloon->refresh(0);
    EXPECT_EQ(balloon->getTextWidget()->getText(), before);

    // A direct text forgets the record.
    balloon->setText("direct");
    // With the record forgotten, even code 0 has nothing to set, so the direct text stays.
    balloon->refresh(0);
    EXPECT_EQ(balloon->getTextWidget()->getText(), "direct");
}

TEST_F(HudFukidashiTest, QuestDisplaySeesALiveBalloonsBoxGrownUpwards) {
    tHudFukidashi* balloon = sized(200, 60);
    screenAnchor(*balloon, 640, 400);
    balloon->mbFacesAway = false;
    balloon->updateC();
    Vec3 bMin, bMax;
    balloon->calcBounds(&bMin, &bMax);
    // A box just above the balloon's top: only the 32 units it is grown by reach it.
    const Vec3 min(bMin.x, bMin.y - 30.0f, 0), max(bMax.x, bMin.y - 10.0f, 0);
    EXPECT_TRUE(::sHud::overlapsBalloon(min, max));
    const Vec3 higher(bMin.x, bMin.y - 60.0f, 0), higherMax(bMax.x, bMin.y - 40.0f, 0);
    EXPECT_FALSE(::sHud::overlapsBalloon(higher, higherMax));
    balloon->kill();
    // The same box as before, so only the balloon's state can have changed the answer.
    EXPECT_FALSE(::sHud::overlapsBalloon(min, max)) << "a dying balloon is not seen";
}

// The editor rows: three, the screen position only in screen mode; the UV rectangle printed
// with four decimals and stepped by 1e-4 a step.
TEST_F(HudFukidashiTest, EditorRowsPrintAndStepTheBeak) {
    tHudFukidashi* balloon = make();
    const uint32_t id = tHudFukidashi::kDebugId;
    // The rows are numbered upwards from this hash, so id + k is the k-th row of the balloon.
    EXPECT_EQ(id, Vx::hashString("Fukidashi"));
    for (const bool screen : {false, true}) {
        SCOPED_TRACE(screen);
        // A new page for each mode, so rows from the first pass can't be counted in the second.
        Vx::cHudDmParam page;
        if (screen) balloon->mBalloonFlags |= tHudFukidashi::FLAG_SCREEN;
        balloon->addDebugItems(page);
        for (uint32_t k = 0; k < 3; ++k) EXPECT_GE(page.findRow(id + k), 0) << k;
        EXPECT_EQ(page.findRow(id + tHudFukidashi::DBG_SCREEN_POS) >= 0, screen);
        const int32_t first = page.findRow(id);
        ASSERT_GE(first, 0);
        EXPECT_EQ(page.getItem(static_cast<size_t>(first))->mHeader, "Fukidashi");
    }

    Vx::cHudDmParam page;
    balloon->addDebugItems(page);
    balloon->mBeakUv[0] = 0.125f;
    balloon->mBeakUv[1] = 0.25f;
    balloon->mBeakUv[2] = 0.5f;
    balloon->mBeakUv[3] = 1.0f;
    std::string printed;
    // Collects what the editor prints into a local string. The capture is cleared again right
    // after printing, so it can't write to the string once the test has ended.
    Vx::debug_print::setCapture([&](uint32_t, const char* text) { printed += text; });
    Vx::cDebugMenuItem uv(static_cast<int32_t>(id + tHudFukidashi::DBG_BEAK_UVWH));
    balloon->printDebug(page, uv, 0xFFFFFFFFu, false);
    Vx::debug_print::setCapture({});
    EXPECT_NE(printed.find("Beak UVWH : 0.1250, 0.2500, 0.5000, 1.0000"), std::string::npos) << printed;

    ASSERT_TRUE(page.moveCursorTo(id + tHudFukidashi::DBG_BEAK_UVWH));
    // Three steps of 1e-4 each, applied to the first of the four UV values.
    page.setInput(3, false);
    balloon->editDebug(page);
    EXPECT_NEAR(balloon->mBeakUv[0], 0.125f + 3e-4f, 1e-6f);
    ASSERT_TRUE(page.moveCursorTo(id + tHudFukidashi::DBG_BEAK_SIZE));
    const Vec2 size = balloon->mBeakSize;
    page.setInput(2, false);
    balloon->editDebug(page);
    // Here one step is a whole unit, and only the width changes.
    EXPECT_FLOAT_EQ(balloon->mBeakSize.x, size.x + 2.0f);
    EXPECT_FLOAT_EQ(balloon->mBeakSize.y, size.y);
}

// The screen position row follows the mouse, at 0.3 of its movement, only while Shift and the
// left button are both held; the position counts as set from a squared length of 1e-5.
TEST_F(HudFukidashiTest, EditorScreenPositionFollowsAShiftLeftDrag) {
    // The editor reads the Shift key from this keyboard without being handed it, so it has to
    // exist before editDebug() runs.
    Vx::sKeyboard keyboard;
    tHudFukidashi* balloon = make();
    balloon->mBalloonFlags |= tHudFukidashi::FLAG_SCREEN;
    Vx::cHudDmParam page;
    balloon->addDebugItems(page);
    ASSERT_TRUE(page.moveCursorTo(tHudFukidashi::kDebugId + tHudFukidashi::DBG_SCREEN_POS));
    // No input steps, so a change can come from the mouse alone.
    page.setInput(0, false);

    struct CASE_T {
        bool shift;
        uint32_t buttons;
        bool moves;
    };
    // The fourth case has only the just-pressed bit set, which doesn't count as holding the
    // button.
    const CASE_T cases[] = {
        {false, 0, false},
        {true, 0, false},
        {false, Vx::sCamera::BUTTON_LEFT, false},
        {true, Vx::sCamera::BUTTON_LEFT_PRESSED, false},
        {true, Vx::sCamera::BUTTON_LEFT, true},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(::testing::Message() << "shift " << c.shift << " buttons " << c.buttons);
        keyboard.getOrCreateKey(Vx::sKeyboard::KEY_SHIFT).mDown = c.shift ? 1 : 0;
        mCameras->setMouseState(c.buttons, Vec2(640, 360), Vec2(10, -20));
        // Set back for each case. A movement of (10, -20) times 0.3 is (3, -6), which turns (20,
        // 30) into (23, 24).
        balloon->mScreenPercent = Vec2(20, 30);
        balloon->editDebug(page);
        EXPECT_FLOAT_EQ(balloon->mScreenPercent.x, c.moves ? 23.0f : 20.0f);
        EXPECT_FLOAT_EQ(balloon->mScreenPercent.y, c.moves ? 24.0f : 30.0f);
        // True even when nothing moved, because (20, 30) itself is far from the origin.
        EXPECT_TRUE(balloon->mbScreenPercentSet);
        // The position is a percentage of the HUD's size, and the attachment gets it converted to
        // HUD units, also when the drag was ignored.
        EXPECT_FLOAT_EQ(balloon->mAttachment.getOffset().x,
                        balloon->mScreenPercent.x * tHudFukidashi::hudWidth() * 0.01f);
        EXPECT_FLOAT_EQ(balloon->mAttachment.getOffset().y,
                        balloon->mScreenPercent.y * tHudFukidashi::hudHeight() * 0.01f);
    }

    // Near the origin the position is not set and the balloon keeps its anchor.
    keyboard.getOrCreateKey(Vx::sKeyboard::KEY_SHIFT).mDown = 1;
    // A movement of 0.01 times 0.3 adds 0.003, just too little on its own to count as a set
    // position.
    mCameras->setMouseState(Vx::sCamera::BUTTON_LEFT, Vec2(640, 360), Vec2(0.01f, 0.0f));
    const Vec3 anchor(50, 60, 0);
    for (const auto& [start, set] : {std::pair{Vec2(0, 0), false},        // 0.003²: 9e-6
                                     std::pair{Vec2(0.0002f, 0), true}}) {  // 0.0032²: 1.02e-5
        SCOPED_TRACE(start.x);
        // Anchored anew in each pass, because a set position replaces the attachment's offset.
        anchorAt(*balloon, anchor);
        balloon->mScreenPercent = start;
        balloon->editDebug(page);
        EXPECT_EQ(balloon->mbScreenPercentSet, set);
        if (!set) EXPECT_FLOAT_EQ(balloon->mAttachment.getOffset().x, anchor.x);
    }
}

}  // namespace
}  // namespace yoha::test
