// The system tree: the configuration's developer keys, the "Debug Menu" page and the system,
// render and sound pages, driven by synthetic pad and keyboard words with the page text
// recorded.
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioVolume.h"
#include "audio/sAudio.h"
#include "collision/sPhysics.h"
#include "debug/cDebugMenu.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/cSystemDmAudio.h"
#include "debug/cSystemDmRender.h"
#include "debug/cSystemDmSystem.h"
#include "debug/cSystemDmTop.h"
#include "debug/sDebugMenu.h"
#include "file/sFile.h"
#include "framework/input/InputTestSupport.h"
#include "graphics/cBtDebugDraw.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "input/cPadButton.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "model/cModel.h"
#include "system/APP_SETUP_T.h"
#include "system/cInitializerWindows.h"
#include "system/sConfig.h"
#include "system/sMainWindows.h"
#include "system/sPause.h"
#include "system/sTask.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

using Vx::cDebugMenu;
using Vx::cDebugMenuRoot;
using Vx::cSystemDmSystem;

// These are pad bit words. Whether a page sees a held button, a fresh press or a repeat pulse
// depends only on which argument of input(), step() or apply() carries the constant.
constexpr uint32_t kLeft = Vx::cDebugMenu::kPadLeft;
constexpr uint32_t kRight = Vx::cDebugMenu::kPadRight;
constexpr uint32_t kDecide = Vx::cPadButton::kOk;
constexpr uint32_t kCancel = Vx::cPadButton::kCancel;

// An application whose window is never re-applied for real.
class QuietApp : public Vx::sMainWindows {
public:
    void run() override {}
    // Counts the requests to re-apply the window, so a test can tell a line that asks for it from
    // one that only changes the configuration.
    void applyWindowMode() override { ++mApplied; }
    int mApplied = 0;
};

// The fixture owns the managers the pages act on and drives them in two ways. step() goes through
// the menu manager, so input reaches whichever tree holds it. apply() runs one page directly with
// a chosen step, which makes the result independent of repeat timing and acceleration. Tests
// needing a renderer, audio, physics or HUD manager create it locally.
class SystemDmTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The developer switch is global, so its old value is kept for TearDown. It has to be on
        // before any updateDebugKeys call, because with it off no system tree is made.
        mDevelop = Vx::gAppSetup.mbDevelop;
        Vx::gAppSetup.mbDevelop = true;
        auto* facts = new Vx::iInitializer();
        facts->mDesktopWidth = 1920;
        facts->mDesktopHeight = 1080;
        mConfig = std::make_unique<Vx::sConfig>();
        mConfig->mResolutionW = 1280;
        mConfig->mResolutionH = 720;
        // Pieces are appended, so a line printed in several parts still comes out as one string.
        // The callback holds this fixture's address and must be removed before the fixture goes.
        Vx::debug_print::setCapture([this](uint32_t, const char* text) { mPrinted += text; });
    }
    void TearDown() override {
        // The capture goes first, so nothing printed during the rest of the teardown reaches
        // mPrinted. The two model globals are zeroed because the render page changes them and they
        // would carry over into the next test.
        Vx::debug_print::setCapture({});
        mConfig.reset();
        Vx::gAppSetup.mbDevelop = mDevelop;
        Vx::modelDebugShader = 0;
        Vx::modelWireFrame = 0;
    }

    // Writes the merged pad words directly instead of going through a device update. The defaults
    // are zero, so input(0) clears all three words.
    void input(uint32_t held, uint32_t pressed = 0, uint32_t repeat = 0) {
        Vx::cPadButton& merged = mPad.getMerged();
        merged.mData = held;
        merged.mTrigger = pressed;
        merged.mRepeat = repeat;
    }
    // A key as the keyboard reports it this frame.
    void key(int32_t code, bool pressed, bool held) {
        // A pressed key also counts as down, whatever held says. A key that is held but not
        // pressed has no trigger, which is how a modifier looks after its first frame.
        Vx::cKey& k = mKeyboard.getOrCreateKey(code);
        k.mTrigger = pressed ? 1 : 0;
        k.mDown = held || pressed ? 1 : 0;
    }
    // The configuration's developer keys with these keys down this frame, then the keys up.
    void pressKeys(const std::vector<int32_t>& held, int32_t pressed) {
        // Only the last key gets a trigger; the others are merely down. That is the shape of a
        // chord such as Shift+F3, where Shift was already held when F3 went down.
        for (int32_t code : held) key(code, false, true);
        key(pressed, true, true);
        mConfig->updateDebugKeys();
        // Without the release a modifier would stay down into the next call, and a plain F3 after
        // Shift+F3 would be read as the chord again.
        for (int32_t code : held) key(code, false, false);
        key(pressed, false, false);
    }
    // A manager step with these pad words, then the words cleared.
    void step(uint32_t held = 0, uint32_t pressed = 0, uint32_t repeat = 0) {
        input(held, pressed, repeat);
        mMenu.update();
        // Clearing here keeps a press from being seen twice: a later step() with no arguments
        // really is a frame without input.
        input(0);
    }
    // The system tree, opened with F2 and stepped once so that it has the input.
    cDebugMenuRoot& openTree() {
        // F2 is a toggle, so this opens the tree only if it is closed; a second call in the same
        // test would shut it again. The first updateDebugKeys call with the switch on also makes
        // the tree, so none has to exist beforehand.
        pressKeys({}, Vx::sKeyboard::KEY_F1 + 1);
        cDebugMenuRoot* tree = mConfig->getDebugMenu();
        // ASSERT macros need a function that returns void, so functions returning a reference can
        // only use EXPECT, which reports and carries on.
        EXPECT_NE(tree, nullptr);
        step();
        return *tree;
    }
    // One of the three pages, opened from the top page with decide on its line.
    template <class Page>
    Page& openPage(int32_t line) {
        // The order matters: the tree must be open and have the input before decide is sent, and
        // the cursor must already stand on the line that decide is to open.
        cDebugMenuRoot& tree = openTree();
        tree.getTopPage()->setCursor(line);
        step(0, kDecide);
        // After decide the opened page is the top one. The cast checks that the line led to the
        // expected page class and not merely to some page.
        auto* page = dynamic_cast<Page*>(tree.getTopPage());
        EXPECT_NE(page, nullptr);
        step();  // the first step of a fresh page skips its input
        return *page;
    }
    // The page's reaction to one frame on a line: the step it would have had, the pad words.
    void apply(cDebugMenu& page, int32_t line, int32_t stepValue, uint32_t pressed, uint32_t repeat = 0) {
        // Sets up by hand what the manager would have prepared, then calls execute() itself. The
        // page therefore need not be on the open tree, which the time rate test uses for a page it
        // builds on its own. Cursor, step and pad words must all be in place before execute()
        // reads them.
        page.setCursor(line);
        page.mStep = stepValue;
        input(0, pressed, repeat);
        page.execute();
        input(0);
    }
    // Clearing first means the result is the text of this one item, including its line end,
    // whatever was drawn before.
    std::string text(cDebugMenu& page, int32_t line) {
        mPrinted.clear();
        page.drawItem(*page.getItem(static_cast<size_t>(line)), false, 0xFFFFFFFFu);
        return mPrinted;
    }

    bool mDevelop = false;
    input::FixedTimer mTime;
    Vx::sKeyboard mKeyboard;
    Vx::sPad mPad;
    Vx::sMouseWindows mMouse;
    Vx::sPrint mPrint;
    Vx::sPrim mPrims;
    Vx::sCamera mCameras{1280, 720};
    Vx::sDebugMenu mMenu;
    std::string mPrinted;
    // Declared last, so it would be destroyed before the managers above it; TearDown resets it
    // even earlier, while the developer switch is still on.
    std::unique_ptr<Vx::sConfig> mConfig;
};

// --- keys and the top page ---

TEST_F(SystemDmTest, TheDeveloperKeysToggleTheSystemSceneAndFileTreesOnlyWithTheSwitch) {
    Vx::sFile files;
    files.createDebugMenu();
    Vx::sRenderer renderer;
    renderer.setDebugMenu(std::make_unique<cDebugMenuRoot>());
    cDebugMenuRoot* scene = renderer.getDebugMenu();
    // The page goes in before the tree is closed, so the scene tree has something to show and
    // starts shut, as the first row of the table expects.
    scene->addPage(std::make_unique<cDebugMenu>());
    scene->setActive(false);
    cDebugMenuRoot* file = files.getDebugMenu();

    constexpr int32_t kF2 = Vx::sKeyboard::KEY_F1 + 1;
    constexpr int32_t kF3 = Vx::sKeyboard::KEY_F1 + 2;
    constexpr int32_t kShift = Vx::sKeyboard::KEY_SHIFT;
    constexpr int32_t kAlt = Vx::sKeyboard::KEY_ALT;
    // Without the switch no key does anything and no system tree is made.
    Vx::gAppSetup.mbDevelop = false;
    pressKeys({}, kF2);
    pressKeys({kShift}, kF3);
    pressKeys({kAlt}, 'f');
    // A null result shows more than a closed tree would: with the switch off, the tree is not even
    // created.
    EXPECT_EQ(mConfig->getDebugMenu(), nullptr);
    EXPECT_FALSE(scene->isActive());
    EXPECT_FALSE(file->isActive());

    Vx::gAppSetup.mbDevelop = true;
    // The rows are one running sequence, not separate cases: each expects the state left by those
    // before it. Shift+F2 in the second row, for example, must leave the system tree open; had it
    // counted as F2, the toggle would have closed it.
    const struct {
        std::vector<int32_t> held;
        int32_t pressed;
        bool system, scene, file;
    } cases[] = {
        {{}, kF2, true, false, false},        // F2 opens the system tree
        {{kShift}, kF2, true, false, false},  // not with Shift
        {{}, kF3, true, false, false},        // F3 alone is not the scene key
        {{kShift}, kF3, true, true, false},   // Shift+F3 the scene tree
        {{}, 'f', true, true, false},         // F alone is not the file key
        {{kAlt}, 'f', true, true, true},      // Alt+F the file tree
        {{kAlt}, 'F', true, true, false},     // and again
        {{kShift}, kF3, true, false, false},
        {{}, kF2, false, false, false},  // F2 closes the open system tree
    };
    for (const auto& c : cases) {
        pressKeys(c.held, c.pressed);
        // Stops the test if the tree is missing, because the next line dereferences it.
        ASSERT_NE(mConfig->getDebugMenu(), nullptr);
        EXPECT_EQ(mConfig->getDebugMenu()->isActive(), c.system) << c.pressed;
        EXPECT_EQ(scene->isActive(), c.scene) << c.pressed;
        EXPECT_EQ(file->isActive(), c.file) << c.pressed;
    }
}

TEST_F(SystemDmTest, TheTopPageIsCentredNeverGoesBackAndOpensTheThreePages) {
    // One key update with no key down is enough to make the tree. This allows its starting state
    // to be checked before openTree() sends F2.
    mConfig->updateDebugKeys();
    cDebugMenuRoot* tree = mConfig->getDebugMenu();
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->isActive()) << "made closed";
    EXPECT_TRUE(tree->mbCentreRequest);
    EXPECT_FALSE(tree->mbCloseWithLastPage);
    ASSERT_EQ(tree->getPages().size(), 1u);
    cDebugMenu& top = *tree->getTopPage();
    EXPECT_EQ(top.mTitle, "Debug Menu");
    EXPECT_EQ(text(top, 0) + text(top, 1) + text(top, 2), "System ...\nRender ...\nSound ...\n");

    openTree();
    step(0, kCancel);
    // A further step without input, so that a close carried out only on the following frame would
    // also be noticed.
    step();
    EXPECT_TRUE(tree->isActive()) << "cancel on the top page leaves the tree open";
    EXPECT_EQ(tree->getPages().size(), 1u);
    EXPECT_EQ(mMenu.getCurrentTree(), tree);

    // The line to open, the title of the page behind it, and the number of items that page must
    // have. A line added to one of these pages needs its count changed here.
    const struct {
        int32_t line;
        const char* title;
        size_t lines;
    } pages[] = {{0, "System", 19}, {1, "Render", 6}, {2, "Sound", 10}};
    for (const auto& p : pages) {
        top.setCursor(p.line);
        step(kDecide, 0);  // held is not pressed
        EXPECT_EQ(tree->getPages().size(), 1u);
        step(0, kDecide);
        ASSERT_EQ(tree->getPages().size(), 2u) << p.title;
        EXPECT_EQ(tree->getTopPage()->mTitle, p.title);
        EXPECT_EQ(tree->getTopPage()->getItemCount(), p.lines);
        // Uses up the step in which a fresh page skips its input; a cancel sent at once would be
        // lost and the page would stay.
        step();
        step(0, kCancel);  // the opened pages go back
        step();
        // One page left means the opened page is gone and the top page remains, so the reference
        // taken at the start is still good for the next round.
        EXPECT_EQ(tree->getPages().size(), 1u) << p.title;
        EXPECT_TRUE(tree->isActive());
    }
}

// --- system page ---

TEST_F(SystemDmTest, HoldingRightOnFpsLimitWalksTheListOnEveryRepeat) {
    auto& page = openPage<cSystemDmSystem>(0);
    page.setCursor(cSystemDmSystem::LINE_FPS_LIMIT);
    Vx::sTimer& timer = mTime.timer;
    timer.mFpsLimit = 30;
    // The repeat pulses while right is held: the limit moves on the pulses only.
    const struct {
        // The list runs 30, 60, 120, 144 and back to 30. Six frames with four pulses therefore end
        // where they began; the two frames without a pulse must hold the limit even though right
        // stays down.
        uint32_t repeat;
        int16_t limit;
    } frames[] = {{kRight, 60}, {0, 60}, {kRight, 120}, {0, 120}, {kRight, 144}, {kRight, 30}};
    for (const auto& f : frames) {
        step(kRight, 0, f.repeat);
        EXPECT_EQ(timer.mFpsLimit, f.limit);
    }
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_FPS_LIMIT), "FpsLimit    : 30\n");
    // Held, pressed and repeat all carry left in the same frame, yet the limit moves by one entry
    // only: from 30 to 144, not on to 120.
    step(kLeft, kLeft, kLeft);
    EXPECT_EQ(timer.mFpsLimit, 144) << "left of the first goes to the last";
    // 90 has no place in the list, so there is no neighbour to step to and the value survives the
    // pulse.
    timer.mFpsLimit = 90;
    step(kRight, 0, kRight);
    EXPECT_EQ(timer.mFpsLimit, 90) << "a limit not in the list is left alone";
}

TEST_F(SystemDmTest, TimeRateStopsAtAHundredthAndDecideSwapsWithOne) {
    QuietApp app;
    auto& page = openPage<cSystemDmSystem>(0);
    app.mDebugTimeScale = 0.05f;
    // More downward steps than there is room for: the rate ends on the lower limit and neither
    // reaches zero nor runs round. The larger step of -4 below checks the same limit when it is
    // overshot in one go.
    for (int i = 0; i < 8; ++i) apply(page, cSystemDmSystem::LINE_TIME_RATE, -1, 0);
    EXPECT_FLOAT_EQ(app.mDebugTimeScale, 0.01f);
    apply(page, cSystemDmSystem::LINE_TIME_RATE, -4, 0);
    EXPECT_FLOAT_EQ(app.mDebugTimeScale, 0.01f);

    app.mDebugTimeScale = 0.5f;
    // Decide away from 1.0 remembers the rate and sets 1.0; decide at 1.0 brings the remembered
    // rate back. So 0.5 becomes 1.0 and then 0.5 again.
    apply(page, cSystemDmSystem::LINE_TIME_RATE, 0, kDecide);
    EXPECT_FLOAT_EQ(app.mDebugTimeScale, 1.0f);
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_TIME_RATE), "TimeRate    : 1.00\n");
    apply(page, cSystemDmSystem::LINE_TIME_RATE, 0, kDecide);
    EXPECT_FLOAT_EQ(app.mDebugTimeScale, 0.5f);
    // A fresh page starts its saved rate at 1.0.
    cSystemDmSystem fresh(page.getRoot());
    // This page was never opened through a tree, so onOpen() is called by hand. Decide at 1.0 then
    // restores the page's own saved rate, and the 0.5 remembered by the other page does not
    // appear.
    fresh.onOpen();
    app.mDebugTimeScale = 1.0f;
    apply(fresh, cSystemDmSystem::LINE_TIME_RATE, 0, kDecide);
    EXPECT_FLOAT_EQ(app.mDebugTimeScale, 1.0f);
}

TEST_F(SystemDmTest, ResolutionStepsThroughTheListAndRunsRoundAtItsEnds) {
    QuietApp app;
    auto& page = openPage<cSystemDmSystem>(0);
    // 1000x600 is not in the list. Left then goes to the next smaller entry, 960x540, and right to
    // the next larger, 1280x720. Decide changes nothing, and the desktop size of 1920x1080 does
    // not hold back the step to 3840x2160.
    const struct {
        uint16_t width, height;
        uint32_t pressed;
        uint16_t toWidth, toHeight;
    } cases[] = {
        {1280, 720, kRight, 1600, 900},  {1280, 720, kLeft, 960, 540}, {3840, 2160, kRight, 640, 360},
        {640, 360, kLeft, 3840, 2160},   {1000, 600, kLeft, 960, 540}, {1000, 600, kRight, 1280, 720},
        {1280, 720, kDecide, 1280, 720},
    };
    for (const auto& c : cases) {
        mConfig->mResolutionW = c.width;
        mConfig->mResolutionH = c.height;
        // The step is zero, so the direction can come only from the pressed word.
        apply(page, cSystemDmSystem::LINE_RESOLUTION, 0, c.pressed);
        EXPECT_EQ(mConfig->mResolutionW, c.toWidth) << c.width << " " << c.pressed;
        EXPECT_EQ(mConfig->mResolutionH, c.toHeight) << c.width << " " << c.pressed;
    }
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_RESOLUTION), "Resolution  : 1280x720\n");
}

TEST_F(SystemDmTest, ChoicesRunRoundAndSwitchesFlipOnTheirPresses) {
    QuietApp app;
    Vx::sTask tasks(1);
    Vx::sPause pause;
    auto& page = openPage<cSystemDmSystem>(0);
    Vx::sTimer& timer = mTime.timer;

    timer.mWaitMode = 0;
    // There are three modes, 0 to 2, so left from 0 lands on 2. The number after the slash in the
    // text is the highest index, not the count.
    apply(page, cSystemDmSystem::LINE_WAIT_MODE, -1, kLeft);
    EXPECT_EQ(timer.mWaitMode, 2);
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_WAIT_MODE), "WaitMode    : 2/2 NoLimit\n");
    apply(page, cSystemDmSystem::LINE_WAIT_MODE, 1, 0, kRight);
    EXPECT_EQ(timer.mWaitMode, 2) << "a repeat is no press";
    apply(page, cSystemDmSystem::LINE_WAIT_MODE, 1, kRight);
    EXPECT_EQ(timer.mWaitMode, 0);

    mConfig->mWindowMode = 2;
    apply(page, cSystemDmSystem::LINE_WINDOW_MODE, 1, kRight);
    EXPECT_EQ(mConfig->mWindowMode, 0);
    // One change of the window mode asks for exactly one re-apply; the checks below count on from
    // here.
    EXPECT_EQ(app.mApplied, 1);
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_WINDOW_MODE), "WindowMode  : 0/2 Window\n");

    // BorderlessCinesco re-applies the window only in borderless mode.
    apply(page, cSystemDmSystem::LINE_BORDERLESS_CINESCO, 1, kRight);
    EXPECT_TRUE(mConfig->mbBorderlessCinesco);
    // The window mode is 0 at this point, so the flag changes but the count stays at 1. With mode
    // 2 set below, the next flip raises it to 2.
    EXPECT_EQ(app.mApplied, 1);
    mConfig->mWindowMode = 2;
    apply(page, cSystemDmSystem::LINE_BORDERLESS_CINESCO, -1, kLeft);
    EXPECT_FALSE(mConfig->mbBorderlessCinesco);
    EXPECT_EQ(app.mApplied, 2);

    mCameras.mFreeCameraType = 0;
    apply(page, cSystemDmSystem::LINE_FREE_CAMERA, -1, kLeft);
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_FREE_CAMERA), "FreeCamera  : 2/2 SoftImage\n");

    // Decide, left or right flip the first three lines; the multi-task line shows the
    // single-task flag inverted.
    apply(page, cSystemDmSystem::LINE_PERFORMANCE, 0, kDecide);
    EXPECT_TRUE(mConfig->mbPerformanceDisp);
    apply(page, cSystemDmSystem::LINE_MULTI_TASK, 1, kRight);
    // The line reads OFF while the task manager's single-task flag is true.
    EXPECT_TRUE(tasks.isSingleTask());
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_MULTI_TASK), "MultiTask   : OFF\n");
    apply(page, cSystemDmSystem::LINE_BACKGROUND, -1, kLeft);
    EXPECT_TRUE(mConfig->mbBgExec);
    // The others take left or right only.
    apply(page, cSystemDmSystem::LINE_DEBUG_PAUSE, 0, kDecide);
    const uint32_t pauseFlags = pause.getFlags();
    apply(page, cSystemDmSystem::LINE_DEBUG_PAUSE, 1, kRight);
    // Comparing with an exclusive or works whichever way the flag stood before, and also shows
    // that no other pause bit was touched.
    EXPECT_EQ(pause.getFlags(), pauseFlags ^ Vx::sPause::FLAG_KEY);
    apply(page, cSystemDmSystem::LINE_KEYBOARD_MOUSE_DEVELOP, 1, kRight);
    EXPECT_TRUE(mConfig->mbPadDevelop);
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_KEYBOARD_MOUSE_DEVELOP), "KeyboardMouseDevelop : ON\n");
}

TEST_F(SystemDmTest, LanguageRefreshesTheHudsOnlyWhenItChanges) {
    Vx::sHud hud;
    int refreshes = 0;
    // A call with code 0 adds 1 and a call with another code adds 100, so one counter checks both
    // the number of calls and their argument.
    hud.setRefreshHook([&refreshes](uint8_t code) { refreshes += code == 0 ? 1 : 100; });
    std::vector<int> previous;
    // The callback receives the voice being left, not the new one: going 0 to 1 and back to 0
    // records 0 and then 1.
    mConfig->mOnVoiceLanguageChanged = [&previous](uint8_t voice) { previous.push_back(voice); };
    auto& page = openPage<cSystemDmSystem>(0);

    mConfig->mLanguage = 5;
    apply(page, cSystemDmSystem::LINE_LANGUAGE, 1, 0);
    EXPECT_EQ(mConfig->mLanguage, 0);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_LANGUAGE), "Language    : 0/5 Japanese\n");
    // There are six languages, so six steps from 0 end on 0 again. The refresh depends on the
    // value having changed, not on a step having been made.
    apply(page, cSystemDmSystem::LINE_LANGUAGE, 6, 0);  // runs round onto itself
    EXPECT_EQ(mConfig->mLanguage, 0);
    EXPECT_EQ(refreshes, 1);
    apply(page, cSystemDmSystem::LINE_LANGUAGE, -1, 0);
    EXPECT_EQ(mConfig->mLanguage, 5);
    // The count rises by 1 although the language is now 5, so the code passed to the HUDs is 0
    // here as well and is not the language number.
    EXPECT_EQ(refreshes, 2);

    mConfig->mVoiceLanguage = 0;
    apply(page, cSystemDmSystem::LINE_VOICE_LANGUAGE, 1, 0);
    apply(page, cSystemDmSystem::LINE_VOICE_LANGUAGE, 1, 0);
    apply(page, cSystemDmSystem::LINE_VOICE_LANGUAGE, 2, 0);  // onto itself: no call
    EXPECT_EQ(mConfig->mVoiceLanguage, 0);
    EXPECT_EQ(previous, (std::vector<int>{0, 1}));
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_VOICE_LANGUAGE), "Vo-Language : 0/1 Japanese\n");
}

TEST_F(SystemDmTest, InfoChoosesADisplayByRepeatAndDecideSwitchesIt) {
    auto& page = openPage<cSystemDmSystem>(0);
    constexpr int32_t kInfo = cSystemDmSystem::LINE_INFO;
    apply(page, kInfo, 0, 0, kLeft);
    // The chosen display is kept in the item's first parameter. Left from 0 runs round to 7, the
    // last of eight.
    EXPECT_EQ(page.getItem(kInfo)->getParam(0), 7);
    EXPECT_EQ(text(page, kInfo), "Info 7/7(Resolution) : OFF\n");
    apply(page, kInfo, 0, kDecide);
    EXPECT_TRUE(mConfig->mbResolutionInfoDisp);
    EXPECT_EQ(text(page, kInfo), "Info 7/7(Resolution) : ON\n");
    apply(page, kInfo, 0, 0, kRight);
    EXPECT_EQ(page.getItem(kInfo)->getParam(0), 0) << "past the last runs round";

    // Each display against the flag it switches.
    Vx::sFile files;
    files.createDebugMenu();
    const struct {
        int32_t info;
        // Each entry reads its flag anew when called, because the value is checked twice, once
        // after each decide.
        std::function<bool()> flag;
    } displays[] = {
        {cSystemDmSystem::INFO_CAMERA, [this] { return mCameras.mbDebugPanel != 0; }},
        {cSystemDmSystem::INFO_FILE, [&files] { return files.getDebugMenu()->isActive(); }},
        {cSystemDmSystem::INFO_ARCHIVE, [&files] { return files.isArchiveListDisp(); }},
        {cSystemDmSystem::INFO_LOADING, [&files] { return files.isLoadingDisp(); }},
        {cSystemDmSystem::INFO_PAD, [this] { return mMenu.mbPadInfoDisp != 0; }},
        {cSystemDmSystem::INFO_MOUSE, [this] { return mMenu.mbMouseInfoDisp != 0; }},
    };
    for (const auto& d : displays) {
        // Sets the choice directly instead of stepping to it, so each display is tested without
        // relying on the order of the list.
        page.getItem(kInfo)->setParam(0, d.info);
        apply(page, kInfo, 0, kDecide);
        EXPECT_TRUE(d.flag()) << d.info;
        // The page's own answer must agree with the flag in the owner, as the ON or OFF in the
        // text would otherwise be wrong.
        EXPECT_TRUE(cSystemDmSystem::isInfoOn(d.info)) << d.info;
        apply(page, kInfo, 0, kDecide);
        EXPECT_FALSE(d.flag()) << d.info;
    }
}

TEST_F(SystemDmTest, PhysicsInfoNeedsAWorldAndMakesItsDrawerOnce) {
    auto& page = openPage<cSystemDmSystem>(0);
    constexpr int32_t kInfo = cSystemDmSystem::LINE_INFO;
    page.getItem(kInfo)->setParam(0, cSystemDmSystem::INFO_PHYSICS);
    // No physics manager exists yet. The three stages are no manager, a manager without a world,
    // and a manager with a world; only the last lets decide have an effect.
    apply(page, kInfo, 0, kDecide);
    EXPECT_EQ(text(page, kInfo), "Info 6/7(Physics) : OFF\n") << "no physics manager";

    Vx::sPhysics physics;
    apply(page, kInfo, 0, kDecide);
    EXPECT_EQ(physics.getDebugDraw(), nullptr) << "no world: decide does nothing";
    EXPECT_EQ(text(page, kInfo), "Info 6/7(Physics) : OFF\n");

    physics.rebuildWorld();
    apply(page, kInfo, 0, kDecide);
    Vx::cBtDebugDraw* drawer = physics.getDebugDraw();
    ASSERT_NE(drawer, nullptr);
    // The drawer has to be registered with the Bullet world as well, since the world calls its own
    // drawer when it draws debug shapes.
    EXPECT_EQ(physics.getWorld()->getDebugDrawer(), drawer);
    EXPECT_EQ(text(page, kInfo), "Info 6/7(Physics) : ON\n");
    apply(page, kInfo, 0, kDecide);
    // Switching off only clears the drawer's enabled flag. The object and its registration stay,
    // so the same pointer is expected.
    EXPECT_EQ(physics.getDebugDraw(), drawer) << "made once";
    EXPECT_EQ(drawer->mbEnabled, 0);
}

TEST_F(SystemDmTest, TreeAndHudLinesFollowTheirOwners) {
    Vx::sRenderer renderer;
    renderer.setDebugMenu(std::make_unique<cDebugMenuRoot>());
    cDebugMenuRoot* scene = renderer.getDebugMenu();
    auto& page = openPage<cSystemDmSystem>(0);
    // The tree is empty here, and the line counts it as ON only when it is open and has a page to
    // show.
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_SCENE_MENU), "SceneMenu   : OFF\n") << "open without a page";
    scene->addPage(std::make_unique<cDebugMenu>());
    scene->setActive(false);
    apply(page, cSystemDmSystem::LINE_SCENE_MENU, 1, kRight);
    EXPECT_TRUE(scene->isActive());
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_SCENE_MENU), "SceneMenu   : ON\n");
    apply(page, cSystemDmSystem::LINE_SCENE_MENU, 0, kDecide);
    EXPECT_TRUE(scene->isActive()) << "decide is not a side press";

    Vx::sHud hud;
    cDebugMenuRoot* hudTree = hud.getDebugRoot();
    ASSERT_NE(hudTree, nullptr);
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_HUD_MENU), "HudMenu     : OFF\n");
    apply(page, cSystemDmSystem::LINE_HUD_MENU, -1, kLeft);
    EXPECT_TRUE(hudTree->isActive());
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_HUD_MENU), "HudMenu     : ON\n");
    apply(page, cSystemDmSystem::LINE_HUD_SHOW, 1, kRight);
    // The HUD flag means hidden while the line speaks of showing, so one side press sets the bit
    // and the text turns to OFF.
    EXPECT_EQ(hud.mGlobalFlags & Vx::sHud::kGlobalHide, Vx::sHud::kGlobalHide);
    EXPECT_EQ(text(page, cSystemDmSystem::LINE_HUD_SHOW), "HudShow     : OFF\n");
}

// --- render page ---

TEST_F(SystemDmTest, RenderLinesStepTheRendererModelsAndQuality) {
    Vx::sRenderer renderer;
    Vx::sShadow shadow;
    auto& page = openPage<Vx::cSystemDmRender>(1);
    EXPECT_EQ(page.getItem(Vx::cSystemDmRender::LINE_SHADOW)->mHeader, "Post Filter");

    // Holding left flips clear-only-depth on every repeat and only then.
    page.setCursor(Vx::cSystemDmRender::LINE_CLEAR_ONLY_DEPTH);
    // Left is held in all four frames but pulses in three. The flag goes 1, stays 1, then goes to
    // 0 and back to 1.
    const uint32_t repeats[] = {kLeft, 0, kLeft, kLeft};
    const uint8_t expected[] = {1, 1, 0, 1};
    for (size_t i = 0; i < std::size(repeats); ++i) {
        step(kLeft, 0, repeats[i]);
        EXPECT_EQ(renderer.mbKeepColor, expected[i]) << i;
    }
    EXPECT_EQ(text(page, Vx::cSystemDmRender::LINE_CLEAR_ONLY_DEPTH), "ClearOnlyDepth : On\n");

    renderer.mClearColor = 0xFF10FF30u;
    // The step is added to one colour byte only: red 0x10 plus 2 gives 0x12, and the other bytes
    // stay as they were.
    apply(page, Vx::cSystemDmRender::LINE_CLEAR_COLOR, 2, 0);
    EXPECT_EQ(renderer.mClearColor, 0xFF12FF30u) << "red first";
    // Decide and the step act in the same frame, decide first. Green 0xFF plus 1 becomes 0x00 and
    // must not carry into red, which stays 0x12.
    apply(page, Vx::cSystemDmRender::LINE_CLEAR_COLOR, 1, kDecide);
    EXPECT_EQ(renderer.mClearColor, 0xFF120030u) << "decide moves to green, which wraps";

    // Rows for the same line build on one another. Shadow starts at 2: +1 gives 3, +4 would give 7
    // and lands on 0 rather than wrapping to 2, and -1 from 0 gives 4.
    const struct {
        int32_t line;
        int32_t stepValue;
        const char* printed;
    } cases[] = {
        {Vx::cSystemDmRender::LINE_MODEL_DEBUG_SHADER, -1, "Model DebugShader : 9/9 (Fresnel_Roughness)\n"},
        {Vx::cSystemDmRender::LINE_MODEL_DEBUG_SHADER, 1, "Model DebugShader : 0/9 (Off)\n"},
        {Vx::cSystemDmRender::LINE_MODEL_WIRE_FRAME, 1, "Model WireFrame : On\n"},
        {Vx::cSystemDmRender::LINE_SHADOW, 1, "Shadow     : 3/4 (High:2048)\n"},
        {Vx::cSystemDmRender::LINE_SHADOW, 4,
         "Shadow     : 0/4 (Off:0)\n"},  // an accelerated step stops at 0
        {Vx::cSystemDmRender::LINE_SHADOW, -1, "Shadow     : 4/4 (Highest:4096)\n"},
        {Vx::cSystemDmRender::LINE_ANTI_ALIAS, 1, "Anti-Alias : 0/1 (Off)\n"},
        {Vx::cSystemDmRender::LINE_ANTI_ALIAS, 0, "Anti-Alias : 0/1 (Off)\n"},
    };
    mConfig->mShadow = 2;
    for (const auto& c : cases) {
        apply(page, c.line, c.stepValue, 0);
        EXPECT_EQ(text(page, c.line), c.printed);
    }
    // The last shadow row left level 4, so the size in the text and the size of the maps must both
    // be 4096.
    EXPECT_EQ(shadow.getWidth(), 4096u) << "the shadow maps follow the level";
    EXPECT_EQ(Vx::modelWireFrame, 1);
}

// --- sound page ---

TEST_F(SystemDmTest, SoundLinesSwitchTheAudioAndStepTheVolumes) {
    Vx::sAudio audio;
    Vx::cAudioVolume& volume = *audio.getVolume();
    auto& page = openPage<Vx::cSystemDmAudio>(2);
    ASSERT_EQ(page.getItemCount(), 10u);
    EXPECT_EQ(page.getItem(2)->mHeader, "Tune Volume");
    EXPECT_EQ(page.getItem(6)->mHeader, "User Volume");
    EXPECT_EQ(page.getItem(9)->getParam(0), 3);

    apply(page, 0, 1, 0);
    EXPECT_TRUE(audio.isDisabled());
    EXPECT_EQ(text(page, 0), "System : Disable\n");

    // The debug information switch belongs to whoever registered it.
    EXPECT_EQ(text(page, 1), "DebugInfo : Off\n");
    // Nothing is registered yet, so this step has no flag to change; the local flag created next
    // still starts at 0.
    apply(page, 1, 1, 0);
    uint8_t debugInfo = 0;
    Vx::cSystemDmAudio::setDebugInfoFlag(&debugInfo);
    apply(page, 1, -1, 0);
    EXPECT_EQ(debugInfo, 1);
    EXPECT_EQ(text(page, 1), "DebugInfo : On\n");
    apply(page, 1, 0, 0);
    EXPECT_EQ(debugInfo, 1) << "no step, no change";
    // The page class keeps the pointer in static state, so it is taken back before the local
    // variable it refers to goes out of scope.
    Vx::cSystemDmAudio::setDebugInfoFlag(nullptr);

    const uint32_t full = volume.getFullLevel();
    // Gains move by 0.01 a step and stop at their ends: 0.995 goes to 1.0, 0.005 to 0.0, and 0.5
    // with four steps to 0.54. Levels move by 1 and run round: 0 down goes to the full level, full
    // up goes to 0, and 10 less 3 is 7.
    const struct {
        size_t line;
        float gain;
        int32_t level;
        int32_t stepValue;
        float gainAfter;
        int32_t levelAfter;
    } cases[] = {
        {2, 0.995f, 0, 1, 1.0f, 0},      {5, 0.005f, 0, -1, 0.0f, 0},    {3, 0.5f, 0, 4, 0.54f, 0},
        {6, 0, 0, -1, 0, int32_t(full)}, {9, 0, int32_t(full), 1, 0, 0}, {7, 0, 10, -3, 0, 7},
    };
    for (const auto& c : cases) {
        const auto slot = static_cast<uint32_t>(page.getItem(c.line)->getParam(0));
        if (c.line < 6) {
            volume.setGain(slot, c.gain);
        } else {
            volume.setLevel(slot, c.level);
        }
        apply(page, static_cast<int32_t>(c.line), c.stepValue, 0);
        if (c.line < 6) {
            EXPECT_FLOAT_EQ(volume.getGain(slot), c.gainAfter) << c.line;
        } else {
            EXPECT_EQ(volume.getLevel(slot), static_cast<uint32_t>(c.levelAfter)) << c.line;
        }
    }
    EXPECT_EQ(text(page, 3), "SE     : 0.54\n");
    EXPECT_EQ(text(page, 9), "Master :   0/" + std::to_string(full) + "\n");
}

}  // namespace
}  // namespace yoha::test
