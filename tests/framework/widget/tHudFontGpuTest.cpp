/*
 * Draws text widgets into a small render target and compares single pixels with the expected
 * colours. The fixture builds a one-glyph font with its page texture and clears the target to
 * black; place() centres a red text and lays it out, and drawEntry renders it. The tests then read
 * pixels inside and just outside the known ink square, to tell text, outline, shadow and icon
 * apart. A second draw in the same test needs a fresh clear, since it would land on top of the
 * first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "HudGpuFixture.h"
#include "HudTextureSupport.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderTarget.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "system/sConfig.h"
#include "widget/sFont.h"
#include "widget/tHudFont.h"

namespace {

using Vx::tHudBase;
using Vx::tHudFont;
using yoha::test::near;
using yoha::test::Rgba;

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

// A one-glyph font on a 32 x 32 page: "A" covers the page, whose only ink is the square of
// texels 12-19 in both directions; "." is a blank corner of the page that takes no room.
yoha::tools::BmFontDesc squareFont() {
    yoha::tools::BmFontDesc desc;
    desc.lineHeight = 32;
    desc.base = 26;
    desc.scaleW = 32;
    desc.scaleH = 32;
    desc.chars = {{'A', 0, 0, 32, 32, 0, 0, 32, 0, 15}, {'.', 0, 0, 4, 4, 0, 0, 0, 0, 15}};
    return desc;
}

std::vector<uint8_t> squarePage() {
    std::vector<uint8_t> texels(32 * 32 * 4, 0);
    for (int y = 12; y < 20; ++y) {
        for (int x = 12; x < 20; ++x) {
            for (int c = 0; c < 4; ++c) texels[(y * 32 + x) * 4 + c] = 255;
        }
    }
    return texels;
}

// The inline-code hook's texture: "~Icon~" shows it whole, 24 glyph heights square.
const Zarnik::CViewBase* gIconView = nullptr;
void iconHook(Vx::sFont::EXCODE_T& result, const char* text) {
    // rfind with position 0 can match only at the start, so this is a prefix test. Other codes
    // leave the result as it came in.
    if (std::string(text).rfind("~Icon~", 0) != 0) return;
    result.mpView = gIconView;
    // One glyph height is 26 layout units, so the icon is 24 x 26 = 624 units square, as large as
    // the glyph.
    result.mSize = Vx::Vec2(24.0f, 24.0f);
}

// A 64 x 64 render (one layout unit is 64/720 of a pixel). The glyph, 24 times the font's
// scale, spans 624 layout units: one page texel is 19.5 units, 1.73 pixels; the ink square
// lies over pixels 25-38 across and 23-36 down.
class HudFontGpu : public yoha::test::HudGpuFixture {
protected:
    void SetUp() override {
        // The base fixture comes up first and goes down last, so what is built here lives entirely
        // within it.
        HudGpuFixture::SetUp();
        mConfig = std::make_unique<Vx::sConfig>();
        mRegistry = std::make_unique<Vx::sTexture>();
        mFonts = std::make_unique<Vx::sFont>();
        mSample = std::make_unique<yoha::test::SampleFont>(*mFonts, squareFont());
        // 32 texels x 26/32 x 24 gives the 624 units that the tests assert as the text's width.
        mSample->variant(1).mScale = 24.0f;
        // This one scales the line height: 28 x 24 = 672 units against the glyph's 624. The glyph
        // therefore sits 24 units, about 2 pixels, above the middle, which is why the ink's rows
        // start at 23 and its columns at 25.
        mSample->variant(1).mCrScale = 24.0f;
        mPage =
            std::make_unique<yoha::test::HudTexture>(yoha::test::SampleFont::kPagePath, 32, 32, squarePage());
        mScreen = Zarnik::createRenderTarget(kSize, kSize, 0, 7, 1, 1);
        Zarnik::setRenderTarget(mScreen.get(), nullptr);
        const float black[4] = {0, 0, 0, 1};
        Zarnik::clearRenderTarget(black);
    }
    void TearDown() override {
        // Reset by hand because the members would otherwise live until the fixture's destructor,
        // after the base TearDown has run.
        mScreen.reset();
        mPage.reset();
        mSample.reset();
        mFonts.reset();
        mRegistry.reset();
        mConfig.reset();
        HudGpuFixture::TearDown();
    }
    static void place(tHudFont& w, const std::string& text) {
        // 360 units x 64/720 is pixel 32, the middle of the target.
        w.mPos[0].setValue(360.0f);
        w.mPos[1].setValue(360.0f);
        w.mColor[0].setValue(Vx::Color(0xFFFF0000u));
        w.setText(text);
        w.updateA();
        w.updateC();
    }

    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sTexture> mRegistry;
    std::unique_ptr<Vx::sFont> mFonts;
    std::unique_ptr<yoha::test::SampleFont> mSample;
    std::unique_ptr<yoha::test::HudTexture> mPage;
    std::shared_ptr<Zarnik::CRenderTarget> mScreen;
};

TEST_F(HudFontGpu, TheTextDrawsOverItsOutlineAndItsDropShadow) {
    tHudFont w;
    w.mOutlineColor.setValue(Vx::Color(0xFF00FF00u));
    w.mDropShadowColor = Vx::Color(0xFF0000FFu);
    w.mDropShadowOffset = 120.0f;  // 10.7 pixels right and down
    place(w, "A");
    ASSERT_FLOAT_EQ(w.mWidth, 624.0f);
    tHudBase::drawEntry(&w);

    EXPECT_TRUE(near(pixel(*mScreen, 31, 29), kRed)) << "the ink: " << pixel(*mScreen, 31, 29);
    EXPECT_TRUE(near(pixel(*mScreen, 40, 29), kGreen)) << "right of the ink: " << pixel(*mScreen, 40, 29);
    EXPECT_TRUE(near(pixel(*mScreen, 31, 38), kGreen)) << "below the ink: " << pixel(*mScreen, 31, 38);
    // The shadow is the ink moved by 10.7 pixels, about 36-49 across and 34-47 down. This pixel
    // lies in it and well clear of the ink and its outline.
    EXPECT_TRUE(near(pixel(*mScreen, 46, 44), kBlue)) << "the shadow: " << pixel(*mScreen, 46, 44);
    EXPECT_TRUE(near(pixel(*mScreen, 20, 44), kBlack)) << "left of the shadow: " << pixel(*mScreen, 20, 44);
    EXPECT_TRUE(near(pixel(*mScreen, 10, 10), kBlack)) << "the empty page: " << pixel(*mScreen, 10, 10);

    // Without an outline colour the plain shader draws the ink alone.
    const float black[4] = {0, 0, 0, 1};
    Zarnik::clearRenderTarget(black);
    // The green stays and only the alpha is 0, so it is the alpha that switches the outline off.
    w.mOutlineColor.setValue(Vx::Color(0x0000FF00u));
    w.mDropShadowOffset = 0.0f;
    tHudBase::drawEntry(&w);
    EXPECT_TRUE(near(pixel(*mScreen, 31, 29), kRed)) << pixel(*mScreen, 31, 29);
    EXPECT_TRUE(near(pixel(*mScreen, 40, 29), kBlack)) << pixel(*mScreen, 40, 29);
    EXPECT_TRUE(near(pixel(*mScreen, 46, 44), kBlack)) << pixel(*mScreen, 46, 44);
}

TEST_F(HudFontGpu, GlyphsPastOneIndexBufferDrawInFurtherBatches) {
    // 1,500 blank glyphs before the ink: it is drawn by the second batch.
    tHudFont w;
    w.mOutlineColor.setValue(Vx::Color(0u));
    // The dots have no advance, so the "A" lands where it would stand alone, and the same pixel
    // can be tested.
    place(w, std::string(1500, '.') + "A");
    tHudBase::drawEntry(&w);
    EXPECT_TRUE(near(pixel(*mScreen, 31, 29), kRed)) << pixel(*mScreen, 31, 29);
}

TEST_F(HudFontGpu, IconsDrawTheirTextureInTheIconColour) {
    // This colour has its alpha in the lowest byte, unlike Vx::Color, which has it in the highest:
    // 0x0000FFFF is opaque blue here.
    const auto blue = yoha::test::HudTexture::solid("Hud/Icon/Blue.zktex", 4, 4, 0x0000FFFFu);
    gIconView = blue->get()->getView().get();
    // The hook must be in place before the text is set, because the layout asks it for the icon's
    // size.
    mFonts->setExCodeHook(&iconHook);
    tHudFont w;
    place(w, "~Icon~");
    ASSERT_FLOAT_EQ(w.mWidth, 624.0f);
    tHudBase::drawEntry(&w);
    // The text colour is red, yet the icon stays blue: icons are tinted by mExCodeColor, not by
    // mColor.
    EXPECT_TRUE(near(pixel(*mScreen, 31, 29), kBlue)) << pixel(*mScreen, 31, 29);
    EXPECT_TRUE(near(pixel(*mScreen, 2, 62), kBlack)) << pixel(*mScreen, 2, 62);

    const float black[4] = {0, 0, 0, 1};
    Zarnik::clearRenderTarget(black);
    w.mExCodeColor.setValue(Vx::Color(0xFF000000u));
    tHudBase::drawEntry(&w);
    EXPECT_TRUE(near(pixel(*mScreen, 31, 29), kBlack)) << "tinted black: " << pixel(*mScreen, 31, 29);
    // The view belongs to the local texture, which dies with this test, so the global must not
    // keep pointing at it.
    gIconView = nullptr;
}

}  // namespace
