// The HUD editor in the running program: the developer opens the HUD tree from the system tree,
// picks a widget with Ctrl and a click, moves it with a Shift drag and the pad, recolours it,
// saves its group from the editor, and the saved layout loads back with the change.
#include <gtest/gtest.h>
#include <picojson.h>

#include <filesystem>
#include <set>
#include <string>

#include "AppFixture.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/cSystemDmSystem.h"
#include "debug/sDebugMenu.h"
#include "device/Device.h"
#include "device/Window.h"
#include "file/sFile.h"
#include "framework/input/InputTestSupport.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "system/APP_SETUP_T.h"
#include "system/sTimer.h"
#include "widget/cHudDmParam.h"
#include "widget/cHudDmTop.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

using Vx::tHudBase;
using yoha::test::AppFixture;

constexpr uint32_t kVkEnter = 13;
constexpr uint32_t kVkShift = 16;
constexpr uint32_t kVkCtrl = 17;
constexpr uint32_t kVkRight = 39;
constexpr uint32_t kVkDown = 40;
constexpr uint32_t kVkF2 = 113;

// Two widgets well apart on the 1280 x 720 layout; "panel" covers the screen's centre.
constexpr const char* kLayout = R"({"Huds": [
    {"Class": "Base", "mName": "corner", "mHash": "0x200", "WH": "100,100", "Position": "150,150,0"},
    {"Class": "Base", "mName": "panel", "mHash": "0x201", "WH": "400,200", "Position": "640,360,0",
     "color[0]": "0xff102030"}
], "_e": 0})";

class HudEditorFrameLoopGpu : public AppFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(start(true, kSmallConfig, true));
        mApp->setActive(true);
        std::filesystem::create_directories(mDir.path() / "dataWin/Hud");
    }
    void TearDown() override {
        Vx::gAppSetup.mbDevelop = false;
        AppFixture::TearDown();
    }

    // One frame with these virtual keys held; the ones in `messages` also go down as window
    // messages this frame (the keyboard manager keeps named keys only once told of them).
    void frame(std::set<uint32_t> held = {}, std::set<uint32_t> messages = {}) {
        mKeys.mVirtualKeys = held;
        Vx::sKeyboard* keyboard = Vx::sKeyboard::get();
        for (uint32_t vk : messages) keyboard->handleMessage(Zarnik::WINDOW_MESSAGE_KEYDOWN, vk, 0);
        mApp->frame();
        mKeys.mVirtualKeys.clear();
    }
    void tap(uint32_t vk) {
        frame({vk}, {vk});
        frame();
    }
    static void mouse(uint32_t message, int32_t x, int32_t y) {
        const int64_t position =
            (static_cast<int64_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
        Vx::sMouseWindows::get()->handleMessage(nullptr, message, 0, position);
    }

    yoha::test::input::FedKeys mKeys;
};

TEST_F(HudEditorFrameLoopGpu, ACtrlClickedWidgetIsMovedRecolouredSavedAndLoadsBackChanged) {
    Vx::sHud* hud = Vx::sHud::get();
    ASSERT_NE(hud, nullptr);
    Vx::cDebugMenuRoot* hudTree = hud->getDebugRoot();
    ASSERT_NE(hudTree, nullptr) << "the develop switch makes the HUD tree";

    Vx::cHudGroup* group = hud->createGroup(1).get();
    ASSERT_NE(group, nullptr);
    picojson::value root;
    ASSERT_TRUE(picojson::parse(root, kLayout).empty());
    ASSERT_TRUE(group->loadJsonRoot(root, "Hud/Edited.json"));
    group->mLayoutPath = "Hud/Edited.json";
    tHudBase* panel = group->findHudByName("panel");
    ASSERT_NE(panel, nullptr);
    frame();  // the widgets take their matrices

    // F2 opens the system tree; its system page's "HudMenu" line opens the HUD tree, whose
    // top page's first line opens the editor.
    frame({}, {kVkF2});
    Vx::cDebugMenuRoot* systemTree = Vx::sDebugMenu::get()->getCurrentTree();
    ASSERT_NE(systemTree, nullptr);
    tap(kVkEnter);
    ASSERT_NE(dynamic_cast<Vx::cSystemDmSystem*>(systemTree->getTopPage()), nullptr);
    for (int i = 0; i < Vx::cSystemDmSystem::LINE_HUD_MENU; ++i) tap(kVkDown);
    ASSERT_EQ(systemTree->getTopPage()->getCursorItem()->mKind, Vx::cSystemDmSystem::LINE_HUD_MENU);
    tap(kVkRight);
    ASSERT_TRUE(hudTree->isActive());
    ASSERT_EQ(Vx::sDebugMenu::get()->getCurrentTree(), hudTree);
    // F2 again puts the system tree away, so that its centred panel takes no click.
    frame({}, {kVkF2});
    ASSERT_FALSE(systemTree->isActive());
    ASSERT_EQ(Vx::sDebugMenu::get()->getCurrentTree(), hudTree);
    ASSERT_NE(dynamic_cast<Vx::cHudDmTop*>(hudTree->getTopPage()), nullptr);
    tap(kVkEnter);
    auto* editor = dynamic_cast<Vx::cHudDmParam*>(hudTree->getTopPage());
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor->getSelected(), panel);

    // A click without Ctrl picks nothing; with Ctrl held the widget under the cursor, in the
    // middle of the window, is picked.
    const int32_t cx = Zarnik::getClientWidth() / 2;
    const int32_t cy = Zarnik::getClientHeight() / 2;
    mouse(Zarnik::WINDOW_MESSAGE_LBUTTONDOWN, cx, cy);
    frame();
    mouse(Zarnik::WINDOW_MESSAGE_LBUTTONUP, cx, cy);
    frame();
    EXPECT_NE(editor->getSelected(), panel);
    frame({kVkCtrl}, {kVkCtrl});
    mouse(Zarnik::WINDOW_MESSAGE_LBUTTONDOWN, cx, cy);
    frame({kVkCtrl});
    mouse(Zarnik::WINDOW_MESSAGE_LBUTTONUP, cx, cy);
    frame();
    ASSERT_EQ(editor->getSelected(), panel);

    // Shift and a left drag move it by 0.3 of the drag; the pad steps its position row on.
    const float x0 = panel->mPos[0].mCurrent;
    const float y0 = panel->mPos[1].mCurrent;
    ASSERT_TRUE(editor->moveCursorTo(tHudBase::kDebugBaseId + tHudBase::DBG_POS));
    mouse(Zarnik::WINDOW_MESSAGE_MOUSEMOVE, cx, cy);  // where the drag measures from
    frame();
    frame({kVkShift}, {kVkShift});
    mouse(Zarnik::WINDOW_MESSAGE_LBUTTONDOWN, cx, cy);
    frame({kVkShift});
    mouse(Zarnik::WINDOW_MESSAGE_MOUSEMOVE, cx + 40, cy + 20);
    frame({kVkShift});
    mouse(Zarnik::WINDOW_MESSAGE_LBUTTONUP, cx + 40, cy + 20);
    frame();
    const float dragX = panel->mPos[0].mCurrent - x0;
    const float dragY = panel->mPos[1].mCurrent - y0;
    EXPECT_GT(dragX, 0.0f) << "dragged right";
    EXPECT_NE(dragY, 0.0f);
    EXPECT_FLOAT_EQ(dragX, 2.0f * dragY) << "along the drag's direction";
    const auto sumPos = [panel] {
        return panel->mPos[0].mCurrent + panel->mPos[1].mCurrent + panel->mPos[2].mCurrent;
    };
    const float dragged = sumPos();
    tap(kVkRight);
    EXPECT_FLOAT_EQ(sumPos(), dragged + 1.0f) << "the pad steps one component on";

    // The colour row of corner 0 steps its red byte.
    const Vx::Color before = panel->mColor[0].mCurrent;
    ASSERT_TRUE(editor->moveCursorTo(tHudBase::kDebugBaseId + tHudBase::DBG_COLOR, 0));
    tap(kVkRight);
    const Vx::Color after = panel->mColor[0].mCurrent;
    EXPECT_EQ(after.r(), static_cast<uint8_t>(before.r() + 1)) << "recoloured";
    EXPECT_EQ(after.g(), before.g());
    EXPECT_EQ(after.b(), before.b());

    // Enter on the save line writes the group's layout.
    editor->setCursor(Vx::cHudDmParam::LINE_SAVE);
    frame();
    frame({kVkEnter}, {kVkEnter});
    frame();
    ASSERT_TRUE(std::filesystem::exists(mDir.path() / "dataWin/Hud/Edited.json"));

    const Vx::cHudGroupRef loadedRef = hud->createGroup(3, "Hud/Edited.json");
    const Vx::cHudGroup* loaded = loadedRef.get();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getWidgetCount(), 2u);
    const tHudBase* back = loaded->findHudByName("panel");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mPos[0].mCurrent, panel->mPos[0].mCurrent);
    EXPECT_EQ(back->mPos[1].mCurrent, panel->mPos[1].mCurrent);
    EXPECT_EQ(back->mPos[2].mCurrent, panel->mPos[2].mCurrent);
    EXPECT_NE(back->mPos[0].mCurrent, x0);
    EXPECT_EQ(back->mColor[0].mCurrent.value, after.value);
    const tHudBase* corner = loaded->findHudByName("corner");
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->mPos[0].mCurrent, 150.0f) << "the other widget as it was";
}

}  // namespace
