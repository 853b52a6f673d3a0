/*
 * Checks the scroll bar widget at three levels: the thumb arithmetic, the vertices of a stretched
 * slice, and the fit beside a parent window. The first two tests pass plain numbers in. The third
 * creates widgets through mHud, so the preset pushed in SetUp supplies the sizes that setup()
 * copies into the bar, and its expected sums change with those numbers.
 */
#include "widget/tHudScrollBar.h"

#include <gtest/gtest.h>

#include <memory>

#include "HudTextureSupport.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudWindow.h"

namespace {

using Vx::cHudPresetWindow;
using Vx::tHudBase;
using Vx::tHudScrollBar;
using Vx::tHudWindow;
using Vx::Vec2;
using yoha::test::HudTexture;

// Members are built in declaration order, so the registry exists before the texture. TearDown
// leaves the registry alone, which makes it the last of the four to be destroyed.
class HudScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto preset = std::make_unique<cHudPresetWindow>();
        preset->mScrollBarTexture = mTexture->id();
        preset->mScrollBarWidth = 16.0f;
        preset->mScrollBarMargin = 4.0f;
        preset->mScrollBarCapHeight = 6.0f;
        preset->mScrollBarBg = {Vec2(0.0f, 0.0f), 0.25f, 0.125f, 0.5f};
        preset->mScrollBarBody = {Vec2(0.5f, 0.25f), 0.25f, 0.0625f, 0.25f};
        preset->mTitleBgHeight = 30.0f;
        preset->mTitleTextOffset = 4.0f;
        preset->mFrameOutSize = 12.0f;
        preset->mFrameMargin = Vec2(6.0f, 8.0f);
        mHud->mPresets.push_back(std::move(preset));
    }
    void TearDown() override {
        // The HUD goes before the texture whose id its preset holds. Reverse member order alone
        // would destroy the texture first.
        mHud.reset();
        mTasks.reset();
        mTexture.reset();
    }
    // The name's hash selects the class to create. Without a parent the widget goes into group 0
    // of mHud. An object that is not a T comes back as null, and the tests never delete the
    // result.
    template <class T>
    T* make(const char* name, tHudBase* parent) {
        if (parent) return dynamic_cast<T*>(Vx::cHudCreatorParent(Vx::hashString(name), parent).create());
        return dynamic_cast<T*>(Vx::cHudCreatorGroup(Vx::hashString(name), mHud->findGroup(0), 7).create());
    }

    std::unique_ptr<Vx::sTexture> mRegistry = std::make_unique<Vx::sTexture>();
    std::unique_ptr<Vx::sTask> mTasks = std::make_unique<Vx::sTask>(1);
    std::unique_ptr<Vx::sHud> mHud = std::make_unique<Vx::sHud>();
    std::unique_ptr<HudTexture> mTexture = HudTexture::solid("Hud/ScrollBar.zktex", 8, 8, 0xFFFFFFFFu);
};

TEST_F(HudScrollBarTest, TheThumbShowsTheVisibleShareAtItsPosition) {
    struct Case {
        float total, visible, position, height;
        float offset, length;
    };
    // Offsets are measured between the centres of track and thumb. With 4 of 10 visible on a track
    // of 100, the length is 100 * 4 / 10 = 40 and 60 is left to travel, so position 0 gives -30
    // and the last position, 10 - 4 = 6, gives 30. The last row has a total of zero, where that
    // ratio is undefined, and expects a full track.
    const Case cases[] = {
        {10, 4, 0, 100, -30, 40},                          // at the top
        {10, 4, 6, 100, 30, 40},                           // at the bottom
        {10, 4, 3, 100, 0, 40},   {4, 4, 0, 100, 0, 100},  // all visible: the thumb fills the track
        {3, 8, 2, 100, 0, 100},   {0, 0, 0, 50, 0, 50},
    };
    for (const Case& c : cases) {
        float offset = -1.0f;
        float length = -1.0f;
        tHudScrollBar::calcThumb(c.total, c.visible, c.position, c.height, &offset, &length);
        EXPECT_FLOAT_EQ(offset, c.offset) << c.total << " " << c.visible << " " << c.position;
        EXPECT_FLOAT_EQ(length, c.length) << c.total << " " << c.visible << " " << c.position;
    }
}

TEST_F(HudScrollBarTest, SlicesHaveCapsOfAQuarterAtMostAndThePartsUvs) {
    tHudScrollBar bar;
    bar.mWidth = 16.0f;
    bar.mCapHeight = 6.0f;
    bar.mPos[0].setValue(100.0f);
    bar.mPos[1].setValue(200.0f);
    bar.updateC();
    // In order: start UV, width in u, cap height in v, body height in v. Down the slice v runs
    // 0.25, 0.3125 (+ 0.0625), 0.5625 (+ 0.25), 0.625 (+ 0.0625).
    const tHudScrollBar::BAR_PART_T part{Vec2(0.5f, 0.25f), 0.25f, 0.0625f, 0.25f};
    struct Case {
        float offset, length;
        float ys[4];
    };
    // The ys are relative to the bar's y of 200. Length 8 limits the caps to 8 / 4 = 2 instead of
    // 6, so the slice centred on 10 has edges at 6, 8, 12 and 14.
    const Case cases[] = {
        {0.0f, 100.0f, {-50.0f, -44.0f, 44.0f, 50.0f}},  // caps of the cap height
        {10.0f, 8.0f, {6.0f, 8.0f, 12.0f, 14.0f}},       // caps of a quarter of the length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        tHudScrollBar::VERTEX_T v[8];
        bar.buildSlice(v, c.offset, c.length, part);
        const float vs[4] = {0.25f, 0.3125f, 0.5625f, 0.625f};
        for (int i = 0; i < 8; ++i) {
            // Four rows of two vertices, right one first, so i / 2 is the row.
            const bool right = (i & 1) == 0;
            EXPECT_EQ(v[i].x, right ? 108.0f : 92.0f) << i;
            EXPECT_FLOAT_EQ(v[i].y, 200.0f + c.ys[i / 2]) << i;
            EXPECT_EQ(v[i].u, right ? 0.75f : 0.5f) << i;
            EXPECT_FLOAT_EQ(v[i].v, vs[i / 2]) << i;
        }
    }
    // A 3D bar runs its y upward.
    bar.mHudF |= tHudBase::HUDF_3D;
    bar.updateC();
    tHudScrollBar::VERTEX_T v[8];
    bar.buildSlice(v, 0.0f, 100.0f, part);
    EXPECT_EQ(v[0].y, 250.0f);
    EXPECT_EQ(v[7].y, 150.0f);
}

TEST_F(HudScrollBarTest, SetupTakesThePresetAndFitsTheParentWindow) {
    tHudWindow* window = make<tHudWindow>("Window", nullptr);
    window->mHeight = 300.0f;
    window->mFooterSize = 10.0f;
    window->mbTitle = true;
    window->setup();
    window->createTitle();
    ASSERT_NE(window->getTitleTexture(), nullptr);
    EXPECT_EQ(window->getTitleHeight(), 34.0f);

    auto* bar = make<tHudScrollBar>("ScrollBar", window);
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->typeName(), "ScrollBar");
    // Set before setup(), because the fit shifts the x it finds: 5 - (12 + 16 + 4) = -27.
    bar->mPos[0].setValue(5.0f);
    bar->mTopOffset = 20.0f;
    bar->setup();
    EXPECT_EQ(bar->mMargin, 4.0f);
    EXPECT_EQ(bar->mWidth, 16.0f);
    EXPECT_EQ(bar->mCapHeight, 6.0f);
    EXPECT_EQ(bar->mLayers[0].mpView, mTexture->get()->getView().get());
    EXPECT_EQ(bar->mTrackPart.mH_Body, 0.5f);
    EXPECT_EQ(bar->mThumbPart.mBegin.x, 0.5f);
    // x: -(out size + width + margin); y: (title height - footer + top offset) / 2.
    EXPECT_EQ(bar->mPos[0].mCurrent, 5.0f - 32.0f);
    EXPECT_EQ(bar->mPos[1].mCurrent, 22.0f);
    EXPECT_EQ(bar->mHeight, 300.0f - 2.0f * (8.0f + 12.0f) - 34.0f - 10.0f - 20.0f);

    // A second fit replaces the first offset instead of adding to it.
    bar->mTopOffset = 0.0f;
    // Adding to the earlier offset would give an x of 5 - 64 = -59. The y drops to (34 - 10 + 0) /
    // 2 = 12.
    bar->fitToParent();
    EXPECT_EQ(bar->mPos[0].mCurrent, 5.0f - 32.0f);
    EXPECT_EQ(bar->mPos[1].mCurrent, 12.0f);
    EXPECT_EQ(bar->mHeight, 300.0f - 40.0f - 34.0f - 10.0f);

    // Without a title and footer the track is centred under the frame margins.
    window->removeTitle();
    window->mFooterSize = 0.0f;
    bar->fitToParent();
    EXPECT_EQ(bar->mPos[1].mCurrent, 0.0f);
    EXPECT_EQ(bar->mHeight, 260.0f);

    // A parent that is not a window, or none, leaves the bar as it is.
    tHudBase* plain = make<tHudBase>("Base", nullptr);
    auto* loose = make<tHudScrollBar>("ScrollBar", plain);
    loose->mPos[0].setValue(7.0f);
    loose->mHeight = 50.0f;
    loose->setup();
    EXPECT_EQ(loose->mPos[0].mCurrent, 7.0f);
    EXPECT_EQ(loose->mHeight, 50.0f);
    loose->setParent(nullptr);
    loose->fitToParent();
    EXPECT_EQ(loose->mPos[0].mCurrent, 7.0f);
}

}  // namespace
