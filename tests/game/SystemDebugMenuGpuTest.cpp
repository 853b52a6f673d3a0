// The system tree in the running program: the developer keys through the frame loop, the
// pages driven from the keyboard, and what scripts see while a tree holds the input.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "AppFixture.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/cSystemDmAudio.h"
#include "debug/cSystemDmRender.h"
#include "debug/cSystemDmSystem.h"
#include "debug/cSystemDmTop.h"
#include "debug/sDebugMenu.h"
#include "device/Window.h"
#include "file/sFile.h"
#include "framework/input/InputTestSupport.h"
#include "framework/script/ScriptTestSupport.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "input/sKeyboard.h"
#include "script/tScriptCmd.h"
#include "sound/sAudio.h"
#include "system/APP_SETUP_T.h"
#include "system/sConfig.h"
#include "system/sTimer.h"

namespace {

using yoha::test::AppFixture;

constexpr uint32_t kVkEnter = 13;
constexpr uint32_t kVkEscape = 27;
constexpr uint32_t kVkRight = 39;
constexpr uint32_t kVkDown = 40;
constexpr uint32_t kVkF2 = 113;
constexpr uint32_t kVkF3 = 114;
constexpr uint32_t kVkShift = 16;

class SystemDebugMenuGpu : public AppFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(start(true, kSmallConfig, true));
        mApp->setActive(true);
    }
    void TearDown() override {
        Vx::gAppSetup.mbDevelop = false;
        AppFixture::TearDown();
    }

    // One frame with these keys held on the keyboard (virtual key codes); a named key that
    // goes down this frame also reaches the window's key messages.
    void frame(std::set<uint32_t> held = {}, std::set<uint32_t> messages = {}) {
        mKeys.mVirtualKeys = std::move(held);
        Vx::sKeyboard* keyboard = Vx::sKeyboard::get();
        for (uint32_t vk : messages) keyboard->handleMessage(Zarnik::WINDOW_MESSAGE_KEYDOWN, vk, 0);
        mApp->frame();
        mKeys.mVirtualKeys.clear();
    }
    // A key pressed for one frame and let go in the next.
    void tap(uint32_t vk) {
        frame({vk});
        frame();
    }
    // Command 18.25 as a script reads it.
    uint64_t inputTakenByDebugMenus() {
        tScriptCmd script(yoha::test::assembleScript(".script 1 4 16\n 18.25\n 4.1 r10, r3\n 0.0\n"),
                          "dm.vxs", nullptr);
        script.updateA();
        return script.getRecord(1)[10];
    }

    yoha::test::input::FedKeys mKeys;
};

TEST_F(SystemDebugMenuGpu, DeveloperKeysOpenTreesWhoseLinesChangeTheRunningGame) {
    Vx::sConfig* config = Vx::sConfig::get();
    Vx::sTimer* timer = Vx::sTimer::get();
    frame();
    Vx::cDebugMenuRoot* tree = config->getDebugMenu();
    ASSERT_NE(tree, nullptr) << "made by the first frame with the switch on";
    EXPECT_FALSE(tree->isActive());
    EXPECT_EQ(inputTakenByDebugMenus(), 0u);

    frame({}, {kVkF2});
    EXPECT_TRUE(tree->isActive());
    EXPECT_EQ(Vx::sDebugMenu::get()->getCurrentTree(), tree);
    EXPECT_EQ(inputTakenByDebugMenus(), 1u) << "a tree holds the input";

    // Enter on the first line opens the system page; down three times to "WaitMode".
    tap(kVkEnter);
    ASSERT_NE(dynamic_cast<Vx::cSystemDmSystem*>(tree->getTopPage()), nullptr);
    for (int i = 0; i < 3; ++i) tap(kVkDown);
    EXPECT_EQ(tree->getTopPage()->getCursorItem()->mKind, Vx::cSystemDmSystem::LINE_WAIT_MODE);

    // The paced frames sleep; right on "WaitMode" makes it NoLimit and the pacing stops.
    ASSERT_EQ(timer->mWaitMode, 1);
    mClock.sleeps.clear();
    frame();
    EXPECT_FALSE(mClock.sleeps.empty());
    tap(kVkRight);
    EXPECT_EQ(timer->mWaitMode, 2);
    mClock.sleeps.clear();
    frame();
    frame();
    EXPECT_TRUE(mClock.sleeps.empty()) << "no pacing wait in wait mode 2";
    // Without pacing the pads are read only once a whole base frame has passed, which these
    // fast frames seldom do: back to the measured mode for the keys that follow.
    timer->mWaitMode = 1;

    // Escape goes back; the render page's "Shadow" line resizes the shadow maps.
    tap(kVkEscape);
    ASSERT_NE(dynamic_cast<Vx::cSystemDmTop*>(tree->getTopPage()), nullptr);
    tap(kVkDown);
    tap(kVkEnter);
    ASSERT_NE(dynamic_cast<Vx::cSystemDmRender*>(tree->getTopPage()), nullptr);
    for (int i = 0; i < 4; ++i) tap(kVkDown);
    EXPECT_EQ(tree->getTopPage()->getCursorItem()->mKind, Vx::cSystemDmRender::LINE_SHADOW);
    const uint8_t level = config->mShadow;
    const uint32_t size = Vx::sShadow::get()->getWidth();
    EXPECT_EQ(size, Vx::sConfig::getShadowMapSize(level));
    tap(kVkRight);
    EXPECT_EQ(config->mShadow, level + 1);
    EXPECT_EQ(Vx::sShadow::get()->getWidth(), Vx::sConfig::getShadowMapSize(level + 1));
    EXPECT_EQ(Vx::sShadow::get()->getHeight(), Vx::sConfig::getShadowMapSize(level + 1));
    frame();  // the game renders on with the new maps

    // The sound page's "DebugInfo" line switches the game audio's overlay.
    tap(kVkEscape);
    tap(kVkDown);
    tap(kVkEnter);
    ASSERT_NE(dynamic_cast<Vx::cSystemDmAudio*>(tree->getTopPage()), nullptr);
    tap(kVkDown);
    ASSERT_EQ(::sAudio::get()->mbDebugInfo, 0);
    tap(kVkRight);
    EXPECT_EQ(::sAudio::get()->mbDebugInfo, 1);
    frame();  // the root process draws the overlay

    // Escape on the top page leaves the tree open; F2 closes it and scripts get the pad back.
    tap(kVkEscape);
    tap(kVkEscape);
    EXPECT_TRUE(tree->isActive());
    frame({}, {kVkF2});
    EXPECT_FALSE(tree->isActive());
    EXPECT_EQ(inputTakenByDebugMenus(), 0u);

    // Shift+F3 opens the renderer's scene tree, which scripts see the same way.
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer->getDebugMenu()) renderer->setDebugMenu(std::make_unique<Vx::cDebugMenuRoot>());
    Vx::cDebugMenuRoot* scene = renderer->getDebugMenu();
    if (!scene->hasPage()) scene->addPage(std::make_unique<Vx::cDebugMenu>()).addItem(0);
    scene->setActive(false);
    frame({kVkShift}, {kVkShift, kVkF3});
    EXPECT_TRUE(scene->isActive());
    EXPECT_EQ(inputTakenByDebugMenus(), 1u);
    frame({kVkShift});
    frame({kVkShift}, {kVkF3});
    EXPECT_FALSE(scene->isActive());
    EXPECT_EQ(inputTakenByDebugMenus(), 0u);
}

}  // namespace
