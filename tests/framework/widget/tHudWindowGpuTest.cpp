#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudGpuFixture.h"
#include "HudTextureSupport.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "file/cResourceJson.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/iHudGauge.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudCapBar.h"
#include "widget/tHudCircle.h"
#include "widget/tHudScrollBar.h"
#include "widget/tHudWindow.h"

namespace {

using Vx::cHudPresetWindow;
using Vx::tHudBase;
using Vx::tHudWindow;
using Vx::Vec2;
using yoha::test::HudTexture;
using yoha::test::near;
using yoha::test::Rgba;

using namespace yoha::test::hud_colors;

// A 128 x 72 render of the 1280 x 720 layout: one pixel is ten layout units, the same across
// (the window's screen scale) as down (the widgets' display scale). Textures in "Icon/"
// folders clamp, so the texel at an edge is read pure.
class HudWindowGpu : public yoha::test::HudGpuScreenFixture {
protected:
    void SetUp() override {
        HudGpuScreenFixture::SetUp();
        clear();
        addSolids({
            {"Hud/Icon/Bg.zktex", 0x0000FFFFu},
            {"Hud/Icon/Corner.zktex", 0xFF0000FFu},
            {"Hud/Icon/SideU.zktex", 0x00FF00FFu},
            {"Hud/Icon/SideV.zktex", 0xFFFF00FFu},
            {"Hud/Icon/MaskCorner.zktex", 0xFFFFFF00u},
            {"Hud/Icon/MaskSide.zktex", 0xFFFFFFFFu},
            {"Hud/Icon/Title.zktex", 0xFFFFFFFFu},
        });
        auto preset = std::make_unique<cHudPresetWindow>();
        preset->mBgTexture = mTextures[0]->id();
        preset->mFrameCornerTexture = mTextures[1]->id();
        preset->mFrameSideUTexture = mTextures[2]->id();
        preset->mFrameSideVTexture = mTextures[3]->id();
        preset->mMaskCornerTexture = mTextures[4]->id();
        preset->mMaskSideUTexture = mTextures[5]->id();
        preset->mMaskSideVTexture = mTextures[5]->id();
        preset->mTitleBgTexture = mTextures[6]->id();
        preset->mFrameCornerSize = 200.0f;
        preset->mFrameSideSize = Vec2(100.0f, 100.0f);
        preset->mFrameOutSize = 300.0f;
        preset->mTitleBgHeight = 100.0f;
        mHud->mPresets.push_back(std::move(preset));
    }
    void TearDown() override {
        mTasks.reset();
        HudGpuScreenFixture::TearDown();
    }
    // The whole screen.
    static void cover(tHudBase& w, float height = 720.0f) {
        w.mPos[0].setValue(640.0f);
        w.mPos[1].setValue(360.0f);
        w.mWidth = 1280.0f;
        w.mHeight = height;
    }
    static void frame(tHudBase& w) {
        w.updateA();
        w.updateC();
    }
};

TEST_F(HudWindowGpu, FrameMaskedBackgroundAndTitleEachDrawWhereExpected) {
    struct Case {
        const char* what;
        bool title;
        int dropFrame;  // frame texture index left out, -1 none, 3 all three
        int dropMask;   // mask texture index left out (3-5), -1 none
        float corner;
        Rgba corner00, top, left, inner, titleBar;
    };
    const Case cases[] = {
        {"frame, masks, title", true, -1, -1, 200.0f, kRed, kGreen, kYellow, kBlue, kWhite},
        // The corner mask is transparent: the masked background leaves the corners out.
        {"masks, no frame", false, 3, -1, 200.0f, kBlack, kBlue, kBlue, kBlue, kBlue},
        {"two of three frame textures", false, 1, -1, 200.0f, kBlack, kBlue, kBlue, kBlue, kBlue},
        // Two of three masks: the texture widget draws the whole rectangle.
        {"two of three masks", false, -1, tHudWindow::MASK_SIDE_V, 200.0f, kRed, kGreen, kYellow, kBlue,
         kBlue},
        // No corners: no frame, and the inner rectangle is the whole window.
        {"corner size 0", false, -1, -1, 0.0f, kBlue, kBlue, kBlue, kBlue, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* w = dynamic_cast<tHudWindow*>(
            Vx::cHudCreatorGroup(Vx::hashString("Window"), mHud->findGroup(0), 7).create());
        ASSERT_NE(w, nullptr);
        cover(*w);
        if (c.title) w->createTitle();
        w->setup();
        w->mFrameCornerSize = c.corner;
        if (c.dropFrame == 3) {
            for (uint32_t i = 0; i < 3; ++i) w->mFrameTextures[i] = nullptr;
        } else if (c.dropFrame >= 0) {
            w->mFrameTextures[c.dropFrame] = nullptr;
        }
        if (c.dropMask >= 0) w->mFrameTextures[c.dropMask] = nullptr;
        frame(*w);
        if (Vx::tHudTexture* bar = w->getTitleTexture()) frame(*bar);
        clear();
        tHudBase::drawEntry(w);

        // Corner squares are 20 pixels, the top and left strips 20 pixels deep; the title
        // bar runs 30-98 across and 30-40 down.
        EXPECT_TRUE(near(at(5, 5), c.corner00)) << at(5, 5);
        EXPECT_TRUE(near(at(122, 66), c.corner00)) << at(122, 66);
        EXPECT_TRUE(near(at(64, 5), c.top)) << at(64, 5);
        EXPECT_TRUE(near(at(64, 66), c.top)) << at(64, 66);
        EXPECT_TRUE(near(at(5, 36), c.left)) << at(5, 36);
        EXPECT_TRUE(near(at(122, 36), c.left)) << at(122, 36);
        EXPECT_TRUE(near(at(25, 45), c.inner)) << at(25, 45);
        EXPECT_TRUE(near(at(64, 35), c.titleBar)) << at(64, 35);
        w->kill();
    }
}

TEST_F(HudWindowGpu, ACapBarShowsItsCapsAndBodyFromTheirTextureWindows) {
    // Red, green, green, blue: the begin cap's window U 0-0.25, the end cap's 0.75-1.
    const HudTexture strip("Hud/Icon/Strip.zktex", 4, 1,
                           {255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255});
    Vx::tHudCapBar bar;
    cover(bar, 200.0f);
    bar.mLayers[0].setTexture(strip.get());
    bar.mLayers[0].mTW.setValue(0.25f);
    bar.mCapSize = {320.0f, 320.0f};
    bar.mUvEndCoord = 0.75f;
    bar.mUvEndSize = 0.25f;
    frame(bar);
    tHudBase::drawEntry(&bar);
    // Caps of 32 pixels at both ends, the body stretched between them; 26-46 down.
    EXPECT_TRUE(near(at(10, 36), kRed)) << at(10, 36);
    EXPECT_TRUE(near(at(64, 36), kGreen)) << at(64, 36);
    EXPECT_TRUE(near(at(118, 36), kBlue)) << at(118, 36);
    EXPECT_TRUE(near(at(64, 20), kBlack)) << at(64, 20);
}

TEST_F(HudWindowGpu, AScrollBarDrawsItsTrackAndThumb) {
    // White, white, red, red: the track's part U 0-0.25, the thumb's 0.75-1.
    const HudTexture parts("Hud/Icon/Scroll.zktex", 4, 1,
                           {255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255});
    Vx::tHudScrollBar bar;
    cover(bar);
    bar.mWidth = 200.0f;
    bar.mTrackPart = {Vec2(0.0f, 0.0f), 0.25f, 0.25f, 0.5f};
    bar.mThumbPart = {Vec2(0.75f, 0.0f), 0.25f, 0.25f, 0.5f};
    bar.mTotal = 10.0f;
    bar.mVisible = 4.0f;
    frame(bar);
    // Without a texture nothing is drawn.
    tHudBase::drawEntry(&bar);
    EXPECT_TRUE(near(at(64, 36), kBlack)) << at(64, 36);

    bar.mLayers[0].setTexture(parts.get());
    struct Case {
        float position;
        int thumbY, trackY;
    };
    // The thumb is 40% of the track (28.8 pixels), at the top for position 0 and at the
    // bottom for position 6.
    for (const Case c : {Case{0.0f, 10, 60}, Case{6.0f, 60, 10}}) {
        SCOPED_TRACE(c.position);
        bar.mPosition = c.position;
        clear();
        tHudBase::drawEntry(&bar);
        EXPECT_TRUE(near(at(64, c.thumbY), kRed)) << at(64, c.thumbY);
        EXPECT_TRUE(near(at(64, c.trackY), kWhite)) << at(64, c.trackY);
        EXPECT_TRUE(near(at(20, 36), kBlack)) << at(20, 36);
    }
}

// Both bars hand the texture rotation to the shader in degrees, as the texture widget does: a
// quarter turn maps the texture's U onto the strip's V, so a red | blue texture that runs across
// the strip unrotated runs along it rotated. (Converting to radians twice turns it by 1.6 degrees.)
TEST_F(HudWindowGpu, CapAndScrollBarsTurnTheirTextureByItsRotationInDegrees) {
    const HudTexture halves("Hud/Icon/Halves.zktex", 2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    Vx::tHudCapBar cap;
    cover(cap, 200.0f);
    cap.mLayers[0].setTexture(halves.get());
    cap.mCapSize = {320.0f, 320.0f};
    Vx::tHudScrollBar scroll;
    cover(scroll);
    scroll.mWidth = 400.0f;
    scroll.mTrackPart = {Vec2(0.0f, 0.0f), 1.0f, 0.0f, 1.0f};
    scroll.mThumbPart = scroll.mTrackPart;  // the thumb covers the whole track
    scroll.mLayers[0].setTexture(halves.get());
    struct Probe {
        int x, y;
    };
    struct Case {
        const char* what;
        tHudBase* bar;
        float rotation;
        Probe a, b;  // two points of the strip
        Rgba atA, atB;
    };
    const Case cases[] = {
        // The cap bar's V runs across it (rows 26-46), the scroll bar's along it.
        {"cap bar, unrotated", &cap, 0.0f, {64, 28}, {64, 44}, kBlue, kBlue},
        {"cap bar, quarter turn", &cap, 90.0f, {64, 28}, {64, 44}, kRed, kBlue},
        {"scroll bar, unrotated", &scroll, 0.0f, {52, 36}, {76, 36}, kRed, kBlue},
        {"scroll bar, quarter turn", &scroll, 90.0f, {64, 8}, {64, 64}, kRed, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& layer = dynamic_cast<Vx::tHudTexture*>(c.bar)->mLayers[0];
        layer.mUvRot.setValue(c.rotation);
        frame(*c.bar);
        clear();
        tHudBase::drawEntry(c.bar);
        EXPECT_TRUE(near(at(c.a.x, c.a.y), c.atA)) << at(c.a.x, c.a.y);
        EXPECT_TRUE(near(at(c.b.x, c.b.y), c.atB)) << at(c.b.x, c.b.y);
    }
}

TEST_F(HudWindowGpu, ACircleFillsFromItsCentreColourUnlessFillColoursAreClear) {
    Vx::tHudCircle circle;
    cover(circle);
    circle.mWidth = 720.0f;
    frame(circle);
    tHudBase::drawEntry(&circle);
    EXPECT_TRUE(near(at(64, 36), kWhite)) << at(64, 36);
    EXPECT_TRUE(near(at(10, 36), kBlack)) << at(10, 36);

    circle.mColor[0].setValue(Vx::Color(0u));
    circle.mColor[1].setValue(Vx::Color(0u));
    circle.mColor[2].setValue(Vx::Color(0xFFFF0000u));
    circle.mOutline = Vx::tHudCircle::OUTLINE_STANDARD;
    frame(circle);
    clear();
    tHudBase::drawEntry(&circle);
    EXPECT_TRUE(near(at(64, 36), kBlack)) << at(64, 36);
}

TEST_F(HudWindowGpu, ALayoutOfTheFiveClassesLoadsDrawsAndSavesBackByteForByte) {
    // Made by code and written once, the layout is what a layout file of these classes holds.
    Vx::cHudGroup* made = mHud->createGroup(1).get();
    auto create = [&](const char* name) {
        return Vx::cHudCreatorGroup(Vx::hashString(name), made, 7).create();
    };
    auto* window = dynamic_cast<tHudWindow*>(create("Window"));
    cover(*window);
    window->mFooterSize = 40.0f;
    window->createTitle();
    auto* bar = dynamic_cast<Vx::tHudCapBar*>(create("CapBar"));
    bar->mAxis = Vx::tHudCapBar::AXIS_VERTICAL;
    bar->mLayers[0].setTexture(mTextures[2]->get());
    bar->mUvEndCoord = 0.75f;
    auto* circle = dynamic_cast<Vx::tHudCircle*>(create("Circle"));
    circle->mOutline = Vx::tHudCircle::OUTLINE_DASH;
    circle->mPos[0].setValue(200.0f);
    auto* gauge = dynamic_cast<Vx::tHudGaugeRect*>(create("GaugeRect"));
    gauge->getBar()->mLayers[0].setTexture(mTextures[1]->get());
    gauge->mValue.setNow(0.5f);
    auto* scroll = dynamic_cast<Vx::tHudScrollBar*>(create("ScrollBar"));
    scroll->mTotal = 10.0f;
    scroll->mVisible = 3.0f;
    mTasks->updateFrame();
    const std::string first = made->buildLayoutText();

    std::string previous = first;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Vx::cHudGroup* group = mHud->createGroup(2 + round).get();
        const Vx::cResourceJson json(nullptr, previous.data(), previous.size());
        ASSERT_TRUE(group->loadJsonRoot(json.getRoot(), "Param/Hud/Five.json"));
        // Window and its two title widgets, the bar, the circle, the gauge and its two
        // children, the scroll bar.
        ASSERT_EQ(group->getWidgetCount(), 9u);
        mTasks->updateFrame();
        clear();
        for (tHudBase* widget : group->copyWidgets()) tHudBase::drawEntry(widget);
        const std::string saved = group->buildLayoutText();
        if (round > 0) {
            EXPECT_EQ(saved, previous);
        }
        previous = saved;
    }
    // The title bar drew over the window's background.
    EXPECT_TRUE(near(at(64, 35), kWhite)) << at(64, 35);
}

}  // namespace
