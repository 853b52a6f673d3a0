/*
 * Runs HUD widgets through hand-driven frames and checks the results: corner and vertex positions,
 * matrices, final colours, drawability, picking, task lists and draw entries. Tests set public
 * fields or easings on a widget, call step() to run its two update phases, then read getters or
 * the vertices it builds. A parent is stepped before its child, so the child can build on the
 * parent's result of the same frame. The base fixture provides just a HUD manager; derived
 * fixtures add a camera, or the graphics objects that draw lists need, and a few tests create
 * pause, timer or task objects locally.
 */
#include "widget/tHudBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "system/sPause.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "widget/sHud.h"

namespace {

using Vx::Color;
using Vx::iEasing;
using Vx::tHudBase;
using Vx::Vec2;
using Vx::Vec3;

// Mirrors the start of a widget vertex: three position floats, then four colour bytes in the order
// red, green, blue, alpha. Tests read and compare vertex output through this layout.
struct VERTEX_T {
    float x, y, z;
    uint8_t rgba[4];
};
// The tests compare and offset vertices in units of 16 bytes, so padding here would make them read
// the wrong fields.
static_assert(sizeof(VERTEX_T) == 16);

// The label names the failing corner or axis, since one test calls this many times. The default
// tolerance of 0.001 absorbs rounding from sines and square roots; tests that need bit equality
// use memcmp instead.
void expectVec(const Vec3& v, float x, float y, float z, const char* what, float eps = 1e-3f) {
    EXPECT_NEAR(v.x, x, eps) << what;
    EXPECT_NEAR(v.y, y, eps) << what;
    EXPECT_NEAR(v.z, z, eps) << what;
}

// One frame of a widget's own work, as the scheduler runs it.
void step(tHudBase& w) {
    // The order matters: updateA counts the shake down and notices a dead parent, while updateC is
    // where an end flag kills the widget. Tests that care about one phase call it directly.
    w.updateA();
    w.updateC();
}

class HudBaseTest : public ::testing::Test {
protected:
    // Built before the test body and destroyed after it, so it outlives the widgets that a test
    // keeps as locals.
    Vx::sHud mHud;
};

TEST_F(HudBaseTest, NewWidgetIsWhiteSquareOnScreenPass) {
    tHudBase w;
    tHudBase second;
    EXPECT_NE(w.getId(), 0u);
    // Ids are handed out in sequence, so the two widgets must be constructed back to back for this
    // to hold.
    EXPECT_EQ(second.getId(), w.getId() + 1);
    EXPECT_STREQ(w.typeName(), "Base");
    EXPECT_EQ(w.getList(), Vx::Task::kNoList);
    EXPECT_EQ(w.DrawPriority, 4096);
    EXPECT_EQ(w.getLayer(), 5);
    EXPECT_EQ(w.mBlend, 2);
    EXPECT_EQ(w.mAlign, tHudBase::CC);
    EXPECT_EQ(w.mAttachPlace, tHudBase::CC);
    EXPECT_EQ(w.mParentRelativeWidth, tHudBase::kNoRelativeSize);
    EXPECT_FALSE(w.hasSizeEasing());
    EXPECT_FALSE(w.isMouseTarget());
    w.mPos[0].setValue(300.0f);
    w.mPos[1].setValue(200.0f);
    step(w);
    VERTEX_T v[4];
    // A return value of 0 means that neither side was too thin; ThinQuadsBecomeLines covers the
    // other values.
    EXPECT_EQ(w.buildColorQuad(v), 0u);
    // The default 128 x 128 square is centred on (300, 200), so x runs from 300 - 64 = 236 to 364
    // and y from 136 to 264. The vertices come in strip order: left-top, left-bottom, right-top,
    // right-bottom.
    const float expected[4][2] = {{236, 136}, {236, 264}, {364, 136}, {364, 264}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]);
        EXPECT_EQ(v[i].y, expected[i][1]);
        EXPECT_EQ(std::memcmp(v[i].rgba, "\xFF\xFF\xFF\xFF", 4), 0);
    }
    EXPECT_TRUE(w.isDrawable());
    // Indexed by draw pass: pass 0, the default, maps to layer 5 and pass 1 to layer 6, while
    // passes 2 and 3 map to the lower layers 3 and 2.
    const uint8_t passes[4] = {5, 6, 3, 2};
    for (uint8_t pass = 0; pass < 4; ++pass) {
        w.mDrawPass = pass;
        EXPECT_EQ(w.getLayer(), passes[pass]);
    }
}

TEST_F(HudBaseTest, CornersForEveryAlign) {
    // Left-top and right-bottom corners of a 40 x 20 rectangle with centre offset (10, 5).
    struct {
        uint8_t align;
        // The suffix 2 stands for the 2D result with y growing downwards, 3 for the 3D result with
        // y growing upwards. For RT in 2D, x starts at 10 - 40 = -30 and ends at 10, and y runs
        // from 5 to 25; in 3D the same y values are negated to -5 and -25.
        float lt2[2], rb2[2], lt3[2], rb3[2];
    } cases[] = {
        {tHudBase::LT, {10, 5}, {50, 25}, {10, -5}, {50, -25}},
        {tHudBase::CT, {-10, 5}, {30, 25}, {-10, -5}, {30, -25}},
        {tHudBase::RT, {-30, 5}, {10, 25}, {-30, -5}, {10, -25}},
        {tHudBase::LC, {10, -5}, {50, 15}, {10, 5}, {50, -15}},
        {tHudBase::CC, {-10, -5}, {30, 15}, {-10, 5}, {30, -15}},
        {tHudBase::RC, {-30, -5}, {10, 15}, {-30, 5}, {10, -15}},
        {tHudBase::LB, {10, -15}, {50, 5}, {10, 15}, {50, -5}},
        {tHudBase::CB, {-10, -15}, {30, 5}, {-10, 15}, {30, -5}},
        {tHudBase::RB, {-30, -15}, {10, 5}, {-30, 15}, {10, -5}},
    };
    for (const auto& c : cases) {
        tHudBase w;
        w.mWidth = 40.0f;
        w.mHeight = 20.0f;
        w.mCenterOffset = Vec2(10.0f, 5.0f);
        w.mAlign = c.align;
        Vec3 corners[4];
        // No step() is needed: the corners come straight from size, offset, align and flags,
        // before any matrix is applied.
        w.calcLocalCorners(corners);
        expectVec(corners[0], c.lt2[0], c.lt2[1], 0, "2D left-top");
        expectVec(corners[3], c.rb2[0], c.rb2[1], 0, "2D right-bottom");
        // The two mixed corners fix the index order: 1 shares its x with the left-top and 2 shares
        // its y with it.
        expectVec(corners[1], c.lt2[0], c.rb2[1], 0, "2D left-bottom");
        expectVec(corners[2], c.rb2[0], c.lt2[1], 0, "2D right-top");
        // Switching the flag on the same widget shows that the corner calculation reads it on each
        // call and keeps nothing from the 2D result.
        w.mHudF = tHudBase::HUDF_3D;
        w.calcLocalCorners(corners);
        expectVec(corners[0], c.lt3[0], c.lt3[1], 0, "3D left-top");
        expectVec(corners[3], c.rb3[0], c.rb3[1], 0, "3D right-bottom");
    }
}

TEST_F(HudBaseTest, ThinQuadsBecomeLines) {
    struct {
        float width, height;
        bool is3d;
        // Bit 0 reports a width that is too thin and bit 1 a height, so a 0 x 0 quad gives 1 + 2 =
        // 3.
        uint32_t bits;
        // Measured along the top edge, from vertex 0 (left-top) to vertex 2 (right-top). A 2D
        // width of 0.5 comes out as 1, a 3D one stays 0.5 although its bit is still set.
        float drawnWidth;
    } cases[] = {
        {0.5f, 128.0f, false, 1u, 1.0f},  // raised to 1 wide: the top edge is 1 long
        {128.0f, 0.5f, false, 2u, 128.0f},
        {0.0f, 0.0f, false, 3u, 1.0f},
        {128.0f, 128.0f, false, 0u, 128.0f},
        {0.5f, 128.0f, true, 1u, 0.5f},  // 3D keeps the size
    };
    for (const auto& c : cases) {
        tHudBase w;
        w.mWidth = c.width;
        w.mHeight = c.height;
        if (c.is3d) w.mHudF = tHudBase::HUDF_3D;
        step(w);
        VERTEX_T v[4];
        EXPECT_EQ(w.buildColorQuad(v), c.bits) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(v[2].x - v[0].x, c.drawnWidth);
        // The wider strides carry the same first 16 bytes.
        uint8_t wide[4 * 40];
        // The second argument is the stride in bytes, so the buffer must hold four times 40.
        EXPECT_EQ(w.buildQuadVertices(wide, 40), c.bits);
        // Vertex 2 starts at byte 2 * 40 = 80. It is a good one to compare, because a wrong stride
        // would shift it.
        EXPECT_EQ(std::memcmp(wide + 80, &v[2], 16), 0);
    }
}

TEST_F(HudBaseTest, RotationComesBeforeScale) {
    tHudBase w;
    w.mPos[0].setValue(100.0f);
    w.mPos[1].setValue(50.0f);
    // A quarter turn makes the order visible. With rotation first, the X scale stretches whatever
    // now lies along the screen's x, which is the widget's own y axis; with scale first, it would
    // stretch the own x axis instead.
    w.mRot[2].setValue(90.0f);
    w.mScale[0].setValue(2.0f);
    step(w);
    const Vx::Matrix& m = w.getWorldMatrix();
    // The position is applied last, so neither the turn nor the scale moves it.
    expectVec(m.getTranslation(), 100, 50, 0, "translation");
    // The widget's own y axis is turned onto the screen's x and then stretched along it.
    const Vec3 ownY = Vec3::transform(Vec3(0, 10, 0), m) - m.getTranslation();
    const Vec3 ownX = Vec3::transform(Vec3(10, 0, 0), m) - m.getTranslation();
    // A length of 10 along the own y axis becomes 20 here, while the own x axis below keeps its
    // 10. The absolute values leave the direction of the turn open, as this test is about order
    // alone.
    EXPECT_NEAR(std::fabs(ownY.x), 20.0f, 1e-3f);
    EXPECT_NEAR(ownY.y, 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(ownX.y), 10.0f, 1e-3f);
    EXPECT_NEAR(ownX.x, 0.0f, 1e-3f);
}

// A widget that stops turning and turns back to where it was gets the turned matrix again, not
// the one it kept while straight; and a straight one matches a widget that never turned.
TEST_F(HudBaseTest, RotationBackAndForthRebuildsTheMatrix) {
    // The uneven and negative scale gives the rotated and the straight matrix different values in
    // more places than a unit scale would, so a stale matrix shows up.
    auto setUp = [](tHudBase& w) {
        w.mPos[0].setValue(12.0f);
        w.mPos[1].setValue(-7.0f);
        w.mScale[0].setValue(2.0f);
        w.mScale[1].setValue(-0.5f);
    };
    // Two of these are references that run a single frame, one at 30 degrees and one at 0. The
    // third goes 30, 0, 30 and is compared with the matching reference after each frame.
    tHudBase turning, turned, straight;
    setUp(turning);
    setUp(turned);
    setUp(straight);
    turned.mRot[2].setValue(30.0f);
    step(turned);
    step(straight);

    auto same = [](const tHudBase& a, const tHudBase& b) {
        // Compares bits, which is stricter than comparing floats: 0.0 and -0.0 would count as
        // different. The fast path for straight widgets and the full path must therefore agree
        // exactly.
        return std::memcmp(&a.getWorldMatrix(), &b.getWorldMatrix(), sizeof(Vx::Matrix)) == 0;
    };
    turning.mRot[2].setValue(30.0f);
    step(turning);
    EXPECT_TRUE(same(turning, turned));
    turning.mRot[2].setValue(0.0f);
    step(turning);
    EXPECT_TRUE(same(turning, straight));
    turning.mRot[2].setValue(30.0f);
    step(turning);
    EXPECT_TRUE(same(turning, turned));
}

TEST_F(HudBaseTest, ShakeFadesOverItsDuration) {
    tHudBase w;
    // Before any shake is started the offset is zero, whatever time is asked for.
    EXPECT_EQ(w.getShakeOffset(3.0f).x, 0.0f);
    // The arguments are the duration in updates and the strength in units of offset.
    w.startShake(10, 4);
    struct {
        int frames;  // updates before the probe
        float time;
        // The expected strength, falling linearly: 4 * (1 - updates / 10). After 2 updates it is
        // 3.2, after 5 it is 2, and after 10 nothing is left.
        float k;
    } cases[] = {{0, 2.0f, 4.0f}, {2, 2.0f, 3.2f}, {5, 7.5f, 2.0f}, {10, 2.0f, 0.0f}};
    int done = 0;
    for (const auto& c : cases) {
        // The counter carries over between cases, so the widget receives 10 updates in total and
        // not the sum of the column. The fade depends on these updates, while the time passed to
        // the probe just sets the phase of the sine.
        for (; done < c.frames; ++done) w.updateA();
        const Vec3 s = w.getShakeOffset(c.time);
        EXPECT_NEAR(s.x, std::sin(1.3439035f * c.time) * c.k, 1e-4f) << c.frames;
        EXPECT_NEAR(s.y, std::sin(1.2042772f * c.time) * c.k, 1e-4f);
        EXPECT_NEAR(s.z, std::sin(1.2740903f * c.time) * c.k, 1e-4f);
    }
    // Endless shakes keep their strength.
    w.startShake(255, 4);
    // More updates than 255, so a duration that was simply counted down would have run out by now.
    for (int i = 0; i < 300; ++i) w.updateA();
    EXPECT_NEAR(w.getShakeOffset(2.0f).x, std::sin(1.3439035f * 2.0f) * 4.0f, 1e-4f);
}

// Brightness takes the minimum along the parent chain: 0.3333 * 255 = 84.99, cut to 84, and the
// child's own 0.8 changes nothing. Alpha is a product: 0.5 gives 127, then 0.5 * 0.5 gives 63, and
// the grandchild's alpha of 1 keeps 63.
TEST_F(HudBaseTest, BrightnessTakesTheDarkestAlphaMultiplies) {
    tHudBase parent, child, grandchild;
    child.setParent(&parent);
    grandchild.setParent(&child);
    parent.mBrightness = 0.3333f;
    child.mBrightness = 0.8f;
    parent.mAlpha.setValue(0.5f);
    child.mAlpha.setValue(0.5f);
    // Run from the top of the chain down, as each widget's colour depends on the one above it.
    for (tHudBase* w : {&parent, &child, &grandchild}) step(*w);
    EXPECT_EQ(parent.getFinalColor(), Color(84, 84, 84, 127));
    EXPECT_EQ(child.getFinalColor(), Color(84, 84, 84, 63));
    EXPECT_EQ(grandchild.getFinalColor(), Color(84, 84, 84, 63));
    EXPECT_FLOAT_EQ(grandchild.getChainBrightness(), 0.3333f);

    Vx::cHudGroup* group = mHud.createGroup(0).get();
    tHudBase member;
    member.mpGroup = group;
    // The hex form has alpha in the top byte. Group alpha and its multiplier combine to 0.5 * 0.5
    // = 0.25, which is 63 or 0x3F, while the grey passes through to the white member unchanged.
    group->mColor.setValue(Color(0xFF808080u));
    group->mAlpha.setValue(0.5f);
    group->mAlphaMultiplier = 0.5f;
    step(member);
    EXPECT_EQ(member.getFinalColor(), Color(0x3F808080u));
}

TEST_F(HudBaseTest, CornerColoursAndHsv) {
    tHudBase w;
    // Corner 3 gets its own colour, but without STATE_FOUR_COLORS the quad still uses colour 0,
    // white, at all corners.
    w.mColor[3].setValue(Color(0xFF00FF00u));
    step(w);
    VERTEX_T v[4];
    w.buildColorQuad(v);
    EXPECT_EQ(std::memcmp(v[3].rgba, "\xFF\xFF\xFF\xFF", 4), 0);
    // The flag is read when vertices are built, so no further step() is needed for the green
    // corner to appear.
    w.mState |= tHudBase::STATE_FOUR_COLORS;
    w.buildColorQuad(v);
    EXPECT_EQ(std::memcmp(v[3].rgba, "\x00\xFF\x00\xFF", 4), 0);
    EXPECT_EQ(std::memcmp(v[0].rgba, "\xFF\xFF\xFF\xFF", 4), 0);

    // Hue 0, full saturation and value: red.
    tHudBase hsv;
    hsv.mHudF = tHudBase::HUDF_HSV;
    // With HUDF_HSV the three colour bytes are read as hue, saturation and value: here 00, FF, FF.
    // The conversion shows in the vertex bytes, which come out as plain red.
    hsv.mColor[0].setValue(Color(0xFF00FFFFu));
    step(hsv);
    hsv.buildColorQuad(v);
    EXPECT_EQ(std::memcmp(v[0].rgba, "\xFF\x00\x00\xFF", 4), 0);
}

TEST_F(HudBaseTest, EndFlagsKillInFirstUpdateC) {
    for (uint32_t flag : {tHudBase::HUDF_ALPHAEND, tHudBase::HUDF_MOVEEND, tHudBase::HUDF_SCALEEND}) {
        tHudBase w;
        // No easing is playing, so the condition each flag waits for is already met. The widget
        // survives updateA and dies in updateC, so it never lives through a full frame.
        w.mHudF = flag;
        w.updateA();
        EXPECT_EQ(w.getState(), Vx::Task::STATE_NEW);
        w.updateC();
        EXPECT_EQ(w.getState(), Vx::Task::STATE_DYING) << flag;
    }
    // A playing easing keeps it alive until it ends.
    tHudBase fading;
    fading.mHudF = tHudBase::HUDF_ALPHAEND;
    // A linear fade from 1 to 0 over three frames.
    fading.mAlpha.play(iEasing::Normal, 3.0f, iEasing::Linear, 0.0f, 1.0f, 0.0f, false);
    int frames = 0;
    // The limit of 10 frames keeps a widget that never dies from hanging the test run.
    while (fading.getState() < Vx::Task::STATE_DYING && frames < 10) {
        step(fading);
        ++frames;
    }
    // The count includes the frame in which the widget dies, which is the one after the three
    // frames of the fade.
    EXPECT_EQ(frames, 4);
}

TEST_F(HudBaseTest, ChildrenDieAfterTheirParent) {
    tHudBase parent, child;
    child.setParent(&parent);
    step(parent);
    step(child);
    EXPECT_TRUE(child.isDrawable());
    // Killing the parent does not touch the child at once. The child finds out in its own next
    // updateA, where it drops the parent pointer and starts dying, without waiting for updateC.
    parent.kill();
    child.updateA();
    EXPECT_EQ(child.getParent(), nullptr);
    EXPECT_EQ(child.getState(), Vx::Task::STATE_DYING);
    EXPECT_FALSE(child.isDrawable());
}

TEST_F(HudBaseTest, RelativeWidthOverridesSizeEasing) {
    tHudBase parent, child;
    parent.mWidth = 300.0f;
    child.setParent(&parent);
    // A negative value means the parent's width less that amount: 300 - 20 = 280.
    child.mParentRelativeWidth = -20;
    // The easing drives width and height together from 128 to 500. The relative width has to win
    // on each frame, during the easing and after it, while the height still follows the easing.
    child.getSizeEasing().play(iEasing::Normal, 10.0f, iEasing::Linear, 0.0f, Vec2(128, 128), Vec2(500, 500), false);
    // Two frames more than the easing lasts, so the check below sees the final height. The parent
    // is never stepped; its width is read as it stands.
    for (int i = 0; i < 12; ++i) {
        step(child);
        EXPECT_EQ(child.mWidth, 280.0f) << i;
    }
    EXPECT_EQ(child.mHeight, 500.0f);
}

TEST_F(HudBaseTest, PauseShowsOnlyTheHudMadeForIt) {
    // Declared before the widgets, because a widget looks at the pause state while it is
    // constructed.
    Vx::sPause pause;
    tHudBase before;
    // Falls between the two constructions on purpose: a widget made before this point can be
    // paused, one made after it is marked STATE_MADE_PAUSED and cannot.
    pause.setFlags(Vx::sPause::FLAG_PAUSED);
    tHudBase during;
    EXPECT_TRUE(during.mState & tHudBase::STATE_MADE_PAUSED);
    EXPECT_FALSE(during.isPausable());
    EXPECT_TRUE(before.isPausable());
    step(before);
    step(during);
    EXPECT_FALSE(before.isDrawable());
    EXPECT_TRUE(during.isDrawable());
    // No step() follows, so drawability is worked out from the pause flags at the time of the
    // call. A pause made by key, or one with the step flag, leaves the ordinary HUD visible.
    pause.setFlags(Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_BY_KEY);
    EXPECT_TRUE(before.isDrawable());
    pause.setFlags(Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_STEP);
    EXPECT_TRUE(before.isDrawable());
}

TEST_F(HudBaseTest, DrawableConditions) {
    Vx::cHudGroup* group = mHud.createGroup(1).get();
    struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // widget, its group and the HUD as arguments instead.
        void (*change)(tHudBase&, Vx::cHudGroup&, Vx::sHud&);
        bool drawable;
    } cases[] = {
        {"plain", [](tHudBase&, Vx::cHudGroup&, Vx::sHud&) {}, true},
        {"global hide", [](tHudBase&, Vx::cHudGroup&, Vx::sHud& h) { h.mGlobalFlags = 1; }, false},
        {"group hidden", [](tHudBase&, Vx::cHudGroup& g, Vx::sHud&) { g.mHidden = 1; }, false},
        {"group hide word", [](tHudBase&, Vx::cHudGroup& g, Vx::sHud&) { g.mHideWord = 4; }, false},
        {"HIDE", [](tHudBase& w, Vx::cHudGroup&, Vx::sHud&) { w.mHudF |= tHudBase::HUDF_HIDE; }, false},
        {"owner hides (bit 5)", [](tHudBase& w, Vx::cHudGroup&, Vx::sHud&) { w.mState |= 1u << 5; }, false},
        {"state bit 3", [](tHudBase& w, Vx::cHudGroup&, Vx::sHud&) { w.mState |= 1u << 3; }, true},
        {"scale X 0", [](tHudBase& w, Vx::cHudGroup&, Vx::sHud&) { w.mScale[0].setValue(0.0f); }, false},
        {"scale Y 0", [](tHudBase& w, Vx::cHudGroup&, Vx::sHud&) { w.mScale[1].setValue(0.0f); }, false},
        {"scale Z 0", [](tHudBase& w, Vx::cHudGroup&, Vx::sHud&) { w.mScale[2].setValue(0.0f); }, true},
        {"extra flag bit 0", [](tHudBase&, Vx::cHudGroup& g, Vx::sHud&) { g.mHookValue = 1; }, false},
        {"killed", [](tHudBase& w, Vx::cHudGroup&, Vx::sHud&) { w.Vx::Task::kill(); }, false},
        {"alpha 0", [](tHudBase& w, Vx::cHudGroup&, Vx::sHud&) { w.mAlpha.setValue(0.0f); }, false},
        {"first colour clear", [](tHudBase& w, Vx::cHudGroup&, Vx::sHud&) { w.mColor[0].setValue(Color(0x00FFFFFFu)); },
         false},
        {"four clear corners",
         [](tHudBase& w, Vx::cHudGroup&, Vx::sHud&) {
             // With this flag the four corner colours decide visibility together, so the widget is
             // hidden when all of them are clear.
             w.mState |= tHudBase::STATE_FOUR_COLORS;
             for (auto& c : w.mColor) c.setValue(Color(0x00FFFFFFu));
         },
         false},
        {"one visible corner",
         [](tHudBase& w, Vx::cHudGroup&, Vx::sHud&) {
             w.mState |= tHudBase::STATE_FOUR_COLORS;
             for (auto& c : w.mColor) c.setValue(Color(0x00FFFFFFu));
             // An alpha of 1 out of 255 on a single corner is enough, even though colour 0 is
             // clear and would hide a one-colour widget.
             w.mColor[2].setValue(Color(0x01FFFFFFu));
         },
         true},
    };
    for (const auto& c : cases) {
        // The HUD and the group are shared by all cases and the changes write to them, so each
        // field a case may touch must be reset here. A new case that changes another shared field
        // needs its own reset.
        mHud.mGlobalFlags = 0;
        group->mHidden = 0;
        group->mHideWord = 0;
        group->mHookValue = 0;
        tHudBase w;
        w.mpGroup = group;
        // The change comes before step(), since alpha and colours are folded into the final colour
        // during the update, and draw() comes last to pick up the group's hook value. This fixture
        // has no renderer, and draw() must cope with that.
        c.change(w, *group, mHud);
        step(w);
        w.draw();  // refreshes the extra flags
        EXPECT_EQ(w.isDrawable(), c.drawable) << c.name;
    }

    // A hidden parent hides only itself; a transparent one hides its children too.
    tHudBase parent, child;
    child.setParent(&parent);
    // HUDF_HIDE is not passed down, unlike alpha, which reaches the child through the product of
    // the chain.
    parent.mHudF = tHudBase::HUDF_HIDE;
    step(parent);
    step(child);
    EXPECT_TRUE(child.isDrawable());
    parent.mAlpha.setValue(0.0f);
    step(parent);
    // The child has to run again, because its final colour still holds the parent's old alpha.
    step(child);
    EXPECT_FALSE(child.isDrawable());
}

TEST_F(HudBaseTest, ExtraFlagsComeFromTheFlagHook) {
    // The hook maps a widget's code to extra flags; bit 0 of the answer hides the widget.
    mHud.setFlagHook([](int32_t code) { return code == 77 ? 1u : 0u; });
    tHudBase w;
    w.mExtraFlagCode = 77;
    step(w);
    w.draw();
    EXPECT_EQ(w.getExtraFlags(), 1u);
    EXPECT_FALSE(w.isDrawable());
    // The new code takes effect at the next draw(), which replaces the old flags, so the widget
    // can come back without another update.
    w.mExtraFlagCode = 5;
    w.draw();
    EXPECT_TRUE(w.isDrawable());
    // The group hook is its own slot: it answers group ids, never a widget's code.
    mHud.setFlagHook(nullptr);
    // Answers 1 for whatever it is asked, so if the two slots were mixed up the checks below would
    // see a nonzero flag. With its own slot empty, callFlagHook gives 0.
    mHud.setGroupHook([](int32_t) { return 1u; });
    EXPECT_FALSE(mHud.hasFlagHook());
    EXPECT_EQ(mHud.callFlagHook(77), 0u);
    w.mExtraFlagCode = 77;
    w.draw();
    EXPECT_EQ(w.getExtraFlags(), 0u);
}

TEST_F(HudBaseTest, ChildrenHangFromTheirAttachPlace) {
    struct {
        uint8_t parentAlign;
        // Where the right-bottom of a 200 x 100 parent lies relative to the parent's origin. It is
        // (200, 100) when the origin is the left-top, half of that from the centre, and (0, 0)
        // when the origin is that very corner.
        float x, y;
    } cases[] = {{tHudBase::LT, 200, 100}, {tHudBase::CC, 100, 50}, {tHudBase::RB, 0, 0}};
    for (const auto& c : cases) {
        tHudBase parent, child;
        parent.mWidth = 200.0f;
        parent.mHeight = 100.0f;
        parent.mAlign = c.parentAlign;
        parent.mPos[0].setValue(10.0f);
        child.setParent(&parent);
        child.mAttachPlace = tHudBase::RB;
        // Asked before the first step(): the point depends on size and align, not on the parent's
        // position.
        expectVec(parent.getAttachPoint(tHudBase::RB), c.x, c.y, 0, "attach point");
        step(parent);
        step(child);
        // The child has no position of its own, so its origin is the parent's x of 10 plus the
        // attach point.
        expectVec(child.getWorldMatrix().getTranslation(), 10 + c.x, c.y, 0, "child origin");
    }
    tHudBase flat;
    flat.mHudF = tHudBase::HUDF_3D;
    flat.mWidth = 200.0f;
    flat.mHeight = 100.0f;
    // In 3D y grows upwards, so the bottom edge of the centred rectangle is at -50.
    expectVec(flat.getAttachPoint(tHudBase::RB), 100, -50, 0, "3D attach point");
    expectVec(flat.getAttachPoint(tHudBase::CC), 0, 0, 0, "centre");
}

// A child's world matrix has the same bits as its local matrix times the parent's world matrix
// moved to the attach point, made with Matrix::multiply: on the frame that builds the local
// matrix and on the frames that keep it.
TEST_F(HudBaseTest, ChildWorldMatrixIsTheProductWithThePlacedParent) {
    struct {
        uint8_t parentAlign;
        uint8_t place;
    } cases[] = {{tHudBase::LT, tHudBase::RB}, {tHudBase::CC, tHudBase::CC}};
    for (const auto& c : cases) {
        tHudBase parent, child;
        parent.mAlign = c.parentAlign;
        parent.mWidth = 200.0f;
        parent.mHeight = 100.0f;
        parent.mPos[0].setValue(13.7f);
        parent.mPos[1].setValue(-4.1f);
        parent.mScale[0].setValue(1.3f);
        parent.mRot[0].setValue(31.0f);
        // Keeps the parent turning on each frame while the child's own values stand still. The
        // child can then reuse its local matrix but must still redo its world matrix.
        parent.mRot[2].play(iEasing::Loop, 30.0f, iEasing::Linear, 0.0f, 0.0f, 70.0f, false);
        child.setParent(&parent);
        child.mAttachPlace = c.place;
        // Turned about every axis and moved along every axis, so that each row's four products
        // are all nonzero and the order of the sums shows in the bits.
        child.mPos[0].setValue(3.3f);
        child.mPos[1].setValue(-2.9f);
        child.mPos[2].setValue(5.1f);
        child.mRot[0].setValue(11.0f);
        child.mRot[1].setValue(23.0f);
        child.mRot[2].setValue(17.0f);
        child.mScale[1].setValue(0.7f);
        for (int frame = 0; frame < 3; ++frame) {
            step(parent);
            step(child);
            const Vx::Matrix& world = parent.getWorldMatrix();
            Vx::Matrix placed = world;
            // The attach point is in the parent's local space, so it goes through the parent's
            // full world matrix, scale and rotation included.
            const Vec3 at = Vec3::transform(parent.getAttachPoint(c.place), world);
            // Just the translation row is replaced; the parent's axes stay as they are.
            placed.r3 = Vx::Vec4(at.x, at.y, at.z, 1.0f);
            // Vectors are rows here, so the local matrix goes on the left and is applied first.
            const Vx::Matrix expected = Vx::Matrix::multiply(child.getLocalMatrix(), placed);
            EXPECT_EQ(std::memcmp(&expected, &child.getWorldMatrix(), sizeof(expected)), 0)
                << "align " << int(c.parentAlign) << ", frame " << frame;
        }
    }
}

TEST_F(HudBaseTest, InheritParentDisplayAndMouseOverCode) {
    tHudBase parent, child;
    parent.mHudF = tHudBase::HUDF_3D | tHudBase::HUDF_ZTEST | tHudBase::HUDF_HSV;
    parent.mDrawPass = 2;
    parent.DrawPriority = 77;
    parent.mCameraFlag = 4;
    child.mHudF = tHudBase::HUDF_HIDE;
    child.setParent(&parent);
    child.inheritParentDisplay();
    // The child's flags are replaced, not merged: its own HUDF_HIDE is gone. HUDF_HSV is left out,
    // as it describes how the parent's own colours are stored and not where it is displayed.
    EXPECT_EQ(child.mHudF, tHudBase::HUDF_3D | tHudBase::HUDF_ZTEST);
    EXPECT_EQ(child.mDrawPass, 2);
    EXPECT_EQ(child.DrawPriority, 77);
    EXPECT_EQ(child.mCameraFlag, 4u);

    child.setMouseOverCode("Shop");
    EXPECT_TRUE(child.isMouseTarget());
    EXPECT_NE(child.getMouseOverHash(), 0u);
    // The disable flag wins over the code, which stays set.
    child.mHudF |= tHudBase::HUDF_MOUSEOVER_DISABLE;
    EXPECT_FALSE(child.isMouseTarget());
    child.setMouseOverCode("");
    EXPECT_EQ(child.getMouseOverCode(), nullptr);
    EXPECT_EQ(child.getMouseOverHash(), 0u);
}

TEST_F(HudBaseTest, MousePickPrefersPriorityThenNearerCentre) {
    // a: centred at (100, 100); b: centred at (140, 100); both 128 x 128.
    auto pick = [](tHudBase& a, tHudBase& b, Vec2 cursor) -> tHudBase* {
        // One query is handed to both widgets and keeps the best hit so far, so each hitTest
        // compares itself with what came before.
        tHudBase::HIT_QUERY_T query;
        query.mbAny = true;
        query.mpCursor = &cursor;
        a.hitTest(query);
        b.hitTest(query);
        return query.mpBest;
    };
    struct {
        uint16_t priorityA, priorityB;
        Vec2 cursor;
        // Widget a spans x from 36 to 164 and b from 76 to 204, both y from 36 to 164. At x = 130
        // the cursor is 30 from a's centre and 10 from b's, so b wins on equal priority, but a
        // wins with priority 10 against 20.
        int winner;  // 0 none, 1 a, 2 b
    } cases[] = {
        {10, 20, {130, 100}, 1},  // smaller priority wins though b's centre is nearer
        {20, 10, {105, 100}, 2},
        {10, 10, {130, 100}, 2},  // equal: nearer centre
        {10, 10, {110, 100}, 1},
        {10, 10, {36, 100}, 1},   // on a's left edge counts as inside
        {10, 10, {35, 100}, 0},
        {10, 10, {204, 164}, 2},  // b's right-bottom corner
    };
    for (const auto& c : cases) {
        tHudBase a, b;
        a.mPos[0].setValue(100.0f);
        a.mPos[1].setValue(100.0f);
        b.mPos[0].setValue(140.0f);
        b.mPos[1].setValue(100.0f);
        a.DrawPriority = c.priorityA;
        b.DrawPriority = c.priorityB;
        // Both need a frame first, as the hit test works on the placed quad.
        step(a);
        step(b);
        tHudBase* expected = c.winner == 1 ? &a : c.winner == 2 ? &b : nullptr;
        EXPECT_EQ(pick(a, b, c.cursor), expected) << c.cursor.x << ", " << c.cursor.y;
        // The same result is required in the other order, so a tie must not be settled by which
        // widget was asked first.
        EXPECT_EQ(pick(b, a, c.cursor), expected) << "reversed " << c.cursor.x;
    }
}

TEST_F(HudBaseTest, TaskListMovesDownTheTree) {
    Vx::sTask tasks(1);
    Vx::cHudGroup* group = mHud.createGroup(0).get();
    // Allocated with new and not deleted here, because they are handed to the task object below.
    auto* parent = new tHudBase;
    auto* child = new tHudBase;
    auto* grandchild = new tHudBase;
    auto* other = new tHudBase;
    child->setParent(parent);
    grandchild->setParent(child);
    for (tHudBase* w : {parent, child, grandchild, other}) {
        w->mpGroup = group;
        group->addWidget(w);
    }
    tasks.add(parent, 7);
    tasks.add(child, 8);
    tasks.add(grandchild, 9);
    tasks.add(other, 7);
    // Additions are queued, so the widgets are not in their lists until this call; a move is
    // queued in the same way until applyMoves().
    tasks.applyAdds();
    // The parent goes to list 3 and each generation below it one list further, to 4 and 5. The
    // fourth widget shares the group and the starting list with the parent but is not in its tree,
    // so it stays in 7.
    parent->setTaskListRecursive(3);
    tasks.applyMoves();
    EXPECT_EQ(parent->getList(), 3);
    EXPECT_EQ(child->getList(), 4);
    EXPECT_EQ(grandchild->getList(), 5);
    EXPECT_EQ(other->getList(), 7);
}

// Adds a camera that stands at (0, 10, 0) and looks at (10, 0, 0), that is 45 degrees downwards
// along x. The camera's matrices are not refreshed by changing its fields, so a test that alters
// it must call updateMatrices() again. Members are built in declaration order, the manager before
// the camera.
class HudBaseCameraTest : public HudBaseTest {
protected:
    HudBaseCameraTest() : mCameras(1280, 720), mCamera(0) {
        mCamera.mPosition = Vec3(0.0f, 10.0f, 0.0f);
        mCamera.mTarget = Vec3(10.0f, 0.0f, 0.0f);
        mCamera.updateMatrices();
    }
    Vx::sCamera mCameras;
    Vx::tCamera mCamera;
};

TEST_F(HudBaseCameraTest, BillboardsTurnToTheCamera) {
    // The view direction is (10, -10, 0) divided by its length of 14.14, which gives (0.7071,
    // -0.7071, 0).
    const float s = std::sqrt(0.5f);
    tHudBase full;
    full.mHudF = tHudBase::HUDF_3D | tHudBase::HUDF_BBD;
    full.mAttachment = Vx::cAttachment(Vec3(5, 6, 7));
    step(full);
    // A reference into the widget, not a copy: after the later step(full) it shows the new matrix.
    const Vx::Matrix& f = full.getWorldMatrix();
    expectVec(Vec3(f.r2.x, f.r2.y, f.r2.z), s, -s, 0, "faces along the view");
    expectVec(f.getTranslation(), 5, 6, 7, "stays in place");

    tHudBase upright;
    upright.mHudF = tHudBase::HUDF_3D | tHudBase::HUDF_YBBD;
    upright.mScale[0].setValue(2.0f);
    step(upright);
    const Vx::Matrix& u = upright.getWorldMatrix();
    expectVec(Vec3(u.r1.x, u.r1.y, u.r1.z), 0, 1, 0, "stays upright");
    // Flattened to the ground the view runs along +x, which puts the right axis on -z, and the X
    // scale of 2 stretches it to -2.
    expectVec(Vec3(u.r0.x, u.r0.y, u.r0.z), 0, 0, -2, "keeps its scale");

    // A rolled camera rolls a full billboard with it; the upright one stays upright.
    mCamera.mTwist = 90.0f;
    mCamera.updateMatrices();
    const Vx::Matrix& v = mCamera.getWorldMatrix();
    step(full);
    expectVec(Vec3(f.r0.x, f.r0.y, f.r0.z), v.r0.x, v.r0.y, v.r0.z, "rolled right");
    expectVec(Vec3(f.r1.x, f.r1.y, f.r1.z), v.r1.x, v.r1.y, v.r1.z, "rolled up");
    // Makes sure that the camera really rolled. Without the roll the up axis has no z part, and
    // the comparisons above would pass with nothing changed.
    EXPECT_GT(std::fabs(f.r1.z), 0.9f);
    step(upright);
    expectVec(Vec3(u.r1.x, u.r1.y, u.r1.z), 0, 1, 0, "upright under a roll");
}

TEST_F(HudBaseCameraTest, HiddenBehindTheCamera) {
    struct {
        Vec3 at;
        // Decided by the sign along the view direction. The point (-20, 10, 0) is 20 to the back
        // in x, so it is behind, while (20, 0, 0) is in front. The camera's own position gives
        // exactly zero and does not count as behind.
        bool behind;
    } cases[] = {{{20, 0, 0}, false}, {{-20, 10, 0}, true}, {{0, 10, 0}, false}};
    for (const auto& c : cases) {
        tHudBase w;
        w.mHudF = tHudBase::HUDF_3D | tHudBase::HUDF_HIDE_BEHIND;
        w.mAttachment = Vx::cAttachment(c.at);
        step(w);
        EXPECT_EQ((w.mState & tHudBase::STATE_BEHIND) != 0, c.behind) << c.at.x;
        EXPECT_EQ(w.isDrawable(), !c.behind);
    }
}

// A widget that has run a frame and is then changed must come out of its next frame exactly
// as a widget set up with the changed values from the start: nothing it made before may
// stick (matrices and colour are kept between frames while their inputs stand still).
TEST_F(HudBaseCameraTest, EveryChangeReachesTheNextFrame) {
    Vx::sTimer timer;
    // The shake cases read this time through the widget's update, so it has to be set before the
    // first frame.
    timer.mTotalTime = 2.0f;
    Vx::cHudGroup* group = mHud.createGroup(0).get();
    // Shared by all cases and without easings. They are stepped more than once per case, so
    // anything that moved on its own would make the two compared widgets see different parents.
    tHudBase parent, other;
    parent.mAlign = tHudBase::LT;
    parent.mWidth = 200.0f;
    parent.mHeight = 100.0f;
    parent.mPos[0].setValue(100.0f);
    parent.mRot[2].setValue(30.0f);
    other.mPos[1].setValue(-40.0f);
    other.mScale[1].setValue(3.0f);
    Vx::Matrix target;
    target.r3 = Vx::Vec4(7, 8, 9, 1);
    Vx::Matrix external;
    // A quarter turn about z, so that using the external frame shows in the axes and not just in
    // the position.
    external.r0 = Vx::Vec4(0, 1, 0, 0);
    external.r1 = Vx::Vec4(-1, 0, 0, 0);

    using Change = std::function<void(tHudBase&)>;
    struct {
        const char* what;
        // May be null when nothing beyond the common setup is needed. Shakes set up here use the
        // endless duration of 255, because one widget runs two frames and the other a single one,
        // and a fading shake would differ between them.
        Change before;  // set up on both widgets
        // Runs twice per case, once for each widget, so it must assign fixed values; one that adds
        // to a shared object would give the second widget other surroundings.
        Change change;  // between the two frames on one, from the start on the other
    } cases[] = {
        {"position", nullptr, [](tHudBase& w) { w.mPos[1].setValue(33.0f); }},
        {"position easing",
         nullptr,
         [](tHudBase& w) { w.mPos[0].play(iEasing::Normal, 10.0f, iEasing::Linear, 0.0f, 0.0f, 50.0f, false); }},
        {"rotation", nullptr, [](tHudBase& w) { w.mRot[2].setValue(45.0f); }},
        {"rotation easing",
         nullptr,
         [](tHudBase& w) { w.mRot[0].play(iEasing::Normal, 4.0f, iEasing::Linear, 0.0f, 30.0f, 90.0f, false); }},
        {"scale", nullptr, [](tHudBase& w) { w.mScale[0].setValue(0.5f); }},
        {"scale easing",
         nullptr,
         [](tHudBase& w) { w.mScale[2].play(iEasing::Normal, 4.0f, iEasing::Linear, 0.0f, 2.0f, 3.0f, false); }},
        {"y reversed", nullptr, [](tHudBase& w) { w.mHudF |= tHudBase::HUDF_2DPOSYREV; }},
        {"3D",
         [](tHudBase& w) { w.mHudF |= tHudBase::HUDF_2DPOSYREV; },
         [](tHudBase& w) { w.mHudF |= tHudBase::HUDF_3D; }},
        {"billboard", nullptr, [](tHudBase& w) { w.mHudF |= tHudBase::HUDF_3D | tHudBase::HUDF_BBD; }},
        {"upright billboard", nullptr, [](tHudBase& w) { w.mHudF |= tHudBase::HUDF_3D | tHudBase::HUDF_YBBD; }},
        {"billboard, camera turns",
         [](tHudBase& w) { w.mHudF |= tHudBase::HUDF_3D | tHudBase::HUDF_BBD; },
         [this](tHudBase&) {
             mCamera.mTwist = 60.0f;
             mCamera.updateMatrices();
         }},
        {"fixed point", nullptr, [](tHudBase& w) { w.mAttachment = Vx::cAttachment(Vec3(5, 6, 7)); }},
        {"attached", nullptr, [&](tHudBase& w) { w.mAttachment = Vx::cAttachment(&target, Vec3(1, 0, 0)); }},
        {"attachment target moves",
         [&](tHudBase& w) { w.mAttachment = Vx::cAttachment(&target, Vec3()); },
         [&](tHudBase&) { target.r3 = Vx::Vec4(-3, 4, 5, 1); }},
        {"pinned to the screen", nullptr, [](tHudBase& w) { w.mHudF |= tHudBase::HUDF_3DATTACH2D; }},
        {"shake", nullptr, [](tHudBase& w) { w.startShake(255, 6); }},
        {"shake, time goes on", [](tHudBase& w) { w.startShake(255, 6); }, [&](tHudBase&) { timer.mTotalTime = 3.5f; }},
        {"parent", nullptr, [&](tHudBase& w) { w.setParent(&parent); }},
        {"parent moves",
         [&](tHudBase& w) { w.setParent(&parent); },
         [&](tHudBase&) { parent.mPos[1].setValue(-25.0f); }},
        {"parent resized",
         [&](tHudBase& w) { w.setParent(&parent); },
         [&](tHudBase&) { parent.mWidth = 320.0f; }},
        {"attach place", [&](tHudBase& w) { w.setParent(&parent); }, [](tHudBase& w) { w.mAttachPlace = tHudBase::LT; }},
        {"another parent", [&](tHudBase& w) { w.setParent(&parent); }, [&](tHudBase& w) { w.setParent(&other); }},
        {"external frame", nullptr, [&](tHudBase& w) { w.mpExternalTransform = &external; }},
        {"brightness", [](tHudBase& w) { w.mBrightness = 0.5f; }, [](tHudBase& w) { w.mBrightness = 0.25f; }},
        {"parent's brightness",
         [&](tHudBase& w) {
             w.setParent(&parent);
             w.mBrightness = 0.75f;
         },
         [&](tHudBase&) { parent.mBrightness = 0.5f; }},
        {"group colour",
         [&](tHudBase& w) {
             w.mpGroup = group;
             w.mBrightness = 0.5f;
         },
         [&](tHudBase&) { group->mColor.setValue(Color(0xFF2040FFu)); }},
        {"alpha", [](tHudBase& w) { w.mBrightness = 0.5f; }, [](tHudBase& w) { w.mAlpha.setValue(0.25f); }},
    };
    for (const auto& c : cases) {
        // Every case starts from the same surroundings.
        parent.mPos[1].setValue(0.0f);
        parent.mWidth = 200.0f;
        parent.mBrightness = 1.0f;
        group->mColor.setValue(Color(0xFFFFFFFFu));
        target.r3 = Vx::Vec4(7, 8, 9, 1);
        timer.mTotalTime = 2.0f;
        mCamera.mTwist = 0.0f;
        mCamera.updateMatrices();
        // Parents go first, so that a change made to one of them reaches the widget within the
        // same frame.
        auto frame = [&](tHudBase& w) {
            step(parent);
            step(other);
            step(w);
        };
        auto setUp = [&](tHudBase& w) {
            w.mPos[0].setValue(10.0f);
            w.mPos[1].setValue(20.0f);
            w.mAttachPlace = tHudBase::RB;
            if (c.before) c.before(w);
        };
        tHudBase kept;
        setUp(kept);
        frame(kept);
        // Copied on purpose: the getter returns a reference, which would show the second frame's
        // matrix by the time it is compared.
        const Vx::Matrix firstWorld = kept.getWorldMatrix();
        const Color firstColor = kept.getFinalColor();
        c.change(kept);
        // This is the frame under test. Its inputs differ from those of the first frame, and a
        // cached matrix or colour that misses the difference would survive into the comparison.
        frame(kept);

        // Gets setup and change before its first frame, so it has no earlier result that could be
        // reused.
        tHudBase fresh;
        setUp(fresh);
        c.change(fresh);
        frame(fresh);
        EXPECT_EQ(kept.getLocalMatrix(), fresh.getLocalMatrix()) << c.what;
        EXPECT_EQ(kept.getWorldMatrix(), fresh.getWorldMatrix()) << c.what;
        EXPECT_EQ(kept.getFinalColor(), fresh.getFinalColor()) << c.what;
        // And the change shows: the widget is not where or how it was before it.
        EXPECT_FALSE(kept.getWorldMatrix() == firstWorld && kept.getFinalColor() == firstColor) << c.what;
    }
}

// A frame's draw lists without a GPU: entries are added and removed, nothing is drawn.
class HudBaseDrawListTest : public HudBaseTest {
protected:
    // The members are built from top to bottom and destroyed in reverse, so the renderer goes
    // before the graphics, and the HUD manager of the base fixture goes last.
    Vx::sLogger mLogger{"T"};
    Vx::sConfig mConfig;
    Vx::sGraphics mGraphics{64, 36};
    Vx::sCamera mCameras{64, 36};
    Vx::sTexture mTexture;
    Vx::sRenderer mRenderer;
};

TEST_F(HudBaseDrawListTest, KillTakesThePendingDrawEntryOut) {
    tHudBase a, b, post;
    a.DrawPriority = 10;
    b.DrawPriority = 20;
    // Pass 1 puts this widget into layer 6, a different list from the other two.
    post.mDrawPass = 1;
    for (tHudBase* w : {&a, &b, &post}) {
        step(*w);
        w->draw();
    }
    Vx::cDrawList& screen = mRenderer.getDrawList(5);
    Vx::cDrawList& above = mRenderer.getDrawList(6);
    ASSERT_EQ(screen.getCount(), 2);
    ASSERT_EQ(above.getCount(), 1);
    // Remembered to show that removing the first entry moves this one up without altering its key.
    const uint32_t keyB = screen.getEntry(1).mKey;

    // The entry is removed by the kill itself, with no update in between, so the list does not
    // keep a pointer to a dying widget.
    a.kill();
    ASSERT_EQ(screen.getCount(), 1);
    EXPECT_EQ(screen.getEntry(0).mpObject, &b);
    EXPECT_EQ(screen.getEntry(0).mKey, keyB);
    EXPECT_EQ(above.getCount(), 1);
    // Killed, it adds nothing more; a second kill finds nothing to take out.
    a.draw();
    a.kill();
    EXPECT_EQ(screen.getCount(), 1);
    // Removes the entry from the widget's own layer and leaves the other list as it was.
    post.kill();
    EXPECT_EQ(above.getCount(), 0);
    EXPECT_EQ(screen.getCount(), 1);
}

TEST_F(HudBaseTest, WithoutACameraTheCameraStepsAreSkipped) {
    tHudBase board;
    // Asks for two things that need a camera, while this fixture has none: turning towards it and
    // hiding behind it.
    board.mHudF = tHudBase::HUDF_3D | tHudBase::HUDF_BBD | tHudBase::HUDF_HIDE_BEHIND;
    board.mAttachment = Vx::cAttachment(Vec3(1, 2, 3));
    step(board);
    Vx::Matrix expected;
    // Apart from the attachment point the matrix stays at its default, so the widget is placed but
    // not turned.
    expected.r3 = Vx::Vec4(1, 2, 3, 1);
    EXPECT_EQ(board.getWorldMatrix(), expected);
    EXPECT_TRUE(board.isDrawable());

    tHudBase pinned;
    // Pinning a 3D point to the screen needs a projection. Without a camera the attachment adds
    // nothing and the widget stays at the origin.
    pinned.mHudF = tHudBase::HUDF_3DATTACH2D;
    pinned.mAttachment = Vx::cAttachment(Vec3(1, 2, 3));
    step(pinned);
    expectVec(pinned.getWorldMatrix().getTranslation(), 0, 0, 0, "no projection");

    // A 3D quad is tested unprojected.
    tHudBase flat;
    flat.mHudF = tHudBase::HUDF_3D;
    step(flat);
    // The default quad covers -64 to 64 on both axes around the origin, so this point is inside
    // when its coordinates are compared directly.
    Vec2 cursor(10.0f, -10.0f);
    tHudBase::HIT_QUERY_T query;
    query.mpCursor = &cursor;
    EXPECT_TRUE(flat.hitTest(query));
}

}  // namespace
