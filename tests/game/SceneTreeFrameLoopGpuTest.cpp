// The renderer's scene tree over the running game loop on the offscreen device: opened
// through the debug-menu manager, driven by pad words fed through the keyboard pad and the
// Insert key, it changes the drawn picture and fills the clipboard.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppFixture.h"
#include "debug/cBloomDm.h"
#include "debug/cDebugMenu.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/cSceneDm.h"
#include "debug/cToneMapDm.h"
#include "debug/sDebugMenu.h"
#include "device/Window.h"
#include "file/sFile.h"
#include "flow/sRootProcess.h"
#include "framework/graphics/RendererGpuFixture.h"
#include "graphics/cToneMap.h"
#include "graphics/sRenderer.h"
#include "input/cPadButton.h"
#include "input/iPadObject.h"
#include "input/sKeyboard.h"
#include "input/sPad.h"
#include "system/APP_SETUP_T.h"
#include "system/sConfig.h"
#include "system/sProcess.h"

namespace {

using yoha::test::AppFixture;
using yoha::test::CountingProcess;

constexpr uint32_t kUp = Vx::cDebugMenu::kPadUp;
constexpr uint32_t kDown = Vx::cDebugMenu::kPadDown;
constexpr uint32_t kLeft = Vx::cDebugMenu::kPadLeft;
constexpr uint32_t kOk = Vx::cPadButton::kOk;
constexpr uint32_t kCancel = Vx::cPadButton::kCancel;

class SceneTreeGpu : public AppFixture {
protected:
    void SetUp() override {
        // A development run: start-up makes the renderer's scene tree.
        ASSERT_TRUE(start(true, kSmallConfig, true));
        ASSERT_TRUE(Vx::gAppSetup.mbDevelop);
        ASSERT_NE(Vx::sRenderer::get()->getDebugMenu(), nullptr);
        sRootProcess::get()->finish();
        mProcess = new CountingProcess();
        mProcess->mpClock = &mClock;
        Vx::sProcess::get()->push(mProcess);
        for (int i = 0; i < 50 && mProcess->getState() != Vx::iProcess::STATE_RUNNING; ++i) {
            Vx::sFile::get()->waitIdle();
            mApp->frame();
        }
        ASSERT_EQ(mProcess->getState(), Vx::iProcess::STATE_RUNNING);
        // The pad words of the test reach the game as the keyboard pad's.
        Vx::sPad::get()->setKeyboardHook([this](Vx::iPadObject& pad) {
            pad.mButtons.mData |= mHeld;
            return true;
        });
    }
    void TearDown() override {
        if (Vx::sPad* pads = Vx::sPad::get()) pads->setKeyboardHook(nullptr);
        mTone.reset();
        AppFixture::TearDown();
        Vx::gAppSetup.mbDevelop = false;
    }
    // Frames with the words held, then one frame with nothing held.
    void press(uint32_t words, int times = 1) {
        for (int i = 0; i < times; ++i) {
            mHeld = words;
            mApp->frame();
            mHeld = 0;
            mApp->frame();
        }
    }
    Vx::cDebugMenu* top() const { return Vx::sRenderer::get()->getDebugMenu()->getTopPage(); }
    // A pixel of the scene target away from the panel.
    yoha::test::Rgba pixel() const {
        const auto& target = *Vx::sRenderer::get()->getSceneTarget();
        const auto& data = *target.getData();
        return yoha::test::readThrough(target, data.getWidth(), data.getHeight(), data.getWidth() - 8,
                                       data.getHeight() - 8);
    }

    CountingProcess* mProcess = nullptr;
    uint32_t mHeld = 0;
    std::unique_ptr<Vx::cToneMap> mTone;
};

TEST_F(SceneTreeGpu, BloomStepsChangeThePictureAndInsertCopiesTheToneMapLine) {
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    Vx::cDebugMenuRoot* tree = renderer->getDebugMenu();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->getPages().size(), 1u);
    EXPECT_EQ(tree->getTopPage()->getTypeId(), Vx::cSceneDm::typeId());
    EXPECT_FALSE(tree->isActive());

    renderer->mClearColor = 0xFF808080u;
    Vx::sConfig::get()->mBloom = 1;
    mTone = std::make_unique<Vx::cToneMap>();
    mTone->getBloom().setResolution(1);
    mTone->getBloom().mExposure = 0.0f;
    mTone->mExposure = 0.25f;
    mTone->regist();

    // Opened through the manager (the key that opens it belongs to the system pages).
    tree->setActive(true);
    press(0);
    EXPECT_EQ(Vx::sDebugMenu::get()->getCurrentTree(), tree);
    // "Filter ..." is the last line of the top page: up wraps onto it.
    press(kUp);
    press(kOk);
    ASSERT_EQ(tree->getPages().size(), 2u);
    EXPECT_EQ(top()->mTitle, "Filter");
    size_t line = 0;
    while (line < top()->getItemCount() && top()->getItem(line)->getParam(0) != mTone->getId()) ++line;
    ASSERT_LT(line, top()->getItemCount());
    press(kDown, static_cast<int>(line));
    press(kOk);
    ASSERT_EQ(tree->getPages().size(), 3u);
    EXPECT_EQ(top()->mTitle, "Filter - ToneMap");
    // The bloom line is the tone-map page's last: up wraps onto it, decide opens the bloom.
    press(kUp);
    press(kOk);
    ASSERT_EQ(tree->getPages().size(), 4u);
    ASSERT_NE(dynamic_cast<Vx::cBloomDm*>(top()), nullptr);
    EXPECT_EQ(static_cast<Vx::cBloomDm*>(top())->findTarget(), &mTone->getBloom());

    // Holding left on the exposure line lowers the bloom's exposure, and the picture darkens.
    const yoha::test::Rgba before = pixel();
    mHeld = kLeft;
    for (int i = 0; i < 120; ++i) mApp->frame();
    mHeld = 0;
    mApp->frame();
    mApp->frame();
    const float exposure = mTone->getBloom().mExposure;
    EXPECT_LT(exposure, -0.3f);
    const yoha::test::Rgba after = pixel();
    EXPECT_LT(after[0] + 2, before[0]) << before << " then " << after << " at bloom exposure " << exposure;

    // Back to the tone-map page; Insert puts its line on the system clipboard.
    press(kCancel);
    ASSERT_EQ(tree->getPages().size(), 3u);
    ASSERT_NE(dynamic_cast<Vx::cToneMapDm*>(top()), nullptr);
    SDL_SetClipboardText("untouched");
    Vx::sKeyboard::get()->handleMessage(Zarnik::WINDOW_MESSAGE_KEYDOWN, 45, 0);
    mApp->frame();
    mApp->frame();
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "eftToneMap_setting( 0.250, 0.250, 0.500, 0.100, 0.200, 0.020, 0.300, 1.500 );");
    SDL_free(text);
}

}  // namespace
