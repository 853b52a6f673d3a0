#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FontTestSupport.h"
#include "HudGpuFixture.h"
#include "HudTextureSupport.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "system/Hash.h"
#include "system/sConfig.h"
#include "system/sTask.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudChoice.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"

namespace {

using Vx::tHudBase;
using Vx::tHudChoice;
using Vx::tHudVScroll;
using Vx::Vec2;
using yoha::test::HudTexture;
using yoha::test::near;
using yoha::test::Rgba;

using namespace yoha::test::hud_colors;

class KeyboardPad : public Vx::iPadObject {
public:
    uint8_t getType() override { return 0; }
};

// A 128 x 72 render of the 1280 x 720 layout (ten layout units a pixel), the task system
// running the widgets frame by frame, and the draws of the widgets that would register.
class HudChoiceGpu : public yoha::test::HudGpuScreenFixture {
protected:
    void SetUp() override {
        HudGpuScreenFixture::SetUp();
        mConfig = std::make_unique<Vx::sConfig>();
        mConfig->mLanguage = 1;
        mFonts = std::make_unique<Vx::sFont>();
        mSample = std::make_unique<yoha::test::SampleFont>(*mFonts);
        addSolids({
            {"Hud/Icon/Bg.zktex", 0x0000FFFFu},
            {"Hud/Icon/Select.zktex", 0xFF0000FFu},
            {"Hud/Icon/Green.zktex", 0x00FF00FFu},
            {"Hud/Icon/Yellow.zktex", 0xFFFF00FFu},
        });
        auto window = std::make_unique<Vx::cHudPresetWindow>();
        window->mBgTexture = mTextures[0]->id();
        window->mFrameCornerSize = 0.0f;
        window->mFrameOutSize = 0.0f;
        window->mFrameMargin = Vec2(20.0f, 20.0f);
        mHud->mPresets.push_back(std::move(window));
        auto select = std::make_unique<Vx::cHudPresetSelect>();
        select->mTextureId = mTextures[1]->id();
        mHud->mPresets.push_back(std::move(select));
    }
    void TearDown() override {
        mHud->findGroup(0)->killAll();
        mTasks.reset();
        mPad.reset();
        mSample.reset();
        mFonts.reset();
        mConfig.reset();
        HudGpuScreenFixture::TearDown();
    }

    // One frame of the task system under these masks, then the draws of the listed widgets
    // that are drawable.
    void step(const std::vector<tHudBase*>& drawn, uint32_t repeat = 0, uint32_t pressed = 0) {
        Vx::cPadButton& merged = mPad->getMerged();
        merged.mRepeat = repeat;
        merged.mTrigger = pressed;
        mTasks->updateFrame();
        merged.mRepeat = 0;
        merged.mTrigger = 0;
        clear();
        for (tHudBase* w : drawn) {
            if (w && w->isDrawable()) tHudBase::drawEntry(w);
        }
    }

    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sFont> mFonts;
    std::unique_ptr<yoha::test::SampleFont> mSample;
    std::unique_ptr<Vx::sPad> mPad = std::make_unique<Vx::sPad>();
};

TEST_F(HudChoiceGpu, AChoiceOpensTakesADecideAndShrinksAway) {
    auto* choice = dynamic_cast<tHudChoice*>(
        Vx::cHudCreatorGroup(Vx::hashString("Choice"), mHud->findGroup(0), 7).create());
    ASSERT_NE(choice, nullptr);
    choice->setText("A");
    choice->addAnswer()->setText("A0");
    choice->addAnswer()->setText("A1");
    Vx::tHudTexture* highlight = choice->getHighlight();
    ASSERT_NE(highlight, nullptr);
    const std::vector<tHudBase*> drawn{choice, highlight};

    // Made scaled 0: nothing shows.
    step(drawn);
    EXPECT_TRUE(near(at(64, 36), kBlack)) << at(64, 36);
    // Popped in: a blue box 296 x 156 around the centre (highlight width plus margins; the
    // question, a gap and two answers 16 apart), the red highlight over the first answer,
    // whose middle is the screen's (282 + 20 + 28 + 16 + 14 = 360).
    for (int i = 0; i < 41; ++i) step(drawn);
    EXPECT_FLOAT_EQ(choice->mWidth, 296.0f);
    EXPECT_FLOAT_EQ(choice->mHeight, 156.0f);
    EXPECT_TRUE(near(at(64, 36), kRed)) << at(64, 36);
    EXPECT_TRUE(near(at(64, 40), kBlue)) << at(64, 40);
    EXPECT_TRUE(near(at(50, 30), kBlue)) << at(50, 30);
    EXPECT_TRUE(near(at(46, 36), kBlack)) << at(46, 36);

    // Down moves the highlight onto the second answer (its middle 44 units lower).
    step(drawn, tHudChoice::kDown);
    step(drawn);
    EXPECT_EQ(choice->mCursor, 1);
    EXPECT_TRUE(near(at(64, 40), kRed)) << at(64, 40);
    EXPECT_TRUE(near(at(64, 36), kBlue)) << at(64, 36);

    // Decide: the result holds, the input is let go and the box shrinks until it is gone.
    step(drawn, 0, tHudChoice::kDecide);
    EXPECT_EQ(choice->getResult(), tHudChoice::RESULT_DECIDED);
    mHud->mLockRequest = 0;
    for (int i = 0; i < 23; ++i) step(drawn, tHudChoice::kUp);
    EXPECT_LT(choice->mScale[0].mCurrent, 0.5f);
    step(drawn);
    ASSERT_EQ(choice->getState(), Vx::Task::STATE_LIVE);
    step(drawn);
    EXPECT_GE(choice->getState(), Vx::Task::STATE_DYING);
    EXPECT_TRUE(near(at(64, 36), kBlack)) << at(64, 36);
    EXPECT_EQ(choice->mCursor, 1);
    EXPECT_EQ(mHud->mLockRequest, 0);
}

TEST_F(HudChoiceGpu, AScrollTextScrollsItsRowsUnderTheKeyboard) {
    auto* scroll = dynamic_cast<tHudVScroll*>(
        Vx::cHudCreatorGroup(Vx::hashString("VScroll"), mHud->findGroup(0), 7).create());
    ASSERT_NE(scroll, nullptr);
    scroll->mAlign = tHudBase::LT;
    scroll->mPos[0].setValue(400.0f);
    scroll->mPos[1].setValue(100.0f);
    scroll->mWidth = 480.0f;
    scroll->mHeight = 300.0f;
    scroll->mFlags = tHudVScroll::FLAG_INPUT_ENABLE;
    // Picture rows at five times the scale: 140 units (14 pixels) each, a picture 20 pixels
    // wide filling the row; red, green, blue, yellow, red, green.
    const uint32_t colours[] = {1, 2, 0, 3, 1, 2};
    for (uint32_t c : colours) {
        auto row = std::make_unique<tHudVScroll::cRow>(5.0f, 0.0f, 0.0f, "");
        row->mpIcon = std::make_unique<tHudVScroll::cIcon>(mTextures[c]->id(), 40.0f, 28.0f);
        scroll->addRow(std::move(row));
    }
    auto drawn = [&] {
        std::vector<tHudBase*> list;
        scroll->collectChildren(list);
        return list;
    };
    step(drawn());
    step(drawn());
    // Rows start 7 units below the top (100) and 140 apart; a picture without text centres
    // on an empty line, so it rises half its height (70) above its row. The first two rows
    // show, the third fades out entirely in the bottom margin.
    EXPECT_TRUE(near(at(50, 10), kRed)) << at(50, 10);
    EXPECT_TRUE(near(at(50, 24), kGreen)) << at(50, 24);
    EXPECT_TRUE(near(at(50, 36), kBlack)) << at(50, 36);
    EXPECT_EQ(drawn().size(), 2u);

    // The keyboard held down scrolls 4 x 3 units a frame: 144 units in 12 frames.
    auto pad = std::make_unique<KeyboardPad>();
    pad->mMain = Vec2(0.0f, 1.0f);
    mPad->getPads().push_back(std::move(pad));
    mPad->setActiveIndex(static_cast<int32_t>(mPad->getPads().size()) - 1);
    for (int i = 0; i < 12; ++i) step(drawn());
    mPad->getPads().back()->mMain = Vec2(0.0f, 0.0f);
    step(drawn());
    step(drawn());
    EXPECT_FLOAT_EQ(scroll->mScrollOffset, -144.0f);
    // The first row has left (its widget killed), the second fades in the top margin and the
    // third has come in where the second was.
    EXPECT_EQ(scroll->getRows()[0]->mpIcon->mpWidget, nullptr);
    EXPECT_TRUE(near(at(50, 24), kBlue)) << at(50, 24);
    const Rgba faded = at(50, 10);
    EXPECT_EQ(faded[0], 0) << faded;
    EXPECT_GT(faded[1], 60) << faded;
    EXPECT_LT(faded[1], 160) << faded;
    EXPECT_TRUE(near(at(50, 36), kBlack)) << at(50, 36);
    EXPECT_TRUE(near(at(30, 24), kBlack)) << at(30, 24);
}

}  // namespace
