#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HudGpuFixture.h"
#include "HudTextureSupport.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "input/sPad.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudMenu.h"
#include "widget/tHudScrollBar.h"

namespace {

using Vx::tHudBase;
using Vx::tHudMenu;
using Vx::Vec2;
using yoha::test::HudTexture;
using yoha::test::near;
using yoha::test::Rgba;

using namespace yoha::test::hud_colors;

// A 128 x 72 render of the 1280 x 720 layout (ten layout units a pixel): a blue menu of ten
// green rows (the fourth yellow) in four slots, the first for a white title row, a red
// highlight and a white scroll bar.
class HudMenuGpu : public yoha::test::HudGpuScreenFixture {
protected:
    void SetUp() override {
        HudGpuScreenFixture::SetUp();
        addSolids({
            {"Hud/Icon/Bg.zktex", 0x0000FFFFu},
            {"Hud/Icon/Select.zktex", 0xFF0000FFu},
            {"Hud/Icon/Green.zktex", 0x00FF00FFu},
            {"Hud/Icon/Yellow.zktex", 0xFFFF00FFu},
            {"Hud/Icon/White.zktex", 0xFFFFFFFFu},
        });
        auto window = std::make_unique<Vx::cHudPresetWindow>();
        window->mBgTexture = mTextures[0]->id();
        window->mFrameCornerSize = 0.0f;
        window->mFrameOutSize = 0.0f;
        window->mFrameMargin = Vec2(20.0f, 20.0f);
        window->mScrollBarTexture = mTextures[4]->id();
        window->mScrollBarWidth = 40.0f;
        window->mScrollBarMargin = 10.0f;
        window->mScrollBarBg = {Vec2(0.0f, 0.0f), 1.0f, 0.0f, 1.0f};
        window->mScrollBarBody = {Vec2(0.0f, 0.0f), 1.0f, 0.0f, 1.0f};
        mHud->mPresets.push_back(std::move(window));
        auto select = std::make_unique<Vx::cHudPresetSelect>();
        select->mTextureId = mTextures[1]->id();
        mHud->mPresets.push_back(std::move(select));
    }
    void TearDown() override {
        mPad.reset();
        mTasks.reset();
        HudGpuScreenFixture::TearDown();
    }
    static void frame(tHudBase& w) {
        w.updateA();
        w.updateC();
    }
    // One frame of the menu and its children under a repeat mask, drawn: the window, the
    // highlight, the rows placed in slots, the scroll bar.
    void step(tHudMenu& menu, uint32_t repeat) {
        mPad->getMerged().mRepeat = repeat;
        frame(menu);
        std::vector<tHudBase*> drawn{&menu};
        if (menu.getSelect()) drawn.push_back(menu.getSelect()->getWidget());
        for (const auto& slot : menu.getSlots()) {
            if (!slot.mpRow) continue;
            for (const auto& column : slot.mpRow->mColumns) drawn.push_back(column->getHud());
        }
        if (menu.getScrollBar()) drawn.push_back(menu.getScrollBar());
        clear();
        for (tHudBase* w : drawn) {
            if (w != &menu) {
                if (!(w->mState & tHudBase::STATE_STARTED)) w->start();
                frame(*w);
            }
            tHudBase::drawEntry(w);
        }
    }

    std::unique_ptr<Vx::sPad> mPad = std::make_unique<Vx::sPad>();
};

TEST_F(HudMenuGpu, TenRowsInFourSlotsMoveTheHighlightAndScroll) {
    auto* menu =
        dynamic_cast<tHudMenu*>(Vx::cHudCreatorGroup(Vx::hashString("Menu"), mHud->findGroup(0), 7).create());
    ASSERT_NE(menu, nullptr);
    menu->setup();
    menu->mPos[0].setValue(640.0f);
    menu->mPos[1].setValue(360.0f);
    menu->mWidth = 1000.0f;
    // A pitch of 100 units: one slot every ten pixels.
    menu->mCR = 72.0f;
    menu->getSelect()->mSizeOffset = Vec2(0.0f, 50.0f);
    auto picture = [](Vx::cHudMenuRowData& row, uint32_t id) {
        row.addColumn<Vx::cHudMenuColumnTexture>()->mImages.push_back({100.0f, 40.0f, id, 0, 0, 1, 1});
    };
    picture(*menu->createTitleRow(), mTextures[4]->id());
    for (int i = 0; i < 10; ++i) picture(*menu->addRow(), mTextures[i == 3 ? 3 : 2]->id());
    menu->start();
    menu->buildSelectList(4);
    // 4 x 28 + 3 x 72 + 2 x 20 units high, its top at 360 - 184.
    EXPECT_FLOAT_EQ(menu->mHeight, 368.0f);

    step(*menu, 0);
    ASSERT_NE(menu->getScrollBar(), nullptr);
    // Title row centred on pixel row 21 (176 + 20 + 13 units), rows on 31, 41, 51.
    EXPECT_TRUE(near(at(64, 21), kWhite)) << at(64, 21);
    EXPECT_TRUE(near(at(64, 31), kGreen)) << at(64, 31);
    EXPECT_TRUE(near(at(64, 51), kGreen)) << at(64, 51);
    // The highlight (80 units from 2 above the slot) over the first row, outside the cells.
    EXPECT_TRUE(near(at(30, 33), kRed)) << at(30, 33);
    EXPECT_TRUE(near(at(30, 43), kBlue)) << at(30, 43);
    // The scroll bar's track runs down the right edge (1140 - 50 units), below the title slot.
    EXPECT_TRUE(near(at(109, 40), kWhite)) << at(109, 40);

    step(*menu, tHudMenu::kDown);
    EXPECT_TRUE(near(at(30, 43), kRed)) << at(30, 43);
    EXPECT_TRUE(near(at(30, 33), kBlue)) << at(30, 33);

    // Past the last slot the window scrolls: the yellow fourth row comes into the last slot.
    step(*menu, tHudMenu::kDown);
    step(*menu, tHudMenu::kDown);
    EXPECT_EQ(menu->mCursor, 2);
    EXPECT_EQ(menu->mTopRow, 1);
    EXPECT_TRUE(near(at(64, 51), kYellow)) << at(64, 51);
    EXPECT_TRUE(near(at(30, 53), kRed)) << at(30, 53);
    EXPECT_TRUE(near(at(64, 21), kWhite)) << at(64, 21);
    menu->kill();
}

}  // namespace
