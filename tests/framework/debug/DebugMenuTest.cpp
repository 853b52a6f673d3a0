// The debug-menu manager, its trees and pages: cursor, step, focus, closing, panels, the list
// printer and the editors, driven by synthetic pad, keyboard and mouse words, with the debug
// print and the 2D primitives recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "debug/cDebugMenu.h"
#include "debug/cDebugMenuList.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "framework/input/InputTestSupport.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/tCamera.h"
#include "input/cPadButton.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "math/ScalarMath.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

using Vx::cDebugMenu;
using Vx::cDebugMenuItem;
using Vx::cDebugMenuRoot;

// Short names for the bits that go into the pad words. Tests OR them together, so each can be
// held, pressed or repeating independently of the others.
constexpr uint32_t kUp = Vx::cDebugMenu::kPadUp;
constexpr uint32_t kDown = Vx::cDebugMenu::kPadDown;
constexpr uint32_t kLeft = Vx::cDebugMenu::kPadLeft;
constexpr uint32_t kRight = Vx::cDebugMenu::kPadRight;
constexpr uint32_t kCancel = Vx::cPadButton::kCancel;

// A page that records what the framework asks of it.
class TestPage : public cDebugMenu {
public:
    explicit TestPage(cDebugMenuRoot* root) : cDebugMenu(root) {}
    // Keeps the step the page saw on each call, so a test can tell a call that carried step 0 from
    // no call at all.
    void execute() override {
        ++mExecuted;
        mSteps.push_back(mStep);
    }
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override {
        // The override is sampled while the line is being drawn, because by the end of draw() the
        // manager has set it back to -1. Without a print system 0 is recorded, so the three
        // vectors of a test stay comparable.
        const Vx::sPrint* print = Vx::sPrint::get();
        mDrawPriorities.push_back(print ? print->mPriorityOverride : 0);
        Vx::debug_print::format(color, "item%d%s\n", item.mKind, isCursor ? "*" : "");
    }
    void onChildClosed(uint32_t result) override { mChildResults.push_back(result); }
    void onFocusChange(bool released) override { mFocus.push_back(released); }

    int mExecuted = 0;
    std::vector<int32_t> mSteps;
    std::vector<int16_t> mDrawPriorities;
    std::vector<uint32_t> mChildResults;
    std::vector<bool> mFocus;
};

// Owns the systems that the menu code reaches through their static accessors, and feeds them by
// hand. A test sets the input, calls step() and then inspects the page, or calls draw() and
// inspects the recorded texts and rectangles. Trees are locals of the tests, so they are gone
// before the fixture is torn down.
class DebugMenuTest : public ::testing::Test {
protected:
    // A page with `items` lines (kinds 0..items-1), opened and pushed on the tree.
    TestPage& open(cDebugMenuRoot& tree, int items, uint8_t rowLimit = 0) {
        auto page = std::make_unique<TestPage>(&tree);
        page->mRowLimit = rowLimit;
        // The page is opened before its lines are added, and it joins the tree last. From then on
        // the tree owns it, and the returned reference is good only while the tree keeps the page.
        page->onOpen();
        for (int i = 0; i < items; ++i) page->addItem(i);
        return static_cast<TestPage&>(tree.addMenu(std::move(page)));
    }
    // This frame's pad words (held, pressed, repeating) and mouse.
    void input(uint32_t held, uint32_t pressed = 0, uint32_t repeat = 0) {
        // The words go straight into the merged button, so no device is polled and a press needs
        // no earlier frame without the button. Held, pressed and repeating are not derived from
        // one another: a test that wants all three passes all three.
        Vx::cPadButton& merged = mPad.getMerged();
        merged.mData = held;
        merged.mTrigger = pressed;
        merged.mRepeat = repeat;
    }
    void mouse(uint32_t flags, Vx::Vec2 position = {}, Vx::Vec2 movement = {}) {
        // Mouse state is given to both the mouse and the camera system, which must agree within a
        // frame. Unlike the pad words it is not cleared by step(), so a test calls mouse(0) to let
        // go of the buttons.
        mMouse.mFrameFlags = flags;
        mMouse.mPosition = position;
        mMouse.mMovement = movement;
        mCameras.setMouseState(flags, position, movement);
    }
    // The key stays in this state across steps until it is set again.
    void key(int32_t code, bool held) { mKeyboard.getOrCreateKey(code).mDown = held ? 1 : 0; }
    // A manager step with the input given, then the input cleared.
    void step(uint32_t held = 0, uint32_t pressed = 0, uint32_t repeat = 0) {
        input(held, pressed, repeat);
        mMenu.update();
        input(0);
    }
    std::vector<Vx::sPrint::COMMAND_T> texts() const { return mPrint.getCommands(); }
    std::vector<const Vx::cPrim2Rect*> rects() const {
        // The pointers belong to the primitive queue, so read them before endFrame(). Other
        // primitive types are skipped, and the order is the order of queueing.
        std::vector<const Vx::cPrim2Rect*> out;
        for (const auto& queued : mPrims.getQueued()) {
            if (const auto* rect = dynamic_cast<const Vx::cPrim2Rect*>(queued.mpPrim)) out.push_back(rect);
        }
        return out;
    }
    std::vector<uint32_t> rectPriorities() const {
        std::vector<uint32_t> out;
        // Nothing is filtered here, so an index matches the one in rects() only when every queued
        // primitive is a rectangle.
        for (const auto& queued : mPrims.getQueued()) out.push_back(queued.mPriority);
        return out;
    }
    void endFrame() {
        mPrint.endFrame();
        mPrims.endFrame();
    }

    input::FixedTimer mTime;
    Vx::sKeyboard mKeyboard;
    Vx::sPad mPad;
    Vx::sMouseWindows mMouse;
    Vx::sPrint mPrint;
    Vx::sPrim mPrims;
    Vx::sCamera mCameras{1280, 720};
    // Declared last, so it is constructed after the input, print and camera systems and destroyed
    // before them.
    Vx::sDebugMenu mMenu;
};

// --- cursor ---

TEST_F(DebugMenuTest, CursorScrollsAndWrapsWithinTheRowLimit) {
    cDebugMenuRoot tree;
    TestPage& page = open(tree, 5, 3);
    // The target is an item index, while the cursor is kept as scroll plus row. With five items
    // and three rows, scroll 2 and row 2 is item 4; its successor 5 equals the item count and
    // becomes 0, and target -1 becomes item 4 again.
    const struct {
        int32_t scroll, row, target, scrollAfter, rowAfter;
    } cases[] = {
        {0, 1, 2, 0, 2},   // inside the window
        {0, 2, 3, 1, 2},   // down from the third line scrolls by one
        {2, 2, 5, 0, 0},   // down from the last item wraps to the top
        {0, 0, -1, 2, 2},  // up from the first goes to the last
        {1, 0, 0, 0, 0},   // up from the top of the window scrolls back
    };
    for (const auto& c : cases) {
        page.mScroll = c.scroll;
        page.mRow = c.row;
        page.moveCursor(c.target);
        EXPECT_EQ(page.mScroll, c.scrollAfter) << c.scroll << "," << c.row << " -> " << c.target;
        EXPECT_EQ(page.mRow, c.rowAfter) << c.scroll << "," << c.row << " -> " << c.target;
    }

    // The pad drives the same moves once the page is past its first frame; the line value
    // belongs to the line.
    step();
    // Scroll 0 and row 2 put the cursor on item 2, the bottom of the window. Moving down to item 3
    // must therefore scroll by one and leave the row alone.
    page.mScroll = 0;
    page.mRow = 2;
    page.mLineValue = 7;
    // Only the repeat word is set, with opposite directions, so they must cancel out rather than
    // one of them winning.
    step(0, 0, kUp | kDown);
    EXPECT_EQ(page.mLineValue, 7) << "up and down together stay";
    step(kDown, kDown, kDown);
    EXPECT_EQ(page.mScroll, 1);
    EXPECT_EQ(page.mRow, 2);
    EXPECT_EQ(page.mLineValue, 0);
}

TEST_F(DebugMenuTest, LinesRemovedUnderTheCursorPutItOnTheLastShownLine) {
    cDebugMenuRoot tree;
    TestPage& page = open(tree, 5, 3);
    step();
    // Scroll 2 and row 2 is item 4. The higher index is removed first so that index 3 still names
    // the same line; three lines remain, and the next step must bring the cursor to item 2 with no
    // scroll.
    page.mScroll = 2;
    page.mRow = 2;
    page.removeItem(4);
    page.removeItem(3);
    step();
    EXPECT_EQ(page.mScroll, 0);
    EXPECT_EQ(page.mRow, 2);
    EXPECT_EQ(page.getCursorItem(), page.getItem(2));
}

// --- step ---

TEST_F(DebugMenuTest, StepDoublesEveryNinetyFramesOfHoldingAndCtrlStopsTheGrowth) {
    // The manager raises a lock request on this HUD during its step, so it has to exist before the
    // first one.
    Vx::sHud hud;
    cDebugMenuRoot tree;
    TestPage& page = open(tree, 2);
    // All three words are set on the page's very first frame. Neither the step nor the cursor may
    // react, otherwise the press that opened a page would also act on it.
    step(kRight | kDown, kRight | kDown, kRight | kDown);
    EXPECT_EQ(page.mSteps.back(), 0) << "a fresh page ignores its first input";
    EXPECT_EQ(page.mRow, 0);
    EXPECT_FALSE(page.isClosed());

    // Samples lie on both sides of each doubling: frame 89 still gives 1 and frame 90 gives 2,
    // frame 179 still gives 2 and frame 180 gives 4.
    std::vector<std::pair<int, int32_t>> seen;
    for (int frame = 1; frame <= 181; ++frame) {
        // Cleared each frame, so the 1 checked below can only come from this frame's step.
        hud.mLockRequest = 0;
        step(kRight, 0, kRight);
        if (frame == 1 || frame == 89 || frame == 90 || frame == 179 || frame == 180) {
            seen.emplace_back(frame, page.mStep);
        }
        ASSERT_EQ(hud.mLockRequest, 1) << "the buttons do not reach the HUD";
    }
    const std::vector<std::pair<int, int32_t>> expected = {{1, 1}, {89, 1}, {90, 2}, {179, 2}, {180, 4}};
    EXPECT_EQ(seen, expected);

    key(Vx::sKeyboard::KEY_CTRL, true);
    // Left is repeating, yet the step remains the positive 4 of the previous frames: with Ctrl
    // down it is not recomputed at all, and the hold time goes back to zero. That is why the next
    // Left without Ctrl gives -1 and not -4.
    step(kLeft, 0, kLeft);
    EXPECT_EQ(page.mStep, 4) << "Ctrl keeps the step";
    EXPECT_EQ(page.mHoldTime, 0.0f);
    key(Vx::sKeyboard::KEY_CTRL, false);
    step(kLeft, 0, kLeft);
    EXPECT_EQ(page.mStep, -1) << "holding starts again from one";
    step(kLeft, 0, 0);
    EXPECT_EQ(page.mStep, 0) << "no repeat this frame";
}

// With no line to put the cursor on, the cursor item is null, so a page's execute() has to cope
// with that. Both steps count, the first frame included.
TEST_F(DebugMenuTest, APageWithoutLinesStillExecutes) {
    cDebugMenuRoot tree;
    TestPage& page = open(tree, 0);
    step();
    step();
    EXPECT_EQ(page.mExecuted, 2);
    EXPECT_EQ(page.getCursorItem(), nullptr);
}

// --- trees ---

TEST_F(DebugMenuTest, OpeningMakesATreeCurrentAndTheCurrentFallsBackToAnOpenTreeWithPages) {
    cDebugMenuRoot empty;
    cDebugMenuRoot first;
    cDebugMenuRoot second;
    // Constructing a tree registers it as pending; the manager's next step moves it to the list
    // proper.
    EXPECT_EQ(mMenu.getPendingRoots().size(), 3u);
    open(first, 1);
    first.setActive(false);
    open(second, 1);
    EXPECT_EQ(mMenu.getCurrentTree(), &second) << "adding a page makes the tree current";
    step();
    EXPECT_EQ(mMenu.getRoots().size(), 3u);
    EXPECT_TRUE(mMenu.getPendingRoots().empty());

    // Focus is released first so that the check after opening shows setActive(true) both switching
    // the tree and taking the focus back.
    mMenu.setFocusReleased(true);
    first.setActive(true);
    EXPECT_EQ(mMenu.getCurrentTree(), &first);
    EXPECT_FALSE(mMenu.isFocusReleased()) << "opening takes the focus";

    // Closing the current tree does not pick a successor by itself; the following step looks for
    // an open tree that has pages, which is the second one.
    first.setActive(false);
    step();
    EXPECT_EQ(mMenu.getCurrentTree(), &second);
    second.setActive(false);
    empty.setActive(true);
    step();
    EXPECT_EQ(mMenu.getCurrentTree(), nullptr) << "an open tree without pages does not count";
    EXPECT_FALSE(Vx::sDebugMenu::isInputTakenNow());
}

TEST_F(DebugMenuTest, RightClickReleasesTheFocusAndLeftClickTakesItBack) {
    cDebugMenuRoot tree;
    tree.mX = 100;
    tree.mY = 100;
    TestPage& page = open(tree, 2);
    step();
    const int executed = page.mExecuted;
    const Vx::Vec2 onPanel{150.0f, 110.0f};

    mouse(0x10 | 0x2, onPanel);
    step();
    mouse(0);
    EXPECT_TRUE(mMenu.isFocusReleased());
    EXPECT_FALSE(Vx::sDebugMenu::isInputTakenNow()) << "HUD menus and pause get the pad back";
    // The same words would close the page if it had the focus, so an unchanged execute count and
    // an open page show that no pad input gets through.
    step(kCancel, kCancel, kRight);
    EXPECT_EQ(page.mExecuted, executed) << "the page no longer steps";
    EXPECT_FALSE(page.isClosed()) << "cancel is not read";

    // A right click away from the panel while the focus is already released must not notify the
    // page again: the recorded focus changes end up as exactly one release and one return.
    mouse(0x10 | 0x2, {900.0f, 600.0f});
    step();
    mouse(0x8 | 0x1, onPanel);
    step();
    mouse(0);
    EXPECT_FALSE(mMenu.isFocusReleased());
    EXPECT_TRUE(Vx::sDebugMenu::isInputTakenNow());
    EXPECT_EQ(page.mFocus, (std::vector<bool>{true, false}));
}

TEST_F(DebugMenuTest, CancelClosesPagesUnlessTheLineIsEditing) {
    cDebugMenuRoot tree;
    TestPage& bottom = open(tree, 1);
    TestPage& top = open(tree, 2);
    step();
    // An editing line needs cancel for itself, to leave its edit, so the page must not close in
    // the same frame.
    top.getItem(0)->mEditing = 1;
    step(kCancel, kCancel);
    EXPECT_FALSE(top.isClosed()) << "the editing line takes cancel";
    EXPECT_TRUE(mMenu.isItemEditing());
    top.getItem(0)->mEditing = 0;
    // The result is set before the close because it is handed to the page underneath once the
    // closed page is taken off the tree.
    top.mResult = 5;
    // Closing takes two steps: this one marks the page closed, and the next removes it and reports
    // 5 to the page below. After that removal the reference to the top page must not be used.
    step(kCancel, kCancel);
    EXPECT_TRUE(top.isClosed());
    step();
    ASSERT_EQ(tree.getPages().size(), 1u);
    EXPECT_EQ(bottom.mChildResults, (std::vector<uint32_t>{5}));

    // The last page of a close-with-last-page tree closes the tree and stays for reopening.
    tree.mbCloseWithLastPage = 1;
    // Here the closed page is not removed: the following step deactivates the tree instead and
    // clears the page's closed state, so the tree can be opened again with its content.
    step(kCancel, kCancel);
    step();
    EXPECT_FALSE(tree.isActive());
    ASSERT_EQ(tree.getPages().size(), 1u);
    EXPECT_FALSE(bottom.isClosed());
    EXPECT_EQ(mMenu.getCurrentTree(), &tree) << "until the next step looks for another";
    step();
    EXPECT_EQ(mMenu.getCurrentTree(), nullptr);
}

// Trees are destroyed in each state in which the manager holds a pointer to them: pending, current
// and dragged. The step and draw after a deletion would run through any pointer that had been left
// behind.
TEST_F(DebugMenuTest, DeletedTreesLeaveNoPointerBehind) {
    {
        cDebugMenuRoot pending;
        EXPECT_EQ(mMenu.getPendingRoots().size(), 1u);
    }
    EXPECT_TRUE(mMenu.getPendingRoots().empty());
    step();
    EXPECT_TRUE(mMenu.getRoots().empty());

    auto current = std::make_unique<cDebugMenuRoot>();
    open(*current, 1);
    step();
    ASSERT_EQ(mMenu.getCurrentTree(), current.get());
    current.reset();
    EXPECT_EQ(mMenu.getCurrentTree(), nullptr);
    step();
    mMenu.draw();

    auto dragged = std::make_unique<cDebugMenuRoot>();
    dragged->mX = 100;
    dragged->mY = 100;
    // A title is needed because the drag starts on the title bar, and a page without one has no
    // bar. The bar begins 4 left of and 5 above the tree position, so the click at 120, 105 lands
    // on it.
    open(*dragged, 1).mTitle = "Drag";
    step();
    mouse(0x8 | 0x1, {120.0f, 105.0f});
    step();
    ASSERT_EQ(mMenu.getDraggedTree(), dragged.get());
    dragged.reset();
    EXPECT_EQ(mMenu.getDraggedTree(), nullptr);
    EXPECT_EQ(mMenu.getCurrentTree(), nullptr);
    step();
    mMenu.draw();
}

// --- panels ---

TEST_F(DebugMenuTest, TitleBarWidthCountsCellsAndAnEmptyTitleDrawsNoBar) {
    std::string wide;
    for (int i = 0; i < 20; ++i) wide += "\xE3\x81\x82";  // 20 two-cell characters, 60 bytes
    // Forty cells of 8 plus 32 make 352. The wide title is 60 bytes but also 40 cells, so counting
    // bytes would give 512. The short title needs only 72 and falls back to the page width of 256.
    const struct {
        std::string title;
        float width;
    } cases[] = {
        {"0123456789012345678901234567890123456789", 352.0f},  // 40 cells
        {wide, 352.0f},
        {"Short", 256.0f},  // the page width wins
    };
    for (const auto& c : cases) {
        cDebugMenuRoot tree;
        tree.mX = 100;
        tree.mY = 50;
        TestPage& page = open(tree, 2);
        page.mTitle = c.title;
        step();
        mMenu.draw();
        const auto drawn = rects();
        ASSERT_GE(drawn.size(), 2u);
        EXPECT_EQ(drawn[0]->mWidth, c.width) << c.title.size();
        EXPECT_EQ(drawn[0]->mX, 96.0f);
        EXPECT_EQ(drawn[0]->mY, 45.0f);
        EXPECT_EQ(drawn[0]->mHeight, 24.0f);
        EXPECT_EQ(drawn[1]->mWidth, c.width) << "the list is as wide as the bar";
        // Empties the recorded primitives, so that index 0 is the title bar again in the next
        // case.
        endFrame();
    }

    cDebugMenuRoot tree;
    open(tree, 2);
    step();
    mMenu.draw();
    const auto drawn = rects();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->mColor.value, 0xA0000000u) << "the list background only";
}

TEST_F(DebugMenuTest, PanelColoursPrioritiesAndLines) {
    // Occupies index 0 so that the tree index really enters the priorities below; with a single
    // tree the 16 per tree would be multiplied by zero and go untested.
    cDebugMenuRoot other;  // tree 0: the panel below is tree 1 of the list
    cDebugMenuRoot tree;
    tree.mX = 200;
    tree.mY = 100;
    TestPage& page = open(tree, 5, 3);
    page.mTitle = "Page";
    page.getItem(1)->mHeader = "Group";
    page.getItem(2)->mHeader = "Blue";
    page.getItem(2)->mHeaderStyle = 1;
    page.getItem(0)->mExtraSpacing = 4;
    step();
    mTime.timer.mTotalTime = 29.0f;  // blink |sin(90 degrees)| = 1
    step();
    mMenu.draw();

    const auto drawn = rects();
    const auto priorities = rectPriorities();
    ASSERT_EQ(drawn.size(), 5u);
    // Title bar (current, mouse away), list, scroll bar, the two header bars.
    EXPECT_EQ(drawn[0]->mColor.value, 0xC0000080u);
    EXPECT_EQ(priorities[0], 16u * 1 + 129);
    EXPECT_EQ(drawn[1]->mColor.value, 0xA0000000u);
    EXPECT_EQ(priorities[1], 16u * 1 + 130);
    // Three shown lines and two header lines of 16, the extra spacing of 4 and a margin of 8 give
    // 92. The scroll bar covers three of five items, so its height is 92 * 3 / 5 = 55.2.
    const float height = 16.0f * (3 + 2) + 4 + 8;
    EXPECT_EQ(drawn[1]->mHeight, height);
    EXPECT_EQ(drawn[1]->mY, 100.0f + 16.0f + 5.0f - 2.0f);
    EXPECT_EQ(drawn[2]->mColor.value, 0xC000FFFFu);
    EXPECT_EQ(drawn[2]->mWidth, 2.0f);
    EXPECT_FLOAT_EQ(drawn[2]->mHeight, height * 3.0f / 5.0f);
    EXPECT_EQ(priorities[2], 16u * 1 + 129);
    EXPECT_EQ(drawn[3]->mColor.value, 0xA060C060u);
    EXPECT_EQ(drawn[4]->mColor.value, 0xA06060C0u);

    const auto printed = texts();
    // Returns the first command whose text matches exactly, newline included. A miss records a
    // failure and yields a default command, so the remaining checks still run.
    auto find = [&printed](const std::string& text) {
        for (const auto& c : printed) {
            if (c.mText == text) return c;
        }
        ADD_FAILURE() << "not printed: " << text;
        return Vx::sPrint::COMMAND_T{};
    };
    EXPECT_EQ(find("Page").mColor, 0xFF80FF80u);
    EXPECT_EQ(find("Page").mX, 200);
    EXPECT_EQ(find("Group").mColor, 0xFF80FF80u);
    EXPECT_EQ(find("Blue").mColor, 0xFF80C0FFu);
    EXPECT_EQ(find("-> ").mColor, 0xFFFFC0C0u);
    EXPECT_EQ(find("item0*\n").mColor, 0xFFFFC0C0u);
    EXPECT_EQ(find("item1\n").mColor, 0xFFFFFFFFu);
    EXPECT_EQ(find("item1\n").mY, find("item0*\n").mY + 16 + 4 + 16) << "spacing, then the header line";
    // Three entries because the row limit shows three of the five lines; each is drawn under the
    // same print priority.
    EXPECT_EQ(page.mDrawPriorities, (std::vector<int16_t>{16 * 9, 16 * 9, 16 * 9}));
    EXPECT_EQ(mPrint.mPriorityOverride, -1);
    float x = 0.0f;
    float y = 0.0f;
    mPrint.getLocate(x, y);
    EXPECT_EQ(x, 16.0f) << "the pushed position was popped";
    endFrame();

    // Focus released: the bar and title turn grey.
    mMenu.setFocusReleased(true);
    mMenu.draw();
    EXPECT_EQ(rects()[0]->mColor.value, 0xC0303030u);
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts()[0].mText, "Page");
    EXPECT_EQ(texts()[0].mColor, 0xFFA0A0A0u);
    endFrame();

    key(Vx::sKeyboard::KEY_CTRL, true);
    // Ctrl with F12, counted from F1, hides everything. No step runs between the key and draw(),
    // so the key state must be read while drawing.
    key(Vx::sKeyboard::KEY_F1 + 11, true);
    mMenu.draw();
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(rects().empty());
}

TEST_F(DebugMenuTest, DraggingTheTitleBarStopsAtTheScreenEdges) {
    cDebugMenuRoot tree;
    tree.mbCentreRequest = 1;
    TestPage& page = open(tree, 1);
    page.mTitle = "Drag";
    step();
    // Half the screen minus half the panel: 640 - 128 = 512 across, and 360 - 16 = 344 down for a
    // panel 32 high.
    EXPECT_EQ(tree.mX, 1280 / 2 - 256 / 2);
    EXPECT_EQ(tree.mY, 720 / 2 - (8 + 24) / 2);
    const Vx::Vec2 onTitle{static_cast<float>(tree.mX + 10), static_cast<float>(tree.mY + 5)};
    // The cases run in order on one drag. The first pushes the panel to 1264, 704, leaving 16
    // pixels on screen, and the second starts from there and is stopped at 1, 1.
    const struct {
        Vx::Vec2 move;
        int16_t x, y;
    } cases[] = {{{5000.0f, 5000.0f}, 1280 - 16, 720 - 16}, {{-9000.0f, -9000.0f}, 1, 1}};
    // The click frame carries no movement; it only starts the drag.
    mouse(0x8 | 0x1, onTitle);
    step();
    EXPECT_TRUE(tree.mbDragging);
    EXPECT_FALSE(tree.mbCentreRequest);
    for (const auto& c : cases) {
        // Reset so that each dragging frame has to lock the cameras itself; otherwise the same
        // mouse movement would also turn the view.
        mCameras.mLockBits = 0;
        // The pointer position stays where the drag began although the panel has moved away from
        // it: a running drag follows the movement alone and does not need the pointer over the
        // bar.
        mouse(0x1, onTitle, c.move);
        step();
        EXPECT_EQ(tree.mX, c.x);
        EXPECT_EQ(tree.mY, c.y);
        EXPECT_EQ(mCameras.mLockBits & Vx::sCamera::LOCK_ALL, Vx::sCamera::LOCK_ALL);
    }
    mouse(0);
    step();
    EXPECT_FALSE(tree.mbDragging);
}

// --- list printer and printers ---

TEST_F(DebugMenuTest, ListPrinterLineAndPopUpForms) {
    std::vector<std::string> captured;
    // The callback refers to a local vector, so it has to be removed before the test ends. It is
    // removed even earlier here, because the pop-up part reads the print system's own commands.
    Vx::debug_print::setCapture([&captured](uint32_t, const char* text) { captured.emplace_back(text); });
    const std::vector<std::string> entries = {"Apple", "Pear", "Plum"};
    cDebugMenuRoot tree;
    TestPage& page = open(tree, 1);
    Vx::cDebugMenuList list;
    list.mpPage = &page;
    list.mpEntries = &entries;
    list.mpLabel = "Fruit : ";
    list.mFirstNumber = 1;
    // Index 1 is shown as 2 because numbering starts at 1. A last number of 0 means the entry
    // count, 3, while 9 is printed as given. Index 3 is past the end and prints a marker instead
    // of reading the entries, and a missing suffix still leaves the space before the newline.
    const struct {
        int32_t index, last;
        const char* suffix;
        const char* text;
    } cases[] = {
        {1, 0, "kg", "Fruit : 2/3 [Pear] kg\n"},
        {3, 0, nullptr, "Fruit : 4/3 [OVERFLOW] \n"},
        {0, 9, nullptr, "Fruit : 1/9 [Apple] \n"},
    };
    for (const auto& c : cases) {
        captured.clear();
        list.mIndex = c.index;
        list.mLastNumber = c.last;
        list.mpSuffix = c.suffix;
        list.print();
        ASSERT_EQ(captured.size(), 1u);
        EXPECT_EQ(captured[0], c.text);
    }
    Vx::debug_print::setCapture({});

    // On the cursor line of the current tree the eleven entries around the choice pop up.
    list.mbCursor = 1;
    list.mIndex = 1;
    list.mLastNumber = 0;
    list.mpSuffix = "kg";
    list.mColor = static_cast<int32_t>(0xFF4080C0u);
    mPrint.pushLocate(100.0f, 300.0f);
    list.print();
    mPrint.popLocate();
    std::vector<std::string> block;
    for (const auto& c : texts()) {
        // The pop-up's lines are picked out by their colour, and the separate newline commands are
        // dropped so that one string stays per row.
        if (c.mColor == 0xFFFFC500u && c.mText != "\n") block.push_back(c.mText);
    }
    // The choice is the sixth of eleven rows. With index 1 the rows stand for entries -4 to 6, so
    // four are empty above Apple and four below Plum.
    const std::vector<std::string> expected = {"", "", "", "", "  1 Apple", "  2 Pear", "  3 Plum", "", "", "", ""};
    EXPECT_EQ(block, expected);
    const auto drawn = rects();
    ASSERT_EQ(drawn.size(), 2u);
    // The box starts 4 left of the text that follows the label, five lines of 16 above the cursor
    // line. It is nine cells plus 8 wide, from the longest row "  1 Apple", and 176 high for
    // eleven rows.
    const float label = 8.0f * 8;  // "Fruit : "
    EXPECT_EQ(drawn[0]->mX, 100.0f + label - 4.0f);
    EXPECT_EQ(drawn[0]->mY, 300.0f - 80.0f);
    EXPECT_EQ(drawn[0]->mWidth, 9.0f * 8 + 8);
    EXPECT_EQ(drawn[0]->mHeight, 32.0f * 5 + 16);
    EXPECT_EQ(drawn[0]->mColor.value, 0xC0000050u);
    // Half of each colour channel of the line colour, 40 80 C0 becoming 20 40 60, with the alpha
    // lowered from FF to BF.
    EXPECT_EQ(drawn[1]->mColor.value, 0xBF204060u);
    EXPECT_EQ(rectPriorities(), (std::vector<uint32_t>{127, 126}));
    const auto printed = texts();
    EXPECT_EQ(printed.back().mText, "\n");
    EXPECT_EQ(printed[printed.size() - 2].mText, "kg");
    // The suffix goes to the right of the box: 100 + 64 for the label + 72 for the widest row + 12
    // = 248.
    EXPECT_EQ(printed[printed.size() - 2].mX, static_cast<int16_t>(100 + label + 9 * 8 + 12));
}

TEST_F(DebugMenuTest, PrintersFormatByPrecisionAndHighlightTheSelectedComponent) {
    std::vector<std::pair<uint32_t, std::string>> captured;
    Vx::debug_print::setCapture([&captured](uint32_t color, const char* text) { captured.emplace_back(color, text); });
    cDebugMenuItem item(0);
    const Vx::Vec3 v{1.23456f, -2.5f, 300.0f};
    // Precisions 0 to 3 print that many decimals in a field of five, and 4 to 7 print 0 to 3
    // decimals in a field of six. 8 gives four decimals and 9 gives six.
    const struct {
        uint8_t precision;
        const char* x;
    } cases[] = {{0, "    1"}, {1, "  1.2"}, {2, " 1.23"}, {3, "1.235"}, {4, "     1"},
                 {5, "   1.2"}, {6, "  1.23"}, {7, " 1.235"}, {8, "1.2346"}, {9, "1.234560"}};
    for (const auto& c : cases) {
        captured.clear();
        item.printVector3(c.precision, "V ", v, false, 0xFF00FF00u);
        // Label, x, comma, y, comma, z and newline are printed separately, so that each can have
        // its own colour.
        ASSERT_EQ(captured.size(), 7u);
        EXPECT_EQ(captured[1].second, c.x) << int{c.precision};
    }

    constexpr uint32_t kLine = 0xFFFF8080u;
    captured.clear();
    // Selects y. Only that number and the comma after it share the label's line colour; the other
    // components stay white.
    item.mComponent = 1;
    item.printVector3(2, "V ", v, true, kLine);
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {kLine, "V "}, {0xFFFFFFFFu, " 1.23"}, {0xFFFFFFFFu, ","}, {kLine, "-2.50"}, {kLine, ","},
        {0xFFFFFFFFu, "300.00"}, {0xFFFFFFFFu, "\n"}};
    EXPECT_EQ(captured, expected);

    captured.clear();
    item.printColor("C ", Vx::Color(10, 20, 30, 40), true, kLine, true);
    ASSERT_EQ(captured.size(), 10u);
    // The sample mark is printed in the colour itself, 10, 20, 30 as 0A 14 1E, but with full alpha
    // in place of its 40, so that a transparent colour can still be seen.
    EXPECT_EQ(captured[1], (std::pair<uint32_t, std::string>{0xFF0A141Eu, "* "}));
    EXPECT_EQ(captured[2].first, 0xFFFFFFFFu);
    EXPECT_EQ(captured[4], (std::pair<uint32_t, std::string>{kLine, " 20"}));
    key('a', true);
    captured.clear();
    item.printColor("C ", Vx::Color(10, 20, 30, 40), true, kLine, true);
    EXPECT_EQ(captured[2].first, kLine) << "A held lights every component";
    Vx::debug_print::setCapture({});
}

// --- editors ---

TEST_F(DebugMenuTest, DragEditorsMoveOnlyWithShiftAndACameraAndTakeTheMouse) {
    Vx::tCamera camera(0);
    camera.mPosition = Vx::Vec3{0.0f, 0.0f, 10.0f};
    camera.mTarget = Vx::Vec3{};
    // Must follow the position and target, since the drag directions come from the camera. It
    // looks along the z axis, so sideways movement changes x and leaves y alone.
    camera.updateMatrices();
    cDebugMenuItem item(0);
    const Vx::Vec2 move{10.0f, 0.0f};
    const struct {
        bool shift;
        const Vx::tCamera* camera;
        bool moves;
    } cases[] = {{false, &camera, false}, {true, nullptr, false}, {true, &camera, true}};
    for (const auto& c : cases) {
        key(Vx::sKeyboard::KEY_SHIFT, c.shift);
        mouse(0x1, {}, move);
        // Cleared just before the first editor, and checked before the others run, so the lock
        // bits tell only whether that editor took the mouse.
        mCameras.mLockBits = 0;
        Vx::Vec3 position{1.0f, 2.0f, 3.0f};
        item.editVector3Drag(position, 0.0f, c.camera);
        EXPECT_EQ(position.x != 1.0f, c.moves) << c.shift << (c.camera != nullptr);
        EXPECT_EQ(position.y, 2.0f) << "right is not held";
        EXPECT_EQ((mCameras.mLockBits & Vx::sCamera::LOCK_ALL) != 0, c.moves);

        float pair[2] = {1.0f, 2.0f};
        item.editVector2Drag(pair, 0.0f, c.camera);
        EXPECT_EQ(pair[0] != 1.0f, c.moves);

        Vx::Vec3 placed{0.0f, 0.0f, 0.0f};
        item.editPositionDrag(placed, 0, c.camera);
        EXPECT_EQ(!Vx::Vec3::isNearlyZero(placed), c.moves);
    }

    // 0.2 degrees per unit of horizontal movement, about the camera's up axis.
    key(Vx::sKeyboard::KEY_SHIFT, true);
    Vx::Vec3 direction{2.0f, 0.0f, 0.0f};
    mouse(0x1, {}, {10.0f, 0.0f});
    item.editDirectionDrag(direction, &camera);
    EXPECT_NEAR(direction.length(), 2.0f, 1e-5f);
    // Both vectors have length 2, so dividing the dot product by 4 gives the cosine of the turn.
    // Ten units of movement at 0.2 degrees make 2 degrees.
    const float turned = std::acos(Vx::Vec3::dot(direction, Vx::Vec3{2.0f, 0.0f, 0.0f}) / 4.0f) * Vx::kRadToDeg;
    EXPECT_NEAR(turned, 2.0f, 1e-3f);
    EXPECT_NEAR(direction.y, 0.0f, 1e-5f) << "the turn is about the up axis";
    mouse(0x2, {}, {10.0f, 0.0f});
    // The comparison is exact: without the left button the vector must not even be rotated by zero
    // and rescaled, which could change its last digits.
    const Vx::Vec3 before = direction;
    item.editDirectionDrag(direction, &camera);
    EXPECT_EQ(direction, before) << "without the left button nothing turns";
}

}  // namespace
}  // namespace yoha::test
