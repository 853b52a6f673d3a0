/*
 * Draws widgets into small off-screen targets and reads single pixels back. The fixture leaves a
 * cleared target bound; a test then places its widgets, updates them with frame() and draws them
 * through drawEntry(). One test checks position, rotation and colour for a parent and child, the
 * other which render target receives the drawing.
 */
#include <gtest/gtest.h>

#include <memory>

#include "HudGpuFixture.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "system/sLogger.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

using Vx::Color;
using Vx::tHudBase;
using yoha::test::near;
using yoha::test::Rgba;

// Channels run red, green, blue, alpha here, while place() takes packed ARGB: 0xFFFF0000 reads
// back as kRed.
const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

// A 64 x 64 render: one layout unit is 64/720 of a pixel.
class HudBaseGpu : public yoha::test::HudGpuFixture {
protected:
    void SetUp() override {
        HudGpuFixture::SetUp();
        mScreen = Zarnik::createRenderTarget(kSize, kSize, 0, 7, 1, 1);
        clear(mScreen.get());
    }
    void TearDown() override {
        mScreen.reset();
        HudGpuFixture::TearDown();
    }
    // Leaves the target bound, cleared to opaque black.
    static void clear(Zarnik::CRenderTarget* target) {
        // The clear names no target and acts on the bound one, so binding comes first.
        Zarnik::setRenderTarget(target, nullptr);
        const float black[4] = {0, 0, 0, 1};
        Zarnik::clearRenderTarget(black);
    }
    static void place(tHudBase& w, float x, float y, float size, uint32_t argb) {
        w.mPos[0].setValue(x);
        w.mPos[1].setValue(y);
        w.mWidth = size;
        w.mHeight = size;
        w.mColor[0].setValue(Color(argb));
    }
    static void frame(tHudBase& w) {
        w.updateA();
        w.updateC();
    }

    std::shared_ptr<Zarnik::CRenderTarget> mScreen;
};

TEST_F(HudBaseGpu, WidgetAndTurnedChildAppearAtTheirPlacesInTheirColours) {
    // The parent spans pixels 5.3-26.7 across and 21.3-42.7 down; the child is centred 360
    // units to its right (pixel 48, 32) and turned 45 degrees: a diamond reaching 12.6 pixels
    // from its centre along the axes.
    tHudBase parent;
    // Declared after the parent, so it is destroyed first and never outlives the widget it points
    // to.
    tHudBase child;
    place(parent, 180, 360, 240, 0xFFFF0000u);
    place(child, 360, 0, 200, 0xFF00FF00u);
    child.mRot[2].setValue(45.0f);
    child.setParent(&parent);
    frame(parent);
    frame(child);
    tHudBase::drawEntry(&parent);
    tHudBase::drawEntry(&child);

    struct {
        // Unturned, the child would reach 100 * 64/720 = 8.9 pixels each way and cover (40, 24).
        // Turned, it covers points whose across and down distances add up to at most 12.6; there
        // they add up to about 15, so the pixel stays black.
        int x, y;
        Rgba expected;
        const char* what;
    } cases[] = {
        {16, 32, kRed, "parent centre"},
        {7, 23, kRed, "inside the parent's left-top corner"},
        {3, 32, kBlack, "left of the parent"},
        {16, 45, kBlack, "below the parent"},
        {48, 32, kGreen, "child centre"},
        {48, 22, kGreen, "child's top tip"},
        {58, 32, kGreen, "child's right tip"},
        {40, 24, kBlack, "a corner an unturned child would cover"},
        {56, 40, kBlack, "the opposite corner"},
    };
    for (const auto& c : cases) {
        const Rgba got = pixel(*mScreen, c.x, c.y);
        EXPECT_TRUE(near(got, c.expected)) << c.what << ": " << got;
    }
}

TEST_F(HudBaseGpu, RthudDrawsIntoTheHudTargetWhileItsSizeDiffers) {
    auto hudTarget = Zarnik::createRenderTarget(32, 32, 0, 7, 1, 1);
    clear(hudTarget.get());
    // Cleared last because clear() leaves its target bound: the draw must start with the screen
    // current.
    clear(mScreen.get());
    Vx::sGraphics::get()->setHudTarget(hudTarget);

    tHudBase cover;
    // On the screen this spans about -5 to 119 pixels across and -30 to 94 down, so every pixel is
    // covered.
    place(cover, 640, 360, 1400, 0xFF0000FFu);
    cover.mHudF = tHudBase::HUDF_RTHUD;
    frame(cover);
    tHudBase::drawEntry(&cover);
    EXPECT_TRUE(near(pixel(*hudTarget, 16, 16), kBlue)) << pixel(*hudTarget, 16, 16);
    EXPECT_TRUE(near(pixel(*hudTarget, 31, 31), kBlue)) << "covers the whole HUD target";
    EXPECT_TRUE(near(pixel(*mScreen, 32, 32), kBlack)) << pixel(*mScreen, 32, 32);
    EXPECT_EQ(Zarnik::getCurrentState().colorTarget, mScreen.get()) << "the screen target is bound again";

    // Without the flag the same widget draws on the screen.
    tHudBase plain;
    place(plain, 640, 360, 1400, 0xFFFF0000u);
    frame(plain);
    tHudBase::drawEntry(&plain);
    EXPECT_TRUE(near(pixel(*mScreen, 32, 32), kRed)) << pixel(*mScreen, 32, 32);
    // Still blue from the first draw; red would mean the unflagged widget had landed here.
    EXPECT_TRUE(near(pixel(*hudTarget, 16, 16), kBlue));

    // A HUD target of the screen's size is not switched to.
    auto sameSize = Zarnik::createRenderTarget(kSize, kSize, 0, 7, 1, 1);
    clear(sameSize.get());
    // Removes the red left by the plain widget and binds the screen again after sameSize was
    // cleared.
    clear(mScreen.get());
    Vx::sGraphics::get()->setHudTarget(sameSize);
    tHudBase::drawEntry(&cover);
    EXPECT_TRUE(near(pixel(*mScreen, 32, 32), kBlue)) << pixel(*mScreen, 32, 32);
    EXPECT_TRUE(near(pixel(*sameSize, 32, 32), kBlack)) << pixel(*sameSize, 32, 32);
    Vx::sGraphics::get()->setHudTarget(nullptr);
}

}  // namespace
