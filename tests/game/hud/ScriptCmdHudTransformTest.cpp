// Command group 61 run by assembled HUD scripts on the texture (r41) and text (r42) widgets.
#include <gtest/gtest.h>

#include <memory>

#include "HudCommandFixture.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"

namespace yoha::test {
namespace {

// A camera with identity view and projection over a 1280 x 720 viewport: world x and y in
// -1..1 land on the screen at ((x + 1) 640, (1 - y) 360), depth z.
class FlatCamera : public Vx::tCamera {
public:
    // View and projection are identity, so a test can work out the expected pixels by hand: world
    // (0, 0) lands on the middle of the screen, (640, 360).
    FlatCamera() : Vx::tCamera(0) {
        mView = Vx::Matrix::identity;
        mProjection = Vx::Matrix::identity;
        Vx::cViewport viewport;
        viewport.mWidth = 1280.0f;
        viewport.mHeight = 720.0f;
        setViewport(viewport);
    }
};

using HudTransformCommandTest = HudCommandFixture;

// Selectors 3 and 4 pick x and y and add the given amount to the current value. Seeded with 5, y
// gets the target 5 + 10 = 15; seeded with 2, the x scale gets 2 + 3 = 5. Selector 7 matches no
// axis, yet its words must still be skipped or the rest of the script would be misread.
TEST_F(HudTransformCommandTest, SingleAxisEasingsTakeTheirSelector) {
    mTexture->mPos[1].setValue(5.0f);
    mTexture->mScale[0].setValue(2.0f);
    tScriptCmdHud& script = run(R"(
    61.6 r41, $4, $1, $10, $0, $0.0, $10.0    ; hud_easePosAxis: y, relative
    61.6 r41, $7, $1, $10, $0, $0.0, $99.0    ; no such axis
    61.18 r41, #3.0, $3, $1, $4, $0, $0.0     ; hud_easeScaleAxisR: x, relative
    61.12 r41, $2, $1, $5, $0, $0.0, $1.0     ; hud_easeRotAxis: z
    61.0 r41, $1                              ; hud_getPos
    4.1 r10, r6
    61.0 r41, $9
    4.1 r11, r6
)");
    ASSERT_TRUE(stoppedAtEnd(script)) << "every selector skips its six words";
    const Vx::cEasing<float>& y = mTexture->mPos[1];
    EXPECT_TRUE(y.isActive());
    EXPECT_EQ(y.mStart, 5.0f);
    EXPECT_EQ(y.mEnd, 15.0f);
    EXPECT_FALSE(mTexture->mPos[0].isActive());
    EXPECT_FALSE(mTexture->mPos[2].isActive());
    EXPECT_EQ(mTexture->mPos[0].mCurrent, 0.0f);
    EXPECT_EQ(mTexture->mScale[0].mEnd, 5.0f);
    EXPECT_EQ(mTexture->mRot[2].mEnd, 1.0f);
    // Reads 5 and not 15: the getter returns the current value, and no easing has been stepped
    // yet.
    EXPECT_EQ(real(script, 10), 5.0);
    EXPECT_EQ(real(script, 11), 5.0) << "another axis leaves r6";

    // Twelve steps of 1.0 run past the 10 given to the command, so the value has to land on 15 and
    // stay there instead of overshooting.
    for (int frame = 0; frame < 12; ++frame) mTexture->mPos[1].update(1.0f);
    EXPECT_EQ(mTexture->mPos[1].mCurrent, 15.0f);
}

TEST_F(HudTransformCommandTest, ThreeAxisSettersAndAttachments) {
    tScriptCmdHud& script = run(R"(
    61.2 r41, $1.0, $2.0, $3.0                 ; hud_setPos
    61.11 r42, $0.5, $0.0, $-0.5               ; hud_setRot
    61.16 r42, $2.0, $2.0, $1.0                ; hud_setScale
    61.19 r41, $1, $10, $0, $0.0, $3.0, $1.0, $1.0  ; hud_easeScale
    61.15 r42, #4.0, $1                        ; hud_setScaleAxis
    61.14 r42, $1                              ; hud_getScale
    4.1 r10, r6
    61.3 r42, #7.0, #8.0, #9.0                 ; hud_setPosR
    61.5 r41, #1.0, #2.0, #3.0                 ; hud_attachPosR
    61.9 r41, #20, #3                          ; hud_shake
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    EXPECT_EQ(mTexture->mPos[0].mCurrent, 1.0f);
    EXPECT_EQ(mTexture->mPos[2].mCurrent, 3.0f);
    EXPECT_EQ(mFontWidget->mRot[2].mCurrent, -0.5f);
    // The later single-axis setter replaces the 2.0 that the three-axis one wrote to y.
    EXPECT_EQ(mFontWidget->mScale[1].mCurrent, 4.0f);
    EXPECT_EQ(real(script, 10), 4.0);
    EXPECT_TRUE(mTexture->mScale[0].isActive());
    EXPECT_FALSE(mTexture->mScale[1].isActive()) << "already at its target";
    EXPECT_EQ(mFontWidget->mPos[1].mCurrent, 8.0f);
    EXPECT_EQ(mTexture->mShakeDuration, 20);
    EXPECT_EQ(mTexture->mShakeAmplitude, 3);
    // The countdown starts at the full duration. Only the script has run, so nothing has been
    // taken off it yet.
    EXPECT_EQ(mTexture->mShakeTime, 20.0f);
}

TEST_F(HudTransformCommandTest, SizesAndTheSizeEasing) {
    mTexture->mWidth = 100.0f;
    mTexture->mHeight = 50.0f;
    tScriptCmdHud& script = run(R"(
    61.36 r41, $1, $10, $0, $0.0, $40.0, $30.0, $40.0, $30.0  ; hud_easeSize: start = end
    61.21 r41                                  ; hud_getWidth
    4.1 r10, r6
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    ASSERT_TRUE(mTexture->hasSizeEasing());
    // This reference is good only until the next script drops the easing, which is why the easing
    // is fetched again further down.
    const Vx::cEasing<Vx::Vec2>& size = mTexture->getSizeEasing();
    EXPECT_FALSE(size.isActive()) << "equal sizes only stop it";
    EXPECT_EQ(size.mCurrent.x, 40.0f);
    EXPECT_EQ(size.mCurrent.y, 30.0f);
    EXPECT_EQ(real(script, 10), 100.0) << "the widget takes the size at its next update";

    tScriptCmdHud& eased = run(R"(
    61.35 r41, $1, $10, $0, $0.0, $90.0        ; hud_easeHeightTo
    61.29 r42, #12.0                           ; hud_setWidthStop: no easing yet
    61.31 r41, #7.0, #8.0                      ; hud_setSizeStop
    61.26 r42, r41, $3.0                       ; hud_setWidthFrom
    61.28 r41, r42, $1.0, $2.0                 ; hud_setSizeFrom
)");
    // The commands build on each other, so their order matters. Setting the size to 7 x 8 drops
    // the easing, the text then takes width 7 + 3 = 10, and the texture takes 10 + 1 = 11 back
    // from it, with the text's height plus 2.
    ASSERT_TRUE(stoppedAtEnd(eased));
    EXPECT_FALSE(mTexture->hasSizeEasing()) << "dropped before the size was set";
    EXPECT_EQ(mFontWidget->mWidth, 10.0f);
    EXPECT_EQ(mTexture->mWidth, 11.0f);
    EXPECT_EQ(mTexture->mHeight, mFontWidget->mHeight + 2.0f);

    run(R"(
    61.32 r41, $1, $10, $0, $0.0, $10.0, $20.0 ; hud_easeWidth
)");
    const Vx::cEasing<Vx::Vec2>& width = mTexture->getSizeEasing();
    EXPECT_TRUE(width.isActive());
    EXPECT_EQ(width.mStart.x, 10.0f);
    EXPECT_EQ(width.mEnd.x, 20.0f);
    // A width easing still runs on a two-component value, so y must start and end on the same
    // number or the height would drift along.
    EXPECT_EQ(width.mEnd.y, width.mStart.y) << "the height stays";
}

TEST_F(HudTransformCommandTest, ScaleFitsTheText) {
    mTexture->mWidth = 50.0f;
    mFontWidget->setText("");
    // Seeded with 3 so that the 0 checked below can only come from the command.
    mTexture->mScale[0].setValue(3.0f);
    run("    61.20 r41, r42, #0.5          ; hud_fitScaleToText\n");
    EXPECT_EQ(mTexture->mScale[0].mCurrent, 0.0f) << "an empty text";

    mFontWidget->setText("Text");
    mFontWidget->mWidth = 100.0f;
    run("    61.20 r41, r42, #0.5\n");
    // Text width over texture width, plus the operand times 26: 100 / 50 + 0.5 * 26 = 15.
    EXPECT_EQ(mTexture->mScale[0].mCurrent, 100.0f / 50.0f + 0.5f * 26.0f);

    mTexture->mScale[0].setValue(3.0f);
    run("    61.20 r41, r41, #0.5          ; no text widget\n");
    EXPECT_EQ(mTexture->mScale[0].mCurrent, 3.0f);
}

TEST_F(HudTransformCommandTest, AWidgetIsPlacedOverAWorldPoint) {
    Vx::sCamera cameras(1280, 720);
    auto camera = std::make_unique<FlatCamera>();
    // The camera list is handed a plain pointer while the test keeps ownership, so the camera must
    // be unlisted before its unique_ptr destroys it at the end of the scope.
    cameras.registCamera(camera.get());
    cameras.setCurrent(0);
    tScriptCmdHud& script = run(R"(
    58.86                                      ; a node of the script
    4.1 r10, r6
    58.89 r10, $0.5, $-0.5, $0.25
    61.38 r41, r10                             ; hud_placeOver
    61.38 r42, r43                             ; nothing there
)");
    EXPECT_TRUE(stoppedAtEnd(script));
    // World (0.5, -0.5, 0.25) gives (0.5 + 1) * 640 = 960 and (1 + 0.5) * 360 = 540, with the
    // depth passed on as z.
    EXPECT_FLOAT_EQ(mTexture->mPos[0].mCurrent, 960.0f);
    EXPECT_FLOAT_EQ(mTexture->mPos[1].mCurrent, 540.0f);
    EXPECT_FLOAT_EQ(mTexture->mPos[2].mCurrent, 0.25f);
    // r43 names no node, so the text widget keeps its position instead of jumping to some default
    // point.
    EXPECT_EQ(mFontWidget->mPos[0].mCurrent, 0.0f);
    cameras.unlistCamera(camera.get());
}

}  // namespace
}  // namespace yoha::test
