/*
 * Checks the values a framed window widget works out, without drawing any pixels: its look taken
 * from a preset, the corner geometry and tile counts of its frame, the UVs of its masked
 * background, its title widgets and its JSON form. A shared fixture owns the texture registry,
 * tasks, hud and one preset whose numbers come back as expected values in the tests. Geometry
 * tests build a window on the stack, run one frame so that its matrices and final colours exist,
 * then call the calc methods directly. Tests of the preset, the title and the layout text create
 * windows through the hud's creator, because they need a group and a parent link.
 */
#include "widget/tHudWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudTextureSupport.h"
#include "file/cResourceJson.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace {

using Vx::cHudPresetWindow;
using Vx::Color;
using Vx::tHudBase;
using Vx::tHudTexture;
using Vx::tHudWindow;
using Vx::Vec2;
using Vx::Vec3;
using yoha::test::HudTexture;
using Info = Vx::tHudTexture::cTextureInfo;

// The sixteen corners of a window rectangle (left, top, right, bottom as drawn) with corner
// squares of edge e reaching inward; `down` is the local direction of "inward from the top".
std::vector<Vec2> expectedCorners(float l, float t, float r, float b, float e, float down) {
    // With `down` at 1 the inner line lies at a larger y than the top, with -1 at a smaller one.
    // For a 3D window with t = 432, b = 168 and e = 64, ti is 368 and bi is 232.
    const float ti = t + e * down;
    const float bi = b - e * down;
    // Squares go clockwise from the top left, and so do the corners within each square. The index
    // tables in the UV test rely on this order: vertex 6, for example, is the outer lower corner
    // of the top-right square.
    return {{l, t},      {l + e, t},  {l + e, ti}, {l, ti},      // top-left square
            {r - e, t},  {r, t},      {r, ti},     {r - e, ti},  // top-right
            {r - e, bi}, {r, bi},     {r, b},      {r - e, b},   // bottom-right
            {l, bi},     {l + e, bi}, {l + e, b},  {l, b}};      // bottom-left
}

// Gives each test its own registry, tasks, hud and preset, so a window changed or killed in one
// test cannot reach another.
class HudWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The 64 x 64 size matters: the background UV test derives its expected range from it.
        mBackground = HudTexture::solid("Hud/Window/Bg.zktex", 64, 64, 0x0000FFFFu);
        mTitleBar = HudTexture::solid("Hud/Window/Title.zktex", 8, 8, 0xFFFFFFFFu);
        // The order is that of the window's mFrameTextures: 0 to 2 are the frame's corner, side U
        // and side V, 3 to 5 the same three for the mask.
        for (int i = 0; i < 6; ++i) {
            mFrame.push_back(
                HudTexture::solid("Hud/Window/Frame" + std::to_string(i) + ".zktex", 4, 4, 0xFF0000FFu));
        }
        auto preset = std::make_unique<cHudPresetWindow>();
        preset->mBgTexture = mBackground->id();
        preset->mFrameCornerTexture = mFrame[0]->id();
        preset->mFrameSideUTexture = mFrame[1]->id();
        preset->mFrameSideVTexture = mFrame[2]->id();
        preset->mMaskCornerTexture = mFrame[3]->id();
        preset->mMaskSideUTexture = mFrame[4]->id();
        preset->mMaskSideVTexture = mFrame[5]->id();
        preset->mTitleBgTexture = mTitleBar->id();
        // These numbers differ from one another and from 0, so a field that is skipped or filled
        // from the wrong source fails its comparison. Several expected values further down are
        // computed from them; changing one here means recomputing those.
        preset->mFrameCornerSize = 40.0f;
        preset->mFrameSideSize = Vec2(64.0f, 32.0f);
        preset->mFrameOutSize = 12.0f;
        preset->mFrameMargin = Vec2(6.0f, 8.0f);
        preset->mTitleBgHeight = 30.0f;
        preset->mTitleBgTVH = Vec2(0.25f, 0.5f);
        preset->mTitleTextOffset = 4.0f;
        preset->mTitleTextScale = 0.75f;
        preset->mFontColor = Color(0xFF112233u);
        preset->mFontOutlineColor = Color(0xFF445566u);
        mPreset = preset.get();
        // The hud owns the preset from here on; the raw pointer taken above is valid only while
        // the hud keeps it.
        mHud->mPresets.push_back(std::move(preset));
    }
    void TearDown() override {
        // The hud and the tasks go while the textures their widgets point to still exist. Left to
        // the destructor, members would go in reverse order of declaration, which releases the
        // textures first.
        mHud.reset();
        mTasks.reset();
        mFrame.clear();
        mBackground.reset();
        mTitleBar.reset();
    }
    // Creates a window the way a layout does, in group 0 unless told otherwise. The preset is not
    // applied yet; that takes a call to setup(). The result is null if the creator yields some
    // other class, and the tests never delete it themselves.
    tHudWindow* make(Vx::cHudGroup* group = nullptr) {
        Vx::cHudCreatorGroup creator(Vx::hashString("Window"), group ? group : mHud->findGroup(0), 7);
        return dynamic_cast<tHudWindow*>(creator.create());
    }
    // One frame's update in the order the widgets need before their computed matrix and colours
    // are read.
    static void frame(tHudBase& w) {
        w.updateA();
        w.updateC();
    }
    static picojson::object parse(const std::string& text) {
        const Vx::cResourceJson json(nullptr, text.data(), text.size());
        return json.getRoot().get<picojson::object>();
    }

    // Members are initialised in this order, so the registry, the tasks and the hud exist before
    // SetUp creates the first texture.
    std::unique_ptr<Vx::sTexture> mRegistry = std::make_unique<Vx::sTexture>();
    std::unique_ptr<Vx::sTask> mTasks = std::make_unique<Vx::sTask>(1);
    std::unique_ptr<Vx::sHud> mHud = std::make_unique<Vx::sHud>();
    std::unique_ptr<HudTexture> mBackground;
    std::unique_ptr<HudTexture> mTitleBar;
    std::vector<std::unique_ptr<HudTexture>> mFrame;
    cHudPresetWindow* mPreset = nullptr;
};

TEST_F(HudWindowTest, SetupTakesTheLookFromThePresetOnce) {
    tHudWindow* w = make();
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->typeName(), "Window");
    // The scaling flags belong to a new window itself; they are set before any preset has been
    // read.
    EXPECT_EQ(w->mLayers[0].mFlags, Info::FLAG_UV_SCALE | Info::FLAG_UV_SCALE_CENTER);
    EXPECT_EQ(w->mFrameTextures[0], nullptr);
    w->setup();
    EXPECT_EQ(w->mLayers[0].mpView, mBackground->get()->getView().get());
    EXPECT_EQ(w->mLayers[0].mIds[5], mBackground->id());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w->mFrameTextures[i], mFrame[i]->get()) << i;
    EXPECT_EQ(w->mFrameCornerSize, 40.0f);
    EXPECT_EQ(w->mFrameSideSize.x, 64.0f);
    EXPECT_EQ(w->mFrameOutSize, 12.0f);
    EXPECT_EQ(w->mFrameMargin.y, 8.0f);

    // Later calls do nothing; a window of a preset that does not exist keeps its own look.
    w->mFrameCornerSize = 5.0f;
    // The 5 stands in for a local change: if setup ran again, the preset's 40 would replace it.
    w->setup();
    EXPECT_EQ(w->mFrameCornerSize, 5.0f);
    tHudWindow* other = make();
    other->mPreset = 3;
    other->setup();
    EXPECT_EQ(other->mLayers[0].mpView, nullptr);
    EXPECT_EQ(other->mFrameCornerSize, 0.0f);
}

TEST_F(HudWindowTest, CornerSquaresTileCountsAndAtlasUvs) {
    struct Case {
        const char* what;
        uint8_t align;
        bool threeD;
        float width, height, corner;
        Vec2 side;
        float e;
        Vec2 tiles;
    };
    // Expected tile counts come from the strip left between two corner squares, divided by the
    // side size and brought to a whole number. In the first row (328 - 2 * 64) / 64 = 3.125 gives
    // 3. In "corner over half" the edge is cut to 80 / 2 = 40, so the top strip is 120 - 80 = 40
    // long and 40 / 64 = 0.625 gives 1, while the left strip has length 0 and gives 0.
    const Case cases[] = {
        // A 200-unit top strip over a side size of 64 repeats 3 times (3.125), the 136-unit
        // left strip over 32 four times (4.25).
        {"LT", tHudBase::LT, false, 328.0f, 264.0f, 64.0f, {64.0f, 32.0f}, 64.0f, {3.0f, 4.0f}},
        {"CC", tHudBase::CC, false, 328.0f, 264.0f, 64.0f, {64.0f, 32.0f}, 64.0f, {3.0f, 4.0f}},
        {"RB", tHudBase::RB, false, 328.0f, 264.0f, 64.0f, {64.0f, 32.0f}, 64.0f, {3.0f, 4.0f}},
        {"3D", tHudBase::CC, true, 328.0f, 264.0f, 64.0f, {64.0f, 32.0f}, 64.0f, {3.0f, 4.0f}},
        // The corner is at most half the smaller side: no inner strips are left.
        {"corner over half", tHudBase::LT, false, 120.0f, 80.0f, 100.0f, {64.0f, 32.0f}, 40.0f, {1.0f, 0.0f}},
        // No corners, no tile counts.
        {"corner 0", tHudBase::LT, false, 328.0f, 264.0f, 0.0f, {64.0f, 32.0f}, 0.0f, {0.0f, 0.0f}},
        // A side size of 0 repeats once instead of dividing by it.
        {"side size 0", tHudBase::LT, false, 328.0f, 264.0f, 64.0f, {0.0f, 0.0f}, 64.0f, {1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tHudWindow w;
        w.mAlign = c.align;
        if (c.threeD) w.mHudF |= tHudBase::HUDF_3D;
        w.mPos[0].setValue(500.0f);
        w.mPos[1].setValue(300.0f);
        w.mWidth = c.width;
        w.mHeight = c.height;
        w.mFrameCornerSize = c.corner;
        w.mFrameSideSize = c.side;
        // Colour and alpha are set apart to show that the vertices combine them: the bytes 80, 40,
        // 20 pass through unchanged, and an alpha of 255 * 0.5 = 127.5 is cut to 127.
        w.mColor[0].setValue(Color(0xFF804020u));
        w.mAlpha.setValue(0.5f);
        frame(w);
        // The limited edge, not the raw mFrameCornerSize, goes into the quad and the tile counts;
        // both must get the same value or the strips would be measured against other squares.
        const float e = w.calcCornerSize();
        EXPECT_EQ(e, c.e);
        tHudWindow::VERTEX_T v[16];
        w.calcCornerQuad(v, w.calcRenderMatrix(), e);
        EXPECT_EQ(w.calcTileCounts(v, 1.0f, e).x, c.tiles.x);
        EXPECT_EQ(w.calcTileCounts(v, 1.0f, e).y, c.tiles.y);

        // Where the rectangle lies for the alignment; a 3D window's y runs up.
        float l = 500.0f - c.width * 0.5f;
        float t = 300.0f - c.height * 0.5f;
        // The position is the anchor point named by the alignment. At 328 x 264 around (500, 300),
        // CC starts at (336, 168), LT at (500, 300) and RB at (172, 36).
        if (c.align == tHudBase::LT) {
            l = 500.0f;
            t = 300.0f;
        } else if (c.align == tHudBase::RB) {
            l = 500.0f - c.width;
            t = 300.0f - c.height;
        }
        std::vector<Vec2> expected = expectedCorners(l, t, l + c.width, t + c.height, e, 1.0f);
        // Only the vertical edges trade places: the drawn top is 300 + 132 = 432, the bottom 168,
        // and inward from the top means a falling y. The formula assumes centred alignment, which
        // the one 3D case uses.
        if (c.threeD)
            expected =
                expectedCorners(l, 300.0f + c.height * 0.5f, l + c.width, 300.0f - c.height * 0.5f, e, -1.0f);
        for (int i = 0; i < 16; ++i) {
            // Positions have passed through a matrix, so they are compared with a float tolerance;
            // the UVs below are plain halves and must match exactly.
            EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << i;
            EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << i;
            EXPECT_EQ(v[i].z, 0.0f) << i;
            // The first colour at the final colour's alpha.
            EXPECT_EQ(v[i].rgba[0], 0x80);
            EXPECT_EQ(v[i].rgba[1], 0x40);
            EXPECT_EQ(v[i].rgba[2], 0x20);
            EXPECT_EQ(v[i].rgba[3], 127);
        }
        // The corner atlas: each square its quadrant, in vertex order.
        const float uv[16][2] = {{0, 0},    {0.5f, 0},    {0.5f, 0.5f}, {0, 0.5f}, {0.5f, 0}, {1, 0},
                                 {1, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {1, 1},    {0.5f, 1},
                                 {0, 0.5f}, {0.5f, 0.5f}, {0.5f, 1},    {0, 1}};
        // The same table holds for every case: the atlas does not flip with a 3D window's y axis,
        // and at corner size 0 the UVs stay as they are although each square shrinks to a point.
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(v[i].u, uv[i][0]) << i;
            EXPECT_EQ(v[i].v, uv[i][1]) << i;
        }
    }
}

TEST_F(HudWindowTest, TheScreenScaleMeasuresStripsInLayoutUnits) {
    tHudWindow w;
    w.mAlign = tHudBase::LT;
    w.mWidth = 328.0f;
    w.mHeight = 264.0f;
    w.mFrameCornerSize = 64.0f;
    w.mFrameSideSize = Vec2(64.0f, 32.0f);
    frame(w);
    // Drawn at half size, the strips are as long in layout units as before.
    Vx::Matrix half = w.getWorldMatrix();
    // Halving the x and y axes makes the 200-unit top strip 100 long as drawn and the 136-unit
    // left strip 68.
    half.r0 = half.r0 * 0.5f;
    half.r1 = half.r1 * 0.5f;
    tHudWindow::VERTEX_T v[16];
    w.calcCornerQuad(v, half, 64.0f);
    // Passing 0.5 undoes the halving: 100 / 0.5 / 64 = 3.125 gives 3. Without that division the
    // strip would count 100 / 64 = 1.56 and the tiling would change with the screen size.
    EXPECT_EQ(w.calcTileCounts(v, 0.5f, 64.0f).x, 3.0f);
    EXPECT_EQ(w.calcTileCounts(v, 0.5f, 64.0f).y, 4.0f);
}

TEST_F(HudWindowTest, TheMaskedBackgroundSpreadsItsUvRangeOverTheFrameLines) {
    Vec2 uv[16];
    tHudWindow::spreadFrameUv(uv, Vec2(0.1f, 0.2f), Vec2(0.9f, 1.0f), 0.25f, 0.5f);
    // The two fractions are the share of the range a corner takes on each side. Across, 0.25 of
    // 0.8 is 0.2, so the inner lines fall at 0.3 and 0.7. Down, 0.5 of 0.8 is 0.4, so both inner
    // rows meet at 0.6, as when the corners fill the height.
    const float columns[4] = {0.1f, 0.3f, 0.7f, 0.9f};
    const float rows[4] = {0.2f, 0.6f, 0.6f, 1.0f};
    // For each vertex, in the order of expectedCorners, the frame line it lies on: column 0 to 3
    // from the left, row 0 to 3 from the top.
    const int column[16] = {0, 1, 1, 0, 2, 3, 3, 2, 2, 3, 3, 2, 0, 1, 1, 0};
    const int row[16] = {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3};
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(uv[i].x, columns[column[i]]) << i;
        EXPECT_FLOAT_EQ(uv[i].y, rows[row[i]]) << i;
    }
    // The mask's repeated coordinate runs 0 to the tile count along the strips.
    Vec2 mask[16];
    tHudWindow::spreadFrameUv(mask, Vec2(0, 0), Vec2(1, 1), 0.25f, 0.5f);
    tHudWindow::setSideU(mask, 3.0f);
    // Vertices 1, 2, 13 and 14 lie on the inner edge of the left squares, where the strips begin;
    // 4, 7, 8 and 11 are where they end. The outer columns keep their 0 and 1, as the checks on
    // vertices 0 and 5 show.
    for (int i : {1, 2, 13, 14}) EXPECT_EQ(mask[i].x, 0.0f) << i;
    for (int i : {4, 7, 8, 11}) EXPECT_EQ(mask[i].x, 3.0f) << i;
    EXPECT_EQ(mask[0].x, 0.0f);
    EXPECT_EQ(mask[5].x, 1.0f);
    tHudWindow::setSideV(mask, 2.0f);
    // The same along the other axis: the side strips begin at row 1 and end at row 2.
    for (int i : {3, 2, 7, 6}) EXPECT_EQ(mask[i].y, 0.0f) << i;
    for (int i : {12, 13, 8, 9}) EXPECT_EQ(mask[i].y, 2.0f) << i;

    // The background's range is the Base layer's: at texel size, centred (a 128 x 64 window
    // over a 64 x 64 texture shows U -1 to 1 and V -0.5 to 0.5).
    tHudWindow w;
    w.mLayers[0].setTexture(mBackground->get());
    w.mWidth = 128.0f;
    w.mHeight = 64.0f;
    // Entries 0 and 3 are opposite corners, so they are enough to fix the whole range.
    Vec2 range[4];
    w.calcLayerUv(tHudTexture::LAYER_BASE, range);
    EXPECT_FLOAT_EQ(range[0].x, -1.0f);
    EXPECT_FLOAT_EQ(range[0].y, -0.5f);
    EXPECT_FLOAT_EQ(range[3].x, 1.0f);
    EXPECT_FLOAT_EQ(range[3].y, 0.5f);
}

TEST_F(HudWindowTest, TheTitleFollowsTheWindowAndItsPreset) {
    tHudWindow* w = make();
    // Values unlike a plain window's, set before createTitle so that the title widgets can be seen
    // to take them over. Of the two flags only HUDF_ZTEST is passed on; HUDF_HSV stays with the
    // window.
    w->DrawPriority = 5000;
    w->mHudF |= tHudBase::HUDF_ZTEST | tHudBase::HUDF_HSV;
    w->mDrawPass = 2;
    w->mCameraFlag = 4;
    w->setup();
    // Already set up: the preset applies at once.
    w->createTitle();
    EXPECT_TRUE(w->mbTitle);
    tHudTexture* bar = w->getTitleTexture();
    Vx::tHudFont* font = w->getTitleFont();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(font, nullptr);
    for (tHudBase* child : {static_cast<tHudBase*>(bar), static_cast<tHudBase*>(font)}) {
        // Masking first lets other state bits be set, while the comparison with the full constant
        // requires every bit of the flag.
        EXPECT_EQ(child->mState & tHudBase::STATE_GENERATED, tHudBase::STATE_GENERATED);
        EXPECT_EQ(child->mState & tHudBase::STATE_WINDOW_FRAME, tHudBase::STATE_WINDOW_FRAME);
        EXPECT_EQ(child->getParent(), w);
        EXPECT_EQ(child->mAttachPlace, tHudBase::CT);
        EXPECT_EQ(child->mHudF, tHudBase::HUDF_ZTEST);
        EXPECT_EQ(child->mDrawPass, 2);
        EXPECT_EQ(child->mCameraFlag, 4u);
        EXPECT_EQ(child->DrawPriority, 5000);
        EXPECT_EQ(child->getList(), w->getList() + 1);
    }
    std::vector<tHudBase*> children;
    w->collectChildren(children);
    // The order counts: the bar comes before the text.
    EXPECT_EQ(children, (std::vector<tHudBase*>{bar, font}));
    EXPECT_EQ(bar->mAlign, tHudBase::CT);
    EXPECT_EQ(bar->mHeight, 30.0f);
    EXPECT_EQ(bar->mLayers[0].mpView, mTitleBar->get()->getView().get());
    EXPECT_EQ(bar->mLayers[0].mIds[3], mTitleBar->id());
    EXPECT_EQ(bar->mLayers[0].mFlags, Info::FLAG_UV_SCALE | Info::FLAG_UV_SCALE_CENTER);
    EXPECT_EQ(bar->mLayers[0].mTV.mCurrent, 0.25f);
    EXPECT_EQ(bar->mLayers[0].mTH.mCurrent, 0.5f);
    EXPECT_EQ(w->mTitleTextOffset, 4.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(font->mScale[i].mCurrent, 0.75f);
    EXPECT_EQ(font->mColor[0].mCurrent.value, 0xFF112233u);
    EXPECT_EQ(font->mOutlineColor.mCurrent.value, 0xFF445566u);

    // Every frame: the bar sits mFrameOutSize down, as wide as the window less both insets,
    // the text in the bar's middle plus the offset; both at the window's alpha.
    struct Case {
        bool threeD;
        float sign;
    };
    // The 2D case has to run first, since the second pass adds HUDF_3D to the same window and
    // nothing takes it off again.
    for (const Case c : {Case{false, 1.0f}, Case{true, -1.0f}}) {
        SCOPED_TRACE(c.threeD);
        if (c.threeD) w->mHudF |= tHudBase::HUDF_3D;
        w->mWidth = 300.0f;
        w->mAlpha.setValue(0.5f);
        // updateA alone is enough for the title to follow; the checks below do not wait for
        // updateC.
        w->updateA();
        EXPECT_EQ(bar->mPos[1].mCurrent, 12.0f * c.sign);
        EXPECT_FALSE(bar->mPos[1].isActive());
        // 300 less an mFrameOutSize of 12 on either side.
        EXPECT_EQ(bar->mWidth, 276.0f);
        EXPECT_EQ(bar->mAlpha.mCurrent, 0.5f);
        // Half the bar's height 15, plus 12, plus the offset 4 makes 31, or -31 in 3D where y runs
        // up.
        EXPECT_EQ(font->mPos[1].mCurrent, (30.0f * 0.5f + 12.0f + 4.0f) * c.sign);
        EXPECT_EQ(font->mAlpha.mCurrent, 0.5f);
    }

    // Killing the window takes both.
    w->kill();
    // Both pointers are read after the kill, so this relies on killed widgets staying in memory
    // for now. The window's own getters must already return null, or later code could reach a
    // dying title.
    EXPECT_GE(bar->getState(), Vx::Task::STATE_DYING);
    EXPECT_GE(font->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(w->getTitleTexture(), nullptr);
    EXPECT_EQ(w->getTitleFont(), nullptr);
}

TEST_F(HudWindowTest, TitleKeysAndInnerWidgetsRoundTrip) {
    // Without a title: neither "mbTitle" nor inner widgets.
    {
        tHudWindow* plain = make();
        std::string text;
        std::vector<tHudBase::INNER_HUD_T> inner;
        plain->writeJson(text, 3, inner);
        // A footer size left at its initial value is not written either; the 18 set further down
        // is.
        EXPECT_EQ(text.find("mbTitle"), std::string::npos) << text;
        EXPECT_EQ(text.find("mFooterSize"), std::string::npos) << text;
        EXPECT_TRUE(inner.empty());
        plain->kill();
    }

    Vx::cHudGroup* source = mHud->createGroup(1).get();
    tHudWindow* w = make(source);
    w->mName = "Frame";
    w->DrawPriority = static_cast<uint16_t>(mHud->getBasePriority() + 20);
    w->mFooterSize = 18.0f;
    // Title first and setup second, the reverse of the title test, so the preset meets a title
    // that already exists.
    w->createTitle();
    w->setup();
    // The x position and the x centre offset are chosen because the window rewrites both title
    // widgets' y position on each update; a test value there would be lost before saving.
    w->getTitleTexture()->mPos[0].setValue(7.0f);
    w->getTitleFont()->mCenterOffset = Vec2(3.0f, 0.0f);
    frame(*w);
    const std::string text = source->buildLayoutText();
    EXPECT_NE(text.find("\"mbTitle\"\t: \"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"mFooterSize\"\t: \"18\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"InnerHudHash\"\t: \"0xb072c7d7\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"InnerHudHash\"\t: \"0xb072c7d8\""), std::string::npos) << text;
    // The title widgets are written only inside the window.
    EXPECT_EQ(text.find("\"Class\"\t: \"Texture\""), text.rfind("\"Class\"\t: \"Texture\"")) << text;

    Vx::cHudGroup* copy = mHud->createGroup(2).get();
    const Vx::cResourceJson json(nullptr, text.data(), text.size());
    ASSERT_TRUE(copy->loadJsonRoot(json.getRoot(), "Param/Hud/Window.json"));
    // The window and its two title widgets. A wrong count stops the test here, before widgets are
    // fetched and dereferenced.
    ASSERT_EQ(copy->getWidgetCount(), 3u);
    auto* back = dynamic_cast<tHudWindow*>(copy->getHud(0));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->getTitleTexture(), nullptr);
    ASSERT_NE(back->getTitleFont(), nullptr);
    EXPECT_EQ(back->mFooterSize, 18.0f);
    EXPECT_EQ(back->mFrameCornerSize, 40.0f) << "set up while read";
    EXPECT_EQ(back->getTitleTexture()->mPos[0].mCurrent, 7.0f);
    EXPECT_EQ(back->getTitleFont()->mCenterOffset.x, 3.0f);
    EXPECT_EQ(back->getTitleTexture()->DrawPriority, back->DrawPriority);
    // After loading, the text sits one below the bar in priority, whereas createTitle gave both
    // the window's own value in the title test.
    EXPECT_EQ(back->getTitleFont()->DrawPriority, back->DrawPriority - 1);
    EXPECT_EQ(back->getTitleTexture()->mLayers[0].mpView, mTitleBar->get()->getView().get());
    // What was read saves back byte for byte.
    frame(*back);
    // The byte comparison is between two loaded groups; the text written by the hand-made source
    // is only the starting point and is not compared.
    const std::string again = copy->buildLayoutText();
    Vx::cHudGroup* third = mHud->createGroup(3).get();
    const Vx::cResourceJson json2(nullptr, again.data(), again.size());
    ASSERT_TRUE(third->loadJsonRoot(json2.getRoot(), "Param/Hud/Window.json"));
    // The third group gets the same single frame as the copy had, so both texts are written from
    // windows in the same state.
    frame(*third->getHud(0));
    EXPECT_EQ(third->buildLayoutText(), again);
}

}  // namespace
