/*
 * Drives the list menu through whole frames of pad and mouse input and checks what it does with
 * cursor, window, columns, highlight, scroll bar, help text and layout keys. Rows go into a menu
 * first, then buildSelectList() makes the slots that show them; mTopRow is the first shown row in
 * the window and mCursor counts slots from there, leaving out a title row. The fixture's frame()
 * feeds one frame of repeat, trigger and mouse masks and returns how many sounds were played. Many
 * tests run one frame without input first, so that the rows are in their slots before anything is
 * measured.
 */
#include "widget/tHudMenu.h"

#include <gtest/gtest.h>

#include "HudMenuSupport.h"
#include "debug/cDebugMenuRoot.h"
#include "widget/tHudFont.h"
#include "widget/tHudScrollBar.h"
#include "widget/tHudTexture.h"

namespace {

using Vx::cHudMenuColumnTexture;
using Vx::cHudMenuRowData;
using Vx::HUD_MENU_COLUMN_LAYOUT_T;
using Vx::tHudBase;
using Vx::tHudMenu;

constexpr uint32_t kUp = tHudMenu::kUp;
constexpr uint32_t kDown = tHudMenu::kDown;
constexpr uint32_t kLeft = tHudMenu::kLeft;
constexpr uint32_t kRight = tHudMenu::kRight;
constexpr uint32_t kWheelUp = Vx::sMouse::FLAG_WHEEL_FORWARD;
constexpr uint32_t kWheelDown = Vx::sMouse::FLAG_WHEEL_BACK;

// Adds menus with several picture columns to the shared fixture, for the tests that need a column
// cursor or cells to point at.
class HudMenuTest : public yoha::test::HudMenuFixture {
protected:
    // A row of one picture column of a width.
    static cHudMenuColumnTexture* addPicture(cHudMenuRowData& row, float width, uint32_t id = 100) {
        auto* column = row.addColumn<cHudMenuColumnTexture>();
        // The picture is 20 units high, less than the 28 units of a slot, so only its width
        // matters to the tests.
        column->mImages.push_back({width, 20.0f, id, 0.0f, 0.0f, 1.0f, 1.0f});
        return column;
    }
    // A menu whose rows have three selectable picture columns.
    tHudMenu* makeGridMenu(uint32_t rows, uint8_t slots) {
        // The rows come first, then the selectable flags, then start() and the slots, so both
        // later calls see finished rows and columns.
        tHudMenu* menu = makeMenu();
        for (uint32_t i = 0; i < rows; ++i) {
            cHudMenuRowData* row = menu->addRow();
            for (int k = 0; k < 3; ++k) addPicture(*row, 20.0f);
        }
        for (auto& entry : menu->mColumnLayout) entry.mFlags |= HUD_MENU_COLUMN_LAYOUT_T::FLAG_SELECTABLE;
        menu->start();
        menu->buildSelectList(slots);
        return menu;
    }
};

// The selected row is mTopRow + mCursor. With 10 rows in 4 slots the window stops at top 6: cursor
// 3 there is row 9, and one more step down wraps to 0, 0. Up from row 0 goes to cursor 3, top 6.
// With 2 rows in 4 slots the wrap ends at cursor 1, the last row, not in an empty slot.
TEST_F(HudMenuTest, CursorMovesWrapAndScrollTheWindow) {
    struct Case {
        const char* what;
        uint32_t rows;
        uint8_t slots;
        int8_t cursor;
        int16_t top;
        uint32_t repeat, mouse;
        int8_t wantCursor;
        int16_t wantTop;
    };
    const Case cases[] = {
        {"up from the first of three", 3, 3, 0, 0, kUp, 0, 2, 0},
        {"down from the last of three", 3, 3, 2, 0, kDown, 0, 0, 0},
        {"down at the window's edge scrolls", 10, 4, 3, 2, kDown, 0, 3, 3},
        {"down from the last row wraps", 10, 4, 3, 6, kDown, 0, 0, 0},
        {"up from the first row wraps", 10, 4, 0, 0, kUp, 0, 3, 6},
        {"up with fewer rows than slots", 2, 4, 0, 0, kUp, 0, 1, 0},
        {"no rows", 0, 4, 0, 0, kUp, 0, 0, 0},
        {"no rows, down", 0, 4, 0, 0, kDown, 0, 0, 0},
        {"wheel up and down in one frame", 10, 4, 1, 2, 0, kWheelUp | kWheelDown, 3, 2},
        {"wheel up at the top wraps", 10, 4, 0, 0, 0, kWheelUp, 3, 6},
    };
    for (const Case& c : cases) {
        tHudMenu* menu = makeListMenu(c.rows, c.slots);
        frame(*menu);
        // Cursor and window are set by hand after the first frame, so each case starts from its
        // own state whatever that frame did.
        menu->mCursor = c.cursor;
        menu->mTopRow = c.top;
        frame(*menu, c.repeat, 0, c.mouse);
        EXPECT_EQ(menu->mCursor, c.wantCursor) << c.what;
        EXPECT_EQ(menu->mTopRow, c.wantTop) << c.what;
        menu->kill();
    }
}

// A page is as long as the window, 4 rows, and stops at the ends: top 0 goes to 4, then to 6
// rather than 8. When the window cannot move further, the next press takes the cursor to the last
// slot, and only the one after that wraps to the start. Left mirrors this, with top 6, 2, 0. Each
// press plays one sound, even if only the cursor moved.
TEST_F(HudMenuTest, PagingWithLeftAndRight) {
    tHudMenu* menu = makeListMenu(10, 4);
    menu->mMenuFlags |= tHudMenu::MENU_PAGE_SCROLL_LR;
    frame(*menu);
    const struct {
        uint32_t repeat;
        int8_t cursor;
        int16_t top;
    } steps[] = {
        {kRight, 0, 4}, {kRight, 0, 6}, {kRight, 3, 6},
        {kRight, 0, 0}, {kLeft, 3, 6},  // at the top, left wraps to the end
        {kLeft, 3, 2},  {kLeft, 3, 0},  {kLeft, 0, 0},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(frame(*menu, step.repeat), 1);
        EXPECT_EQ(menu->mCursor, step.cursor);
        EXPECT_EQ(menu->mTopRow, step.top);
    }
}

TEST_F(HudMenuTest, TitleRowTakesTheFirstSlotOutsideTheCursor) {
    tHudMenu* menu = makeMenu();
    menu->createTitleRow();
    for (int i = 0; i < 5; ++i) menu->addRow();
    menu->buildSelectList(4);
    EXPECT_EQ(menu->getCursorSlotCount(), 3);
    // Four slots of 28 with three gaps of 8, the title slot counted.
    EXPECT_FLOAT_EQ(menu->mHeight, 4 * 28.0f + 3 * 8.0f);
    // The title row stays in slot 0 while the cursor counts from slot 1. With three cursor slots
    // for five rows, up from the first row gives cursor 2 and top 2, which is row 4.
    frame(*menu);
    EXPECT_EQ(menu->getSlots()[0].mpRow, menu->getTitleRow());
    EXPECT_EQ(menu->getCursorRow(), menu->getRows()[0].get());
    frame(*menu, kUp);
    EXPECT_EQ(menu->mCursor, 2);
    EXPECT_EQ(menu->mTopRow, 2);
    frame(*menu);
    EXPECT_EQ(menu->getCursorRow(), menu->getRows()[4].get());
    // Six steps down go past the end of the five rows, so the wrap is covered too; the cursor must
    // not land on the title at any step.
    for (int i = 0; i < 6; ++i) {
        frame(*menu, kDown);
        EXPECT_NE(menu->getCursorRow(), menu->getTitleRow());
        EXPECT_EQ(menu->getSlots()[0].mpRow, menu->getTitleRow());
    }
}

// The height is slots x 28 plus 8 for each gap between them, plus the footer once and the outer
// frame and margin twice. Four slots give 136; with frame 12 and margin 6 that becomes 136 + 24 +
// 12 = 172. A footer also sets MENU_CALC_TITLE_HEIGHT, and a slot count of 0 sets
// MENU_SYNC_ROW_DATA.
TEST_F(HudMenuTest, SlotListHeights) {
    struct Case {
        bool title;
        float footer, frameOut, marginY;
        uint8_t slots;
        float height;
        bool calcTitle;
        size_t slotCount;
    };
    const Case cases[] = {
        {false, 0, 0, 0, 4, 4 * 28 + 3 * 8, false, 4},
        {false, 10, 0, 0, 4, 4 * 28 + 3 * 8 + 10, true, 4},
        {true, 0, 12, 6, 4, 4 * 28 + 3 * 8 + 24 + 12, false, 4},
        // 0 slots: one per shown row, plus the title slot.
        {true, 10, 0, 0, 0, 6 * 28 + 5 * 8 + 10, true, 6},
        {false, 0, 0, 0, 0, 5 * 28 + 4 * 8, false, 5},
    };
    for (const Case& c : cases) {
        tHudMenu* menu = makeMenu();
        if (c.title) menu->createTitleRow();
        for (int i = 0; i < 5; ++i) menu->addRow();
        menu->mFooterSize = c.footer;
        menu->mFrameOutSize = c.frameOut;
        menu->mFrameMargin.y = c.marginY;
        // The sizes above must be set before this call, because it works out the height from them.
        menu->buildSelectList(c.slots);
        EXPECT_FLOAT_EQ(menu->mHeight, c.height) << int(c.slots) << " " << c.title;
        EXPECT_EQ((menu->mMenuFlags & tHudMenu::MENU_CALC_TITLE_HEIGHT) != 0, c.calcTitle);
        EXPECT_EQ(menu->getSlots().size(), c.slotCount);
        EXPECT_EQ((menu->mMenuFlags & tHudMenu::MENU_SYNC_ROW_DATA) != 0, c.slots == 0);
        menu->kill();
    }
}

TEST_F(HudMenuTest, SyncedSlotsFollowAHiddenRowTheNextFrame) {
    // A slot count of 0 ties the number of slots to the number of shown rows, which is five here.
    tHudMenu* menu = makeListMenu(5, 0);
    frame(*menu);
    menu->mCursor = 4;
    frame(*menu);
    cHudMenuRowData* last = menu->getRows()[4].get();
    EXPECT_EQ(menu->getCursorRow(), last);
    // Hiding the row under the cursor leaves four slots, so cursor 4 would point past them; the
    // menu goes back to cursor 0 and top 0.
    last->mbShown = 0;
    frame(*menu);
    EXPECT_EQ(menu->getSlots().size(), 4u);
    EXPECT_EQ(menu->mCursor, 0);
    EXPECT_EQ(menu->mTopRow, 0);
    for (const auto& slot : menu->getSlots()) EXPECT_NE(slot.mpRow, last);
    // Rows after a hidden one still reach the window.
    menu->getRows()[1]->mbShown = 0;
    // Now rows 0, 2, 3 and 4 are shown, so the slots close up over row 1: slot 1 holds row 2 and
    // slot 3 holds row 4.
    last->mbShown = 1;
    frame(*menu);
    ASSERT_EQ(menu->getSlots().size(), 4u);
    EXPECT_EQ(menu->getSlots()[1].mpRow, menu->getRows()[2].get());
    EXPECT_EQ(menu->getSlots()[3].mpRow, last);
}

// Width 0 turns on MENU_AUTO_WIDTH when the layout is read. The menu then takes its widest content
// plus frame and margin on both sides: 70 + 2 x (10 + 5) = 100. A title counts with its scale, so
// 100 x 1.5 = 150 beats the 70 of the rows and gives 180.
TEST_F(HudMenuTest, WidthZeroAfterReadingFollowsContentAndTitle) {
    tHudMenu* menu = makeMenu(0.0f);
    menu->readJson(parse("\"Rows\": \"3\""));
    EXPECT_NE(menu->mMenuFlags & tHudMenu::MENU_AUTO_WIDTH, 0);
    EXPECT_EQ(menu->getSlots().size(), 3u);
    menu->mFrameOutSize = 10.0f;
    menu->mFrameMargin.x = 5.0f;
    addPicture(*menu->addRow(), 50.0f);
    addPicture(*menu->addRow(), 70.0f);
    frame(*menu);
    EXPECT_FLOAT_EQ(menu->mWidth, 70.0f + 30.0f);
    // A wider title text wins.
    menu->createTitle();
    menu->getTitleFont()->mWidth = 100.0f;
    menu->getTitleFont()->mScale[0].setValue(1.5f);
    frame(*menu);
    EXPECT_FLOAT_EQ(menu->mWidth, 150.0f + 30.0f);
}

TEST_F(HudMenuTest, WithoutHighlightTheMenuTakesNoInput) {
    tHudMenu* menu = makeListMenu(5, 3);
    menu->readJson(parse("\"bSelect\": \"0\""));
    EXPECT_EQ(menu->getSelect(), nullptr);
    frame(*menu);
    // Cleared so that the check below sees only a lock asked for in the next frame.
    mHud->mLockRequest = 0;
    EXPECT_EQ(frame(*menu, kDown, Vx::iHudMenuColumn::kDecide), 0);
    EXPECT_EQ(menu->mCursor, 0);
    EXPECT_EQ(menu->mButtons[1], 0u);
    EXPECT_EQ(mHud->mLockRequest, 0);
    EXPECT_FALSE(menu->isMouseTarget());
}

// Slots 0, 1 and 3 of mButtons hold the masks the menu took this frame. A menu that takes input
// also asks the HUD for a lock, while one that is blocked or inactive clears its masks and asks
// for none.
TEST_F(HudMenuTest, InputLocksButtonsAndCopiesTheMasks) {
    tHudMenu* menu = makeListMenu(5, 3);
    Vx::cPadButton& merged = mPad->getMerged();
    frame(*menu);
    merged.mRelease = 0;
    mHud->mLockRequest = 0;
    frame(*menu, kDown, 0x08000000u);
    EXPECT_EQ(mHud->mLockRequest, 1);
    // The helper's trigger bit shows up in masks 0 and 1 and the repeat bit in masks 0 and 3, so a
    // swapped copy would be noticed.
    EXPECT_EQ(menu->mButtons[0], kDown | 0x08000000u);
    EXPECT_EQ(menu->mButtons[1], 0x08000000u);
    EXPECT_EQ(menu->mButtons[3], kDown);
    EXPECT_EQ(menu->mCursor, 1);

    // An open debug tree takes the input: masks cleared, no lock, no move.
    Vx::cDebugMenuRoot tree;
    mDebugMenu->setCurrentTree(&tree);
    mHud->mLockRequest = 0;
    frame(*menu, kDown, 0x08000000u);
    EXPECT_EQ(mHud->mLockRequest, 0);
    for (uint32_t mask : menu->mButtons) EXPECT_EQ(mask, 0u);
    EXPECT_EQ(menu->mCursor, 1);
    EXPECT_FALSE(menu->isMouseTarget());
    // Handed back to the game, the menu takes it again.
    mDebugMenu->setFocusReleased(true);
    frame(*menu, kDown);
    EXPECT_EQ(menu->mCursor, 2);
    // The tree is a local variable, so the debug menu has to let go of it before the test ends.
    mDebugMenu->setCurrentTree(nullptr);

    // Without MENU_ACTIVE the menu behaves as under the debug tree: no lock, empty masks and the
    // cursor left at 2.
    menu->mMenuFlags &= ~tHudMenu::MENU_ACTIVE;
    mHud->mLockRequest = 0;
    frame(*menu, kDown);
    EXPECT_EQ(mHud->mLockRequest, 0);
    EXPECT_EQ(menu->mButtons[3], 0u);
    EXPECT_EQ(menu->mCursor, 2);
}

// A sound belongs to a change of position, not to a key press: a frame plays one sound however
// many of cursor, top row and column change, and none if all stay. Down and up together still
// count as one move, from cursor 1 back to 0.
TEST_F(HudMenuTest, CursorSoundOnEveryMoveOfCursorTopOrColumn) {
    tHudMenu* menu = makeGridMenu(10, 4);
    frame(*menu);
    const struct {
        uint32_t repeat, mouse;
        int sounds;
    } steps[] = {
        {0, 0, 0},            // nothing moves
        {kDown, 0, 1},        // cursor
        {kDown | kUp, 0, 1},  // up wins
        {kRight, 0, 1},       // column
        {0, kWheelUp, 1},    {0, 0, 0},
    };
    for (const auto& step : steps) EXPECT_EQ(frame(*menu, step.repeat, 0, step.mouse), step.sounds);
    // Only the top row moves: cursor 3 at the window's edge scrolls.
    menu->mCursor = 3;
    // This frame lets the hand-made change of cursor and window settle, and top is read again
    // afterwards, so the next call counts only the sound of the scroll.
    menu->mTopRow = 2;
    frame(*menu);
    const int16_t top = menu->mTopRow;
    EXPECT_EQ(frame(*menu, kDown), 1);
    EXPECT_EQ(menu->mCursor, 3);
    EXPECT_EQ(menu->mTopRow, top + 1);
    // Without sound preset 0, or with no pool, nothing plays.
    mRig.audio->setDefaultPool(nullptr);
    EXPECT_EQ(frame(*menu, kDown), 0);
}

// The menu dims itself, and its cells follow through the brightness chain of their parents.
// MENU_NO_INACTIVE_DARK brings the cell back to full brightness although the menu is still
// inactive.
TEST_F(HudMenuTest, InactiveMenusDimTheirColumns) {
    tHudMenu* menu = makeGridMenu(3, 3);
    frame(*menu);
    const tHudBase* cell = menu->getRows()[1]->mColumns[2]->getHud();
    EXPECT_FLOAT_EQ(cell->getChainBrightness(), 1.0f);
    menu->mMenuFlags &= ~tHudMenu::MENU_ACTIVE;
    frame(*menu);
    EXPECT_FLOAT_EQ(menu->mBrightness, 0.3333f);
    EXPECT_FLOAT_EQ(cell->getChainBrightness(), 0.3333f);
    menu->mMenuFlags |= tHudMenu::MENU_NO_INACTIVE_DARK;
    frame(*menu);
    EXPECT_FLOAT_EQ(cell->getChainBrightness(), 1.0f);
}

// The bar is made only when there are more rows than cursor slots. With ten rows, five slots and a
// title, the bar gets a total of 10 and 4 visible; the title slot is left out of the count and
// moves the bar down by 28 + 8 = 36 units.
TEST_F(HudMenuTest, ScrollBarWhenRowsOutnumberSlots) {
    tHudMenu* fits = makeListMenu(3, 3);
    frame(*fits);
    EXPECT_EQ(fits->getScrollBar(), nullptr);
    EXPECT_FALSE(fits->isScrollable());

    tHudMenu* menu = makeMenu();
    menu->DrawPriority = 100;
    menu->createTitleRow();
    for (int i = 0; i < 10; ++i) menu->addRow();
    menu->buildSelectList(5);
    frame(*menu);
    Vx::tHudScrollBar* bar = menu->getScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(menu->isScrollable());
    EXPECT_EQ(bar->getParent(), menu);
    EXPECT_EQ(bar->DrawPriority, 98);
    EXPECT_EQ(bar->mAttachPlace, 5);
    EXPECT_FLOAT_EQ(bar->mTopOffset, 36.0f);
    EXPECT_FLOAT_EQ(bar->mTotal, 10.0f);
    EXPECT_FLOAT_EQ(bar->mVisible, 4.0f);
    EXPECT_FLOAT_EQ(bar->mPosition, 0.0f);
    // Up from the first row wraps to the end, and the bar follows the top row: 10 - 4 = 6.
    frame(*menu, kUp);
    EXPECT_FLOAT_EQ(bar->mPosition, 6.0f);
    std::vector<tHudBase*> children;
    menu->collectChildren(children);
    EXPECT_NE(std::find(children.begin(), children.end(), bar), children.end());
    menu->kill();
    EXPECT_GE(bar->getState(), Vx::Task::STATE_DYING);

    // Priority 1 clamps at 0, no title row: no top offset.
    tHudMenu* low = makeListMenu(5, 2);
    // The bar is drawn two priorities below its menu, 98 for 100 above; here 1 - 2 would be
    // negative, so it stays at 0.
    low->DrawPriority = 1;
    frame(*low);
    ASSERT_NE(low->getScrollBar(), nullptr);
    EXPECT_EQ(low->getScrollBar()->DrawPriority, 0);
    EXPECT_FLOAT_EQ(low->getScrollBar()->mTopOffset, 0.0f);
}

// Rows 0 and 2 have a help text and row 1 has none, so two steps down cover setting, clearing and
// setting again.
TEST_F(HudMenuTest, HelpTextFollowsTheRowUnderTheCursor) {
    tHudMenu* menu = makeListMenu(3, 3);
    auto* help = dynamic_cast<Vx::tHudFont*>(
        Vx::cHudCreatorGroup(Vx::hashString("Font"), mHud->findGroup(0), 7).create());
    menu->mpHelpText = help;
    menu->getRows()[0]->setHelp("Text/Help.csv", "First");
    menu->getRows()[2]->setHelp("Text/Help.csv", "Third");
    frame(*menu);
    EXPECT_EQ(help->mCsvCode, "First");
    // Overwriting the text by hand would be undone if the menu fetched the help anew in every
    // frame; it stays because the row has not changed.
    help->replaceText("kept");
    frame(*menu);
    EXPECT_EQ(help->getText(), "kept");  // the same help is not fetched again
    frame(*menu, kDown);
    EXPECT_TRUE(help->getText().empty());
    frame(*menu, kDown);
    EXPECT_EQ(help->mCsvPath, "Text/Help.csv");
    EXPECT_EQ(help->mCsvCode, "Third");
}

// The mouse pick comes before the pad: the widget reported by the HUD is looked up among the
// cells, and its row and column become the cursor. Only left and right still apply on top of that
// in the same frame.
TEST_F(HudMenuTest, HoverPicksRowAndColumnAndColumnsWrap) {
    tHudMenu* menu = makeGridMenu(6, 4);
    frame(*menu);
    // Right and left wrap over the three selectable columns.
    frame(*menu, kLeft);
    EXPECT_EQ(menu->mColumnCursor, 2);
    frame(*menu, kRight);
    EXPECT_EQ(menu->mColumnCursor, 0);

    // The reported widget: row 2's second cell (window slot 2).
    const tHudBase* cell = menu->getRows()[2]->mColumns[1]->getHud();
    mHud->mMouseOver = 1;
    // Cells are matched by widget id. Row 2's cell at index 1 gives cursor 2 and column 1, one
    // move and so one sound.
    mHud->mMouseOverId[0] = cell->getId();
    EXPECT_EQ(frame(*menu), 1);
    EXPECT_EQ(menu->mCursor, 2);
    EXPECT_EQ(menu->mColumnCursor, 1);
    // Hover overrides up and down; right moves on from the hovered column.
    frame(*menu, kDown | kRight);
    EXPECT_EQ(menu->mCursor, 2);
    EXPECT_EQ(menu->mColumnCursor, 2);
    // A widget that is no cell falls through to the pad.
    mHud->mMouseOverId[0] = menu->getId();
    frame(*menu, kDown);
    EXPECT_EQ(menu->mCursor, 3);
    mHud->mMouseOver = 0;
}

TEST_F(HudMenuTest, HighlightFollowsCursorColumnAndScrollBar) {
    auto select = std::make_unique<Vx::cHudPresetSelect>();
    select->mColorAnm = 10;
    select->mColor[0] = Vx::Color(0xFFFFFFFFu);
    select->mColor[1] = Vx::Color(0xFF808080u);
    // The preset has to be in the HUD before setup() below builds the highlight's widget and
    // starts its blink from the two colours.
    mHud->mPresets.push_back(std::move(select));
    tHudMenu* menu = makeGridMenu(6, 4);
    menu->mWidth = 400.0f;
    menu->mFrameOutSize = 10.0f;
    menu->mFrameMargin = Vx::Vec2(5.0f, 6.0f);
    menu->getSelect()->mPositionOffset = Vx::Vec3(1.0f, 2.0f, 3.0f);
    menu->getSelect()->mSizeOffset = Vx::Vec2(4.0f, 6.0f);
    menu->getSelect()->setup();
    Vx::tHudTexture* light = menu->getSelect()->getWidget();
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->mColor[0].isActive());
    frame(*menu);
    ASSERT_NE(menu->getScrollBar(), nullptr);
    menu->getScrollBar()->mWidth = 16.0f;
    menu->getScrollBar()->mMargin = 4.0f;
    // The scroll bar exists only after a first frame, so its width and margin are set between two
    // frames, and this one places the highlight with them.
    frame(*menu, kDown | kRight);
    // Inner width 370 over three columns; scroll bar (margin 4, width 16) shifts by -12.
    const float share = 370.0f / 3.0f;
    EXPECT_FLOAT_EQ(light->mPos[0].mCurrent, -12.0f + share - share * 0.5f + 1.0f);
    // Frame 10 and margin 6 lead to the first slot and 36 is one slot further for cursor 1. The
    // highlight starts 2 units above its slot, and the last 2 is the y offset, giving 52. Its
    // height is 28 + 2 + 6 = 36, where 6 is the size offset.
    EXPECT_FLOAT_EQ(light->mPos[1].mCurrent, 10.0f + 6.0f + 36.0f - 2.0f + 2.0f);
    EXPECT_FLOAT_EQ(light->mPos[2].mCurrent, 3.0f);
    EXPECT_FLOAT_EQ(light->mWidth, 374.0f);
    EXPECT_FLOAT_EQ(light->mHeight, 36.0f);
    EXPECT_EQ(light->mAttachPlace, tHudBase::CT);
    EXPECT_EQ(light->mAlign, tHudBase::CT);

    // The blink restarts on a move, not otherwise.
    light->mColor[0].mTime = 5.0f;
    frame(*menu);
    EXPECT_FLOAT_EQ(light->mColor[0].mTime, 5.0f);
    frame(*menu, kDown);
    EXPECT_FLOAT_EQ(light->mColor[0].mTime, 0.0f);
    // White while inactive; restarted on becoming active again.
    menu->mMenuFlags &= ~tHudMenu::MENU_ACTIVE;
    frame(*menu);
    EXPECT_FALSE(light->mColor[0].isActive());
    EXPECT_EQ(light->mColor[0].mCurrent.value, 0xFFFFFFFFu);
    menu->mMenuFlags |= tHudMenu::MENU_ACTIVE;
    frame(*menu);
    EXPECT_TRUE(light->mColor[0].isActive());
    // Generated: not written with the layout.
    EXPECT_NE(light->mState & tHudBase::STATE_GENERATED, 0u);
}

// Reading and writing must mirror each other: a menu's text, read into a new menu and written
// again, has to come out the same. Values at their defaults are left out, except that the slot
// count in Rows is written.
TEST_F(HudMenuTest, LayoutKeysRoundTrip) {
    tHudMenu* menu = makeMenu();
    menu->readJson(parse("\"MenuFlag\": \"AutoWidth,PageScrollLR,\""));
    // The two names set the two bits of 0x30, and they are written back in the same order with the
    // trailing comma kept.
    EXPECT_EQ(menu->mMenuFlags & 0x30, 0x30);
    std::string text;
    std::vector<tHudBase::INNER_HUD_T> inner;
    menu->writeJson(text, 3, inner);
    EXPECT_NE(text.find("\"MenuFlag\"\t: \"AutoWidth,PageScrollLR,\","), std::string::npos) << text;

    tHudMenu* source = makeMenu();
    source->mCR = 10.5f;
    source->mDropShadowOffset = -3;
    source->getSelect()->mPositionOffset = Vx::Vec3(1.0f, -2.0f, 0.5f);
    source->getSelect()->mSizeOffset = Vx::Vec2(6.0f, 8.0f);
    source->buildSelectList(5);
    text.clear();
    source->writeJson(text, 3, inner);
    EXPECT_EQ(text.find("MenuFlag"), std::string::npos) << text;
    tHudMenu* copy = makeMenu();
    copy->readJson(parse(text));
    EXPECT_EQ(copy->getSlots().size(), 5u);
    EXPECT_FLOAT_EQ(copy->mCR, 10.5f);
    EXPECT_EQ(copy->mDropShadowOffset, -3);
    EXPECT_FLOAT_EQ(copy->getSelect()->mPositionOffset.y, -2.0f);
    EXPECT_FLOAT_EQ(copy->getSelect()->mPositionOffset.z, 0.5f);
    EXPECT_FLOAT_EQ(copy->getSelect()->mSizeOffset.y, 8.0f);
    std::string again;
    copy->writeJson(again, 3, inner);
    EXPECT_EQ(again, text);

    // Synced slots write 0; defaults write nothing but "Rows"; no highlight writes "bSelect".
    tHudMenu* synced = makeListMenu(3, 0);
    synced->removeSelect();
    text.clear();
    synced->writeJson(text, 3, inner);
    const picojson::object keys = parse(text);
    // A synced menu writes 0 instead of its current three slots, so that it is synced again after
    // reading.
    EXPECT_EQ(keys.at("Rows").get<std::string>(), "0");
    EXPECT_EQ(keys.at("bSelect").get<std::string>(), "0");
    EXPECT_EQ(keys.count("mCR"), 0u);
    EXPECT_EQ(keys.count("mDropShadowOffset"), 0u);
}

// Hidden rows do not count: with row 1 hidden, five shown rows stand before row 6, and cursor 3
// with top 2 adds up to that 5. Two shown rows stand before row 3, which is already in the window,
// so only the cursor moves, to 0.
TEST_F(HudMenuTest, SetCursorRowCountsShownRowsBeforeIt) {
    tHudMenu* menu = makeListMenu(10, 4);
    frame(*menu);
    menu->getRows()[1]->mbShown = 0;
    menu->setCursorRow(menu->getRows()[6].get());  // the fifth shown row: scrolls by two
    EXPECT_EQ(menu->mCursor, 3);
    EXPECT_EQ(menu->mTopRow, 2);
    menu->setCursorRow(menu->getRows()[3].get());
    EXPECT_EQ(menu->mCursor, 0);
    EXPECT_EQ(menu->mTopRow, 2);
}

// A cell is hit over its whole share of the row, not just over its 20-unit picture. Across, the
// shares are 490-590, 590-690 and 690-790, so 770 falls in column 2 and 650 in column 1. Down, 13
// + 18 = 31 lies in the gap between the first slot, which ends at 28, and the second, which starts
// at 36.
TEST_F(HudMenuTest, PointerPicksACellByItsRowAndColumnShare) {
    tHudMenu* menu = makeGridMenu(3, 3);
    menu->mPos[0].setValue(640.0f);
    menu->mPos[1].setValue(360.0f);
    menu->mWidth = 300.0f;
    frame(*menu);
    frame(*menu);
    // Positions are brought up to date by hand, the menu first and then its cells, before the
    // pointer is tested against them.
    menu->updateC();
    for (const auto& row : menu->getRows()) {
        for (const auto& column : row->mColumns) column->getHud()->updateC();
    }
    EXPECT_TRUE(menu->isMouseTarget());
    // The menu spans 490-790 across; three shares of 100. Row 1 is centred 36 units below
    // row 0, whose cells are centred 13 units below the menu's top.
    const tHudBase* cell = menu->getRows()[1]->mColumns[2]->getHud();
    const float top = 360.0f - menu->mHeight * 0.5f;
    const struct {
        Vx::Vec2 at;
        const tHudBase* want;
    } cases[] = {
        {Vx::Vec2(770.0f, top + 13.0f + 36.0f), cell},  // far right of the cell's own picture
        {Vx::Vec2(650.0f, top + 13.0f + 36.0f), menu->getRows()[1]->mColumns[1]->getHud()},
        {Vx::Vec2(500.0f, top + 13.0f), menu->getRows()[0]->mColumns[0]->getHud()},
        {Vx::Vec2(770.0f, top + 13.0f + 18.0f), nullptr},  // between the rows
    };
    for (const auto& c : cases) {
        // A new query for each case keeps a hit of the previous one from showing up as mpBest. It
        // only points at the cursor position, which has to outlive the call.
        tHudBase::HIT_QUERY_T query;
        query.mpCursor = &c.at;
        EXPECT_EQ(menu->hitTest(query), c.want != nullptr) << c.at.x << "," << c.at.y;
        EXPECT_EQ(query.mpBest, c.want) << c.at.x << "," << c.at.y;
    }
    // The editor's query tests the menu itself.
    tHudBase::HIT_QUERY_T any;
    any.mbAny = true;
    const Vx::Vec2 inside(640.0f, 360.0f);
    any.mpCursor = &inside;
    EXPECT_TRUE(menu->hitTest(any));
    EXPECT_EQ(any.mpBest, menu);
}

// With three columns, start() leaves alignments whose remainders by 3 are 0, 1 and 2 from the
// first column to the last.
TEST_F(HudMenuTest, StartAlignsTheOuterColumnsAndKillTearsDown) {
    tHudMenu* menu = makeGridMenu(2, 2);
    EXPECT_EQ(menu->mColumnLayout[0].mAlign % 3, 0);
    EXPECT_EQ(menu->mColumnLayout[1].mAlign % 3, 1);
    EXPECT_EQ(menu->mColumnLayout[2].mAlign % 3, 2);
    frame(*menu);
    // Both pointers are taken before kill(), because afterwards the menu has neither rows nor a
    // highlight to get them from.
    tHudBase* cell = menu->getRows()[0]->mColumns[0]->getHud();
    tHudBase* light = menu->getSelect()->getWidget();
    menu->kill();
    EXPECT_GE(cell->getState(), Vx::Task::STATE_DYING);
    EXPECT_GE(light->getState(), Vx::Task::STATE_DYING);
    EXPECT_TRUE(menu->getRows().empty());
    EXPECT_EQ(menu->getSelect(), nullptr);
}

}  // namespace

namespace {

// Each selection entry's running value goes back to the start value its settings hold in
// bytes 4-7; entries without one go back to 0.
TEST_F(HudMenuTest, SelectionEntriesResetToTheirStartValues) {
    Vx::tHudMenu* menu = makeListMenu(3, 3);
    std::vector<Vx::tHudMenu::SLOT_T>& slots = menu->getSlots();
    ASSERT_EQ(slots.size(), 3u);
    const uint8_t start[4] = {0xF4, 0x01, 0xF4, 0x01};
    // The four bytes are read with the lowest first, so F4 01 F4 01 becomes 0x01F401F4.
    for (size_t b = 0; b < 4; ++b) slots[1].mSettings[4 + b] = start[b];
    // Each slot gets a value other than its start value, so a slot that the reset passes over
    // would still show 77.
    for (Vx::tHudMenu::SLOT_T& slot : slots) slot.mValue = 77;
    menu->resetSlotValues();
    EXPECT_EQ(slots[0].mValue, 0u);
    EXPECT_EQ(slots[1].mValue, 0x01F401F4u);
    EXPECT_EQ(slots[2].mValue, 0u);
    menu->kill();
}

}  // namespace
