// The ribbon's drawing decisions without a GPU: the passes a frame registers, the colour
// factor, the hue turn, the glow's widening, the shader variant and the band's rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "graphics/tCamera.h"
#include "heroine/cloth/tRizavodi.h"
#include "math/Matrix.h"
#include "system/sConfig.h"

namespace yoha::test {
namespace {

using Vx::ColorF;
using Vx::Vec2;
using Vx::Vec3;

// The channels are compared one by one, so a failure names the one that is off.
void expectColor(const ColorF& actual, const ColorF& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A 320 x 180 render with one camera at (0, 0, 1000) looking at the origin, a renderer, the
// shadow system (one cascade, on) and the effect manager.
class RibbonDrawTest : public ::testing::Test {
protected:
    static constexpr float kWidth = 320.0f;
    static constexpr float kHeight = 180.0f;

    void SetUp() override {
        mConfig = std::make_unique<Vx::sConfig>();
        mGraphics = std::make_unique<Vx::sGraphics>(320, 180);
        mCameras = std::make_unique<Vx::sCamera>(320, 180);
        mRenderer = std::make_unique<Vx::sRenderer>();
        mShadow = std::make_unique<Vx::sShadow>();
        // Shadows count as off without a cascade, so no case could register a shadow pass if this
        // were left out.
        mShadow->mCascades.resize(1);
        mEffects = std::make_unique<Vx::sEffect>();
        mCamera = std::make_unique<Vx::tCamera>(0);
        Vx::cViewport viewport;
        viewport.mWidth = kWidth;
        viewport.mHeight = kHeight;
        mCamera->setViewport(viewport);
        mCamera->mPosition = Vec3(0.0f, 0.0f, 1000.0f);
        mCamera->mTarget = Vec3();
        // The matrices are worked out from the viewport, position and target, so this comes after
        // all three are set. The rectangle test projects with them.
        mCamera->updateMatrices();
        mCameras->setActiveCamera(mCamera.get(), 0xFFFFFFFFu);
    }
    void TearDown() override {
        // The camera system was given a plain pointer, so it's cleared before the camera is
        // destroyed. The rest is torn down in the reverse order of SetUp().
        mCameras->setActiveCamera(nullptr, 0xFFFFFFFFu);
        mCamera.reset();
        mEffects.reset();
        mShadow.reset();
        mRenderer.reset();
        mCameras.reset();
        mGraphics.reset();
        mConfig.reset();
    }

    // A started ribbon of eleven anchors around the owner's matrix, with a position callable.
    std::unique_ptr<tRizavodi> makeRibbon(uint8_t flag, bool visible = true) {
        tRizavodi::PARAM_T param;
        // The callables give references to the fixture's members, so a test can move the owner
        // after the ribbon is made and the ribbon sees it. The return types are written out
        // because a deduced one would give a copy. The ribbon must not outlive the fixture.
        param.mMatrixFunc = [this]() -> const Vx::Matrix& { return mOwner; };
        param.mPositionFunc = [this]() -> const Vec3& { return mOwnerPosition; };
        param.mVisibleFunc = [visible]() { return visible; };
        auto ribbon = std::make_unique<tRizavodi>(param, flag);
        for (int i = 0; i < 11; ++i) {
            RIZAVODI_ANCHOR_T anchor;
            // The anchors run from (-40, 60) to (40, 0) in equal steps of 8 and -6, a slanted line
            // near the origin that the camera looks at.
            anchor.mAttachment = Vx::cAttachment(&mOwner, Vec3(-40.0f + 8.0f * i, 60.0f - 6.0f * i, 0.0f));
            anchor.mDirection = Vec3(0.0f, 0.0f, 1.0f);
            ribbon->addPoint(anchor);
        }
        ribbon->start();
        // One update of one frame follows the start, so the ribbon has a shape to draw. The band's
        // vertices aren't built here but in draw().
        ribbon->setFrameDelta(1.0f);
        ribbon->updateA();
        return ribbon;
    }

    // The entries of the layer that carry the callback.
    size_t entries(uint8_t layer, Vx::sRenderer::DrawCallback callback) {
        const Vx::cDrawList& list = mRenderer->getDrawList(layer);
        size_t count = 0;
        // Each comparison adds 0 or 1, so other callbacks in the same layer don't disturb the
        // count.
        for (uint16_t i = 0; i < list.getCount(); ++i) count += list.getEntry(i).mpCallback == callback;
        return count;
    }
    void clearLists() {
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer)
            mRenderer->getDrawList(layer).clear();
    }

    Vx::Matrix mOwner;
    Vec3 mOwnerPosition;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::sShadow> mShadow;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<Vx::tCamera> mCamera;
};

TEST_F(RibbonDrawTest, PassesFollowTheFlagsAndShadowSwitch) {
    struct CASE_T {
        uint8_t mFlag;
        bool mShadows;
        bool mVisible;
        size_t mMain, mGlow, mShadow;
    };
    // The flags are sums of bits: 13 is 8 + 4 + 1 and 6 is 4 + 2. Both contain 4 and get a glow,
    // while 1 lacks it and gets none. Adding 0x10 to 13 takes away all three passes.
    const CASE_T cases[] = {
        {13, true, true, 1, 1, 1},         // the heroine's ribbon
        {13, false, true, 1, 1, 0},        // shadows switched off
        {6, true, true, 1, 1, 0},          // a doll's: no shadow bit
        {1, true, true, 1, 0, 0},          // no own target: no glow
        {13 | 0x10, true, true, 0, 0, 0},  // hidden by its flag
        {13, true, false, 0, 0, 0},        // hidden by its owner
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "flag " << int(c.mFlag) << " shadows " << c.mShadows << " visible " << c.mVisible);
        mShadow->mbEnable = c.mShadows;
        // The lists keep their entries from one case to the next, so without this the counts would
        // add up.
        clearLists();
        auto ribbon = makeRibbon(c.mFlag, c.mVisible);
        ribbon->draw();
        EXPECT_EQ(entries(2, &tRizavodi::drawMain), c.mMain);
        EXPECT_EQ(entries(3, &tRizavodi::drawGlow), c.mGlow);
        EXPECT_EQ(entries(9, &tRizavodi::drawShadow), c.mShadow);
        // The band is built only for a frame that draws.
        EXPECT_EQ(ribbon->mVertexCount, c.mMain ? 258u : 0u);
        if (c.mMain) {
            const Vx::cDrawList::ENTRY_T& entry = mRenderer->getDrawList(2).getEntry(0);
            EXPECT_EQ(entry.mCameraMask, 1u) << "the current camera's bit";
        }
    }
    // The configuration's switch and a shadow system without cascades count as off too.
    mShadow->mbEnable = true;
    // The shadow system is on and has its cascade at this point, so the configuration alone turns
    // the answer to false. It is set back before the cascades are removed, so that each cause is
    // tested by itself.
    mConfig->mShadow = 0;
    EXPECT_FALSE(tRizavodi::areShadowsOn());
    mConfig->mShadow = 2;
    mShadow->mCascades.clear();
    EXPECT_FALSE(tRizavodi::areShadowsOn());
}

TEST_F(RibbonDrawTest, EffectHidingAndAnOwnCameraMask) {
    auto ribbon = makeRibbon(13);
    mEffects->mFlags = Vx::sEffect::FLAG_HIDE_B;
    ribbon->draw();
    EXPECT_EQ(mRenderer->getDrawList(2).getCount(), 0u);
    EXPECT_EQ(ribbon->mVertexCount, 0u);
    mEffects->mFlags = 0;
    // A mask of the ribbon's own replaces the current camera's bit, which was 1 in the test above.
    ribbon->mCameraMask = 0x6;
    ribbon->mPriority = 77;
    ribbon->draw();
    ASSERT_EQ(mRenderer->getDrawList(3).getCount(), 1u);
    EXPECT_EQ(mRenderer->getDrawList(3).getEntry(0).mCameraMask, 0x6u);
    // The priority is held above the list's capacity in the key. The whole-number division drops
    // what lies below and leaves the 77.
    EXPECT_EQ(mRenderer->getDrawList(3).getEntry(0).mKey / Vx::cDrawList::kCapacity, 77u);
}

TEST_F(RibbonDrawTest, ShiftHueTurnsTheHueAndKeepsTheRest) {
    const ColorF pink(1.0f, 0.33f, 0.33f, 0.5f);
    struct CASE_T {
        ColorF mIn;
        float mTurns;
        ColorF mOut;
    };
    const CASE_T cases[] = {
        {pink, 0.0f, pink},
        {pink, 1.0f, pink},                               // a whole turn
        {pink, 1.0f / 3.0f, {0.33f, 1.0f, 0.33f, 0.5f}},  // to green
        {pink, 2.0f / 3.0f, {0.33f, 0.33f, 1.0f, 0.5f}},  // to blue
        {pink, 0.25f, {0.665f, 1.0f, 0.33f, 0.5f}},
        {pink, -0.5f, pink},                                         // below 0 stays at 0
        {{0.2f, 0.8f, 0.2f, 1.0f}, 0.0f, {0.2f, 0.8f, 0.2f, 1.0f}},  // green largest
        {{0.1f, 0.3f, 0.9f, 1.0f}, 0.0f, {0.1f, 0.3f, 0.9f, 1.0f}},  // blue largest
        // Red largest: its hue is cut to whole degrees (37.5 to 37) on the way.
        {{0.9f, 0.6f, 0.1f, 1.0f}, 0.0f, {0.9f, 0.59333f, 0.1f, 1.0f}},
        {{0.4f, 0.4f, 0.4f, 1.0f}, 0.3f, {0.4f, 0.4f, 0.4f, 1.0f}},  // grey has no hue
        {{0.0f, 0.0f, 0.0f, 0.7f}, 0.5f, {0.0f, 0.0f, 0.0f, 0.7f}},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mIn.r << "," << c.mIn.g << "," << c.mIn.b << " by " << c.mTurns);
        expectColor(tRizavodi::shiftHue(c.mIn, c.mTurns), c.mOut, 2e-3f);
    }
}

TEST_F(RibbonDrawTest, ColourFactorBurstsRedEveryFortyFramesAndHalvesForADoll) {
    auto ribbon = makeRibbon(13);
    expectColor(ribbon->getColorFactor(), {1, 1, 1, 1});
    ribbon->mFlag |= tRizavodi::FLAG_BURST;
    // One turn of the hue takes 40 frames, so 0, 40 and 80 are whole turns and all show the same
    // red.
    for (const float frame : {0.0f, 40.0f, 80.0f}) {
        ribbon->mTime = frame;
        expectColor(ribbon->getColorFactor(), {1.0f, 0.33f, 0.33f, 1.0f});
    }
    ribbon->mTime = 10.0f;  // a quarter turn
    // Frame 10 of 40 gives the same colour as the quarter turn in the hue test, here with an alpha
    // of 1.
    expectColor(ribbon->getColorFactor(), {0.665f, 1.0f, 0.33f, 1.0f}, 2e-3f);

    auto doll = makeRibbon(6);
    // Only the colour is halved. Alpha stays at 1, so the doll's ribbon gets darker but not more
    // transparent.
    expectColor(doll->getColorFactor(), {0.5f, 0.5f, 0.5f, 1.0f});
    doll->mFlag = tRizavodi::FLAG_HALF_COLOR;  // half colour needs the own target
    expectColor(doll->getColorFactor(), {1, 1, 1, 1});
}

TEST_F(RibbonDrawTest, GlowWidensFromThreeHundredToAThousandUnits) {
    auto ribbon = makeRibbon(6);
    const struct {
        float mDistance;
        // The factor rises in a straight line between the two distances and is held outside them.
        // At 650, (650 - 300) / 700 is one half, so it is 2 + 0.5 * 0.5 = 2.25.
        float mFactor;
    } cases[] = {{0.0f, 2.0f}, {300.0f, 2.0f}, {650.0f, 2.25f}, {1000.0f, 2.5f}, {3000.0f, 2.5f}};
    for (const auto& c : cases) {
        // The camera stands at z = 1000, so this puts the owner exactly that distance in front of
        // it. The ribbon reads the new position through its callable and needn't be made again.
        mOwnerPosition = Vec3(0.0f, 0.0f, 1000.0f - c.mDistance);
        EXPECT_FLOAT_EQ(ribbon->getGlowRadiusFactor(), c.mFactor) << c.mDistance;
    }
    tRizavodi::PARAM_T none;
    tRizavodi bare(none, 6);
    // At 6000 from the camera this position would give 2.5 if it were read. The bare ribbon has no
    // callable to read it with and stays at 2.
    mOwnerPosition = Vec3(0.0f, 0.0f, -5000.0f);
    EXPECT_FLOAT_EQ(bare.getGlowRadiusFactor(), 2.0f) << "no position: the least";
}

TEST_F(RibbonDrawTest, VariantCodesPickTheirTablePositions) {
    const struct {
        uint8_t mFlag;
        bool mPoint, mShadow;
        uint8_t mCode;
        int32_t mPosition;
    } cases[] = {
        {6, true, true, 0, 0},     // no scene capture: the plain band whatever lights there are
        {13, false, false, 2, 2},  // ST
        {13, true, false, 6, 6},   // ST + PL
        {13, false, true, 3, 4},   // SR + ST
        {13, true, true, 7, 7},    // all three
    };
    for (const auto& c : cases) {
        const uint8_t code = tRizavodi::selectVariant(c.mFlag, c.mPoint, c.mShadow);
        EXPECT_EQ(code, c.mCode) << int(c.mFlag) << c.mPoint << c.mShadow;
        EXPECT_EQ(tRizavodi::findShader(code), c.mPosition);
    }
    EXPECT_EQ(tRizavodi::findShader(1), 1);
    EXPECT_EQ(tRizavodi::findShader(5), 5);
    // A code outside the table gives -1, which must not be used as an index.
    EXPECT_EQ(tRizavodi::findShader(8), -1);
    EXPECT_STREQ(tRizavodi::kShaderPaths[tRizavodi::kShadowShader], "Shader/Other/Obj_RizavodiShadow.zkshd");
}

TEST_F(RibbonDrawTest, ScreenRectProjectsTheBoxWithMarginAndClamp) {
    tRizavodi::PARAM_T none;
    tRizavodi ribbon(none, 6);
    // The box is set by hand and the ribbon is never started, so the rectangle depends on these
    // bounds and the camera alone.
    ribbon.mBoundsMin = Vec3(-50.0f, -20.0f, 0.0f);
    ribbon.mBoundsMax = Vec3(50.0f, 20.0f, 0.0f);
    const Vec3 a = Vx::projectToScreen(ribbon.mBoundsMin, kWidth, kHeight, mCamera->getProjectionMatrix(),
                                       mCamera->getViewMatrix());
    const Vec3 b = Vx::projectToScreen(ribbon.mBoundsMax, kWidth, kHeight, mCamera->getProjectionMatrix(),
                                       mCamera->getViewMatrix());
    // The projected corners are sorted because the lower corner in the world needn't have the
    // smaller screen coordinate, for instance where screen y runs downward.
    const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const float top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    ASSERT_LT(left, kWidth / 2.0f);
    ASSERT_GT(right - left, 10.0f);

    const Vx::cRangeValue<Vec2> tight = ribbon.getScreenRect(kWidth, kHeight, false);
    EXPECT_NEAR(tight.mMin.x, left, 1e-3f);
    EXPECT_NEAR(tight.mMax.x, right, 1e-3f);
    EXPECT_NEAR(tight.mMin.y, top, 1e-3f);
    EXPECT_NEAR(tight.mMax.y, bottom, 1e-3f);
    EXPECT_NEAR((tight.mMin.x + tight.mMax.x) / 2.0f, kWidth / 2.0f, 1e-3f) << "centred";

    // The margin is 64 reference pixels: 16 render pixels at a height of 180 of 720.
    const Vx::cRangeValue<Vec2> wide = ribbon.getScreenRect(kWidth, kHeight, true);
    // The margin shows in full only while the widened box stays inside the target; otherwise the
    // clamp would cut it.
    EXPECT_NEAR(wide.mMin.x, left - 16.0f, 1e-3f);
    EXPECT_NEAR(wide.mMax.y, bottom + 16.0f, 1e-3f);
    const Vx::cRangeValue<Vec2> texture = ribbon.getScreenTexRect(kWidth, kHeight, true);
    // The texture rectangle is the pixel rectangle divided by the target's size, so the margin of
    // 16 pixels becomes 16 / 320 across and 16 / 180 down.
    EXPECT_NEAR(texture.mMin.x, (left - 16.0f) / kWidth, 1e-5f);
    EXPECT_NEAR(texture.mMax.y, (bottom + 16.0f) / kHeight, 1e-5f);

    // A smaller target clamps the rectangle to itself; a box off to the right gives its edge.
    const Vx::cRangeValue<Vec2> small = ribbon.getScreenRect(right - 1.0f, bottom - 1.0f, true);
    EXPECT_FLOAT_EQ(small.mMax.x, right - 1.0f);
    EXPECT_FLOAT_EQ(small.mMax.y, bottom - 1.0f);
    ribbon.mBoundsMin = Vec3(5000.0f, -20.0f, 0.0f);
    ribbon.mBoundsMax = Vec3(6000.0f, 20.0f, 0.0f);
    const float side = Vx::projectToScreen(Vec3(5500.0f, 0.0f, 0.0f), kWidth, kHeight,
                                           mCamera->getProjectionMatrix(), mCamera->getViewMatrix())
                           .x;
    ASSERT_TRUE(side < 0.0f || side > kWidth);
    // The projection decides on which side the box leaves the screen, so the test works out the
    // edge instead of assuming it. Both ends are clamped to that same edge, which leaves a
    // rectangle of no width.
    const float edge = side > kWidth ? 1.0f : 0.0f;
    const Vx::cRangeValue<Vec2> off = ribbon.getScreenTexRect(kWidth, kHeight, false);
    EXPECT_FLOAT_EQ(off.mMin.x, edge);
    EXPECT_FLOAT_EQ(off.mMax.x, edge);
}

}  // namespace
}  // namespace yoha::test
