/*
 * Checks how a menu lays out the columns of its rows and how each kind of column answers input,
 * using menus from a shared fixture. A test usually adds rows and columns to a menu, adjusts the
 * layout entries, calls buildSelectList() with the number of visible rows and then runs frame().
 * That call moves the widgets and returns how many sounds were played, so the checks read
 * positions, values, text and sounds afterwards. Column entries belong to the menu and are shared
 * by its rows, so a wide widget in one row can move widgets in another. A row comes under the
 * cursor only after its first frame, which is why input is sent from the second frame on.
 */
#include "widget/cHudMenuRowData.h"

#include <gtest/gtest.h>

#include "HudMenuSupport.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"

namespace {

using Vx::cHudMenuColumnF;
using Vx::cHudMenuColumnHud;
using Vx::cHudMenuColumnI;
using Vx::cHudMenuColumnStr;
using Vx::cHudMenuColumnTexture;
using Vx::cHudMenuRowData;
using Vx::HUD_MENU_COLUMN_LAYOUT_T;
using Vx::iHudMenuColumn;
using Vx::tHudBase;
using Vx::tHudMenu;
using Entry = HUD_MENU_COLUMN_LAYOUT_T;

// Short names for the input bits handed to frame(): the tests pass left and right as its repeat
// argument and decide as its pressed argument.
constexpr uint32_t kLeft = iHudMenuColumn::kLeft;
constexpr uint32_t kRight = iHudMenuColumn::kRight;
constexpr uint32_t kDecide = iHudMenuColumn::kDecide;

// Builders shared by the tests below. The pointers they return are plain borrowed ones, which the
// tests use only before killing the menu.
class HudMenuRowTest : public yoha::test::HudMenuFixture {
protected:
    // Adds a picture column with one image of the given width, a fixed height of 20 and the full 0
    // to 1 texture range. A picture's width is known exactly, unlike that of a text, so positions
    // can be worked out by hand.
    static cHudMenuColumnTexture* addPicture(cHudMenuRowData& row, float width, uint32_t id = 100) {
        auto* column = row.addColumn<cHudMenuColumnTexture>();
        column->mImages.push_back({width, 20.0f, id, 0.0f, 0.0f, 1.0f, 1.0f});
        return column;
    }
    // Reads the horizontal position that the last layout left in the widget, so frame() has to run
    // first. For a left-aligned widget this is its left edge, for a centred one the offset of its
    // middle.
    static float x(const iHudMenuColumn& column) { return column.getHud()->mPos[0].mCurrent; }
    // A one-row menu whose row holds one column of a kind, under the cursor.
    template <class T>
    T* single(tHudMenu** out = nullptr) {
        tHudMenu* menu = makeMenu();
        T* column = menu->addRow()->addColumn<T>();
        // The select list is built once the row exists, with one visible row. The row is still not
        // under the cursor here: a test that sends input runs an idle frame() first.
        menu->buildSelectList(1);
        if (out) *out = menu;
        return column;
    }
};

// Free width is 152 - 3 * 20 - 2 * 16 = 60. With no stretching column it is split into four parts
// of 15, one before each column and one after the last: 15, then 15 + 20 + 16 + 15 = 66, then 117,
// ending at 137 + 15 = 152. A stretching column keeps the 60 inside its own entry, where its
// alignment places it: the middle column is centred, 36 + 30 = 66, and the last is pushed right,
// 72 + 60 = 132.
TEST_F(HudMenuRowTest, ColumnsShareTheFreeWidth) {
    struct Case {
        const char* what;
        uint8_t stretch;  // entry index + 1 that stretches, 0 for none
        float x[3];
    };
    // Three columns of 20 and two gaps of 16 in a width of 152: 60 units free.
    const Case cases[] = {
        {"even gaps of 15", 0, {15, 66, 117}},
        {"a stretching middle column takes it all", 2, {0, 66, 132}},
        {"a stretching last column puts it before itself", 3, {0, 36, 132}},
    };
    for (const Case& c : cases) {
        tHudMenu* menu = makeMenu(152.0f);
        cHudMenuRowData* row = menu->addRow();
        for (int k = 0; k < 3; ++k) addPicture(*row, 20.0f);
        menu->start();
        if (c.stretch) menu->mColumnLayout[c.stretch - 1].mFlags |= Entry::FLAG_STRETCH;
        menu->buildSelectList(1);
        frame(*menu);
        for (int k = 0; k < 3; ++k) {
            // The entry's width stays at the measured 20 even when it stretches: the free width
            // moves widgets but is not added to mWidth.
            EXPECT_FLOAT_EQ(menu->mColumnLayout[k].mWidth, 20.0f);
            EXPECT_FLOAT_EQ(x(*row->mColumns[k]), c.x[k]) << c.what << " column " << k;
            // With LC the position is the left edge and the vertical centre of the widget, so 13
            // is the centre line of the first row whatever the picture's height.
            EXPECT_EQ(row->mColumns[k]->getHud()->mAlign, tHudBase::LC);
            EXPECT_FLOAT_EQ(row->mColumns[k]->getHud()->mPos[1].mCurrent, 13.0f);
        }
        menu->kill();
    }
}

// The frame size and margin inset the rows by 10 + 5 = 15 on both sides and by 10 + 4 = 14 at the
// top. Rows are 36 apart, and the title row counts as the first of them.
TEST_F(HudMenuRowTest, AlignmentMarginsLoneColumnsAndTheTitleRow) {
    tHudMenu* menu = makeMenu(300.0f);
    menu->mFrameOutSize = 10.0f;
    menu->mFrameMargin = Vx::Vec2(5.0f, 4.0f);
    cHudMenuRowData* title = menu->createTitleRow();
    addPicture(*title, 10.0f);
    addPicture(*title, 10.0f);
    cHudMenuRowData* pair = menu->addRow();
    addPicture(*pair, 20.0f);
    addPicture(*pair, 30.0f);
    cHudMenuRowData* lone = menu->addRow();
    iHudMenuColumn* centred = addPicture(*lone, 90.0f);
    cHudMenuRowData* placed = menu->addRow();
    iHudMenuColumn* kept = addPicture(*placed, 40.0f);
    kept->mFlags |= iHudMenuColumn::FLAG_PLACE_ALONE;
    menu->start();
    menu->mColumnLayout[0].mMinWidth = 50;
    menu->mColumnLayout[1].mMinWidth = 60;
    menu->mColumnLayout[1].mLeftMargin = 3;
    menu->mColumnLayout[1].mRightMargin = 5;
    // Entries take up a changed minimum width on a reset, so this follows the assignments above.
    // The pictures are narrower than 50 and 60, which leaves the minimums in charge of both
    // entries.
    menu->resetColumns();
    menu->mColumnLayout[1].mFlags |= Entry::FLAG_STRETCH;
    menu->buildSelectList(4);
    frame(*menu);
    // Entries 50 and 60 (+3, +5), one gap: 134; free 300 - 30 - 134 = 136, all in the
    // stretching right column's spare, before its widget.
    const float x0 = 15.0f;
    EXPECT_FLOAT_EQ(x(*pair->mColumns[0]), x0);  // left: spare after
    // This gives 15 + 50 + 16 + 3 + 166 = 250. The picture then ends at 280, and its right margin
    // of 5 brings it to 285, the inner right edge of the menu (300 - 15).
    EXPECT_FLOAT_EQ(x(*pair->mColumns[1]), x0 + 50.0f + 16.0f + 3.0f + (60.0f - 30.0f + 136.0f));
    // The title row centres both: half the spare before.
    EXPECT_FLOAT_EQ(x(*title->mColumns[0]), x0 + 20.0f);
    // The spare is 60 - 10 + 136 = 186, so half of it puts the title picture at 15 + 50 + 16 + 3 +
    // 93 = 177. The same entry gives another position than in the row below because the title row
    // overrides its alignment.
    EXPECT_FLOAT_EQ(x(*title->mColumns[1]), x0 + 50.0f + 16.0f + 3.0f + (60.0f - 10.0f + 136.0f) * 0.5f);
    EXPECT_FLOAT_EQ(title->mColumns[0]->getHud()->mPos[1].mCurrent, 10.0f + 4.0f + 13.0f);
    // A lone column is centred on the menu, unless placed.
    EXPECT_FLOAT_EQ(x(*centred), 0.0f);
    // A centred lone column changes its anchor as well as its alignment: both refer to the middle,
    // so an offset of 0 means centred at any menu width. A placed one keeps the left anchor and
    // needs the inset of 15.
    EXPECT_EQ(centred->getHud()->mAlign, tHudBase::CC);
    EXPECT_EQ(centred->getHud()->mAttachPlace, tHudBase::CT);
    EXPECT_FLOAT_EQ(centred->getHud()->mPos[1].mCurrent, 10.0f + 4.0f + 2 * 36.0f + 13.0f);
    EXPECT_FLOAT_EQ(x(*kept), x0);
    EXPECT_EQ(kept->getHud()->mAlign, tHudBase::LC);
    EXPECT_EQ(kept->getHud()->mAttachPlace, tHudBase::LT);
    // Lone columns feed the content width, not the entries.
    EXPECT_FLOAT_EQ(menu->mContentWidth, 90.0f);
    EXPECT_FLOAT_EQ(menu->mColumnLayout[0].mWidth, 50.0f);
}

// The first entry is 40 wide with a picture of 20, so right alignment puts the picture at 20. The
// second column then gets the free width 200 - 73 = 127 and starts at 63 + 127 = 190, ending
// exactly at the menu's right edge.
TEST_F(HudMenuRowTest, RightAlignedColumnSitsBeforeItsRightMargin) {
    tHudMenu* menu = makeMenu(200.0f);
    cHudMenuRowData* row = menu->addRow();
    addPicture(*row, 20.0f);
    addPicture(*row, 10.0f);
    menu->start();
    menu->mColumnLayout[0].mMinWidth = 40;
    menu->mColumnLayout[0].mAlign = 2;  // right
    menu->mColumnLayout[0].mRightMargin = 7;
    menu->mColumnLayout[1].mFlags |= Entry::FLAG_STRETCH;
    // The reset brings the first entry to its minimum of 40. The alignment, margin and stretch
    // flag set above have to survive it, as the positions checked below depend on them.
    menu->resetColumns();
    menu->buildSelectList(1);
    frame(*menu);
    // The widget ends where the entry's 40 units end.
    EXPECT_FLOAT_EQ(x(*row->mColumns[0]) + 20.0f, 40.0f);
    // The next column starts after the margin and the gap; its spare (all the free width)
    // comes before it.
    const float free = 200.0f - (40.0f + 7.0f + 16.0f + 10.0f);
    EXPECT_FLOAT_EQ(x(*row->mColumns[1]), 40.0f + 7.0f + 16.0f + free);
}

// In a range of 0 to 3, mode 1 wraps (3 right gives 0, 0 left gives 3), mode 0 stops at the ends
// and mode 2 leaves the value alone. A sound is expected exactly when the value changes, so a
// clamped or locked column is silent.
TEST_F(HudMenuRowTest, NumberColumnsFollowTheirRangeMode) {
    struct Case {
        const char* what;
        uint8_t mode;
        int32_t from;
        uint32_t repeat, pressed;
        uint8_t flags;
        int32_t want;
        int sounds;
    };
    const Case cases[] = {
        {"wrap past the maximum", 1, 3, kRight, 0, 0, 0, 1},
        {"wrap below the minimum", 1, 0, kLeft, 0, 0, 3, 1},
        {"clamp at the maximum, silently", 0, 3, kRight, 0, 0, 3, 0},
        {"clamp steps inside", 0, 2, kLeft, 0, 0, 1, 1},
        {"other modes ignore input", 2, 1, kRight, 0, 0, 1, 0},
        {"decide toggles", 1, 2, 0, kDecide, iHudMenuColumn::FLAG_DECIDE_TOGGLE, 3, 1},
        {"decide without the toggle bit", 1, 2, 0, kDecide, 0, 2, 0},
        {"locked", 1, 3, kRight, 0, iHudMenuColumn::FLAG_LOCKED, 3, 0},
    };
    for (const Case& c : cases) {
        tHudMenu* menu = nullptr;
        auto* column = single<cHudMenuColumnI>(&menu);
        column->mValue.mMin = 0;
        column->mValue.mMax = 3;
        column->mValue.mMode = c.mode;
        column->mValue.mNow = c.from;
        column->mFlags |= c.flags;
        column->mSuffix = "pt";
        // An idle frame brings the row under the cursor; without it the input below would reach no
        // column.
        frame(*menu);
        EXPECT_EQ(frame(*menu, c.repeat, c.pressed), c.sounds) << c.what;
        EXPECT_EQ(column->mValue.mNow, c.want) << c.what;
        // The suffix is part of the widget's own text here, whereas a text column keeps it apart
        // and shows it only through getDisplayText().
        EXPECT_EQ(column->getFont()->getText(), std::to_string(c.want) + "pt") << c.what;
        menu->kill();
    }
}

// The step of 0.25 takes 1.5 to 1.75, and the text has six decimals followed by the suffix. With
// mbFixedText set, input still moves the value back to 1.5, but the column no longer writes its
// text, so a text set from outside stays.
TEST_F(HudMenuRowTest, FloatColumnShowsSixDecimalsUnlessFixed) {
    tHudMenu* menu = nullptr;
    auto* column = single<cHudMenuColumnF>(&menu);
    column->mValue.mMin = 0.0f;
    column->mValue.mMax = 2.0f;
    column->mValue.mMode = 0;
    column->mValue.mNow = 1.5f;
    column->mStep = 0.25f;
    column->mSuffix = " m";
    frame(*menu);
    EXPECT_EQ(column->getFont()->getText(), "1.500000 m");
    EXPECT_EQ(frame(*menu, kRight), 1);
    EXPECT_EQ(column->getFont()->getText(), "1.750000 m");
    column->mbFixedText = 1;
    column->getFont()->setText("custom");
    frame(*menu, kLeft);
    EXPECT_FLOAT_EQ(column->mValue.mNow, 1.5f);
    EXPECT_EQ(column->getFont()->getText(), "custom");
}

// Unlike number columns in mode 1, choices do not wrap. An index past the end is brought back to
// the last choice: 7 with three values goes left to 2, not to 6. With no values the index has to
// stay 0, since it is unsigned and a step below 0 would become 65535.
TEST_F(HudMenuRowTest, ChoiceColumnsStopAtTheirEnds) {
    struct Case {
        const char* what;
        size_t values;
        uint16_t from;
        uint32_t repeat, pressed;
        uint8_t flags;
        uint16_t want;
        int sounds;
    };
    const Case cases[] = {
        {"right at the last stays, silently", 3, 2, kRight, 0, 0, 2, 0},
        {"left", 3, 2, kLeft, 0, 0, 1, 1},
        {"left at the first stays", 3, 0, kLeft, 0, 0, 0, 0},
        {"left from beyond the list", 3, 7, kLeft, 0, 0, 2, 1},
        {"decide toggles", 3, 0, 0, kDecide, iHudMenuColumn::FLAG_DECIDE_TOGGLE, 1, 1},
        {"no values: left keeps the index", 0, 0, kLeft, 0, 0, 0, 0},
        {"no values: right keeps the index", 0, 0, kRight, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        tHudMenu* menu = nullptr;
        auto* text = single<cHudMenuColumnStr>(&menu);
        cHudMenuRowData* row = menu->getRows()[0].get();
        // The picture column joins the text column's row, so one input drives both and the two
        // kinds must end on the same index.
        auto* picture = row->addColumn<cHudMenuColumnTexture>();
        for (size_t i = 0; i < c.values; ++i) {
            text->addText("Choice " + std::to_string(i));
            picture->mImages.push_back({32.0f, 32.0f, static_cast<uint32_t>(100 + i), 0, 0, 1, 1});
        }
        text->mCurrent = c.from;
        picture->mCurrent = c.from;
        text->mFlags |= c.flags;
        picture->mFlags |= c.flags;
        // Rows reach their slots after their update: the first frame selects none.
        frame(*menu);
        // Set again so that the frame under test starts from the case's index, such as 7 in a list
        // of three, whatever the first frame did to it.
        text->mCurrent = c.from;
        picture->mCurrent = c.from;
        // Both columns play the cursor sound; the engine keeps one play of a sound per update.
        EXPECT_EQ(frame(*menu, c.repeat, c.pressed), c.sounds) << c.what;
        EXPECT_EQ(text->mCurrent, c.want) << c.what;
        EXPECT_EQ(picture->mCurrent, c.want) << c.what;
        // A list without values has no choice text to compare, as want is then 0 and not below the
        // size.
        if (c.want < c.values) {
            EXPECT_EQ(text->getFont()->getText(), "Choice " + std::to_string(c.want)) << c.what;
        }
        menu->kill();
    }
}

// setText() and setTextFromCsv() act on the first value only. When the kind differs, the first
// value is replaced by one of the other kind; later values keep their objects, which the saved
// pointer to the second one proves.
TEST_F(HudMenuRowTest, TextValuesAndTheirReplacement) {
    tHudMenu* menu = nullptr;
    auto* column = single<cHudMenuColumnStr>(&menu);
    column->setTextFromCsv("Text/Menu.csv", "Yes");
    column->addText("Second");
    const auto* second = column->mValues[1].get();
    EXPECT_EQ(column->mValues[0]->getKind(), cHudMenuColumnStr::iValue::KIND_CSV);
    EXPECT_EQ(column->mValues[0]->mHash, Vx::hashString("Text/Menu.csv") + Vx::hashString("Yes"));
    frame(*menu);
    EXPECT_EQ(column->getFont()->mCsvCode, "Yes");

    column->setText("Direct");
    ASSERT_EQ(column->mValues.size(), 2u);
    EXPECT_EQ(column->mValues[0]->getKind(), cHudMenuColumnStr::iValue::KIND_DIRECT);
    EXPECT_EQ(column->mValues[0]->getText(), "Direct");
    EXPECT_EQ(column->mValues[0]->mHash, Vx::hashString("Direct"));
    EXPECT_EQ(column->mValues[1].get(), second);
    column->mSuffix = "!";
    frame(*menu);
    EXPECT_EQ(column->getFont()->getText(), "Direct");
    EXPECT_EQ(column->getFont()->getDisplayText(), "Direct!");
    // The widget showed a CSV text before, so its path has to be cleared when a direct text takes
    // over.
    EXPECT_TRUE(column->getFont()->mCsvPath.empty());

    column->setText("Again");  // a direct value is edited in place
    EXPECT_EQ(column->mValues[0]->getText(), "Again");
    column->setTextFromCsv("Text/Menu.csv", "No");
    EXPECT_EQ(column->mValues[0]->getKind(), cHudMenuColumnStr::iValue::KIND_CSV);
    EXPECT_EQ(column->mValues[1].get(), second);

    // With an empty list there is no first value to replace, so setText() has to add one.
    auto* empty = menu->addRow()->addColumn<cHudMenuColumnStr>();
    empty->setText("First");
    ASSERT_EQ(empty->mValues.size(), 1u);
    EXPECT_EQ(empty->mValues[0]->getText(), "First");
}

// Bit 6 of mState hides the widget for the first image and is cleared when kRight selects the
// second. The widget then takes its size, texture id and texture range from that image, and the
// menu's content width grows from 32 to 48.
TEST_F(HudMenuRowTest, PictureColumnsHideWithoutAnImage) {
    tHudMenu* menu = nullptr;
    auto* column = single<cHudMenuColumnTexture>(&menu);
    column->mImages.push_back({32.0f, 24.0f, 3, 0, 0, 1, 1});
    column->mImages.push_back({48.0f, 40.0f, 200, 0.25f, 0.5f, 0.5f, 0.25f});
    frame(*menu);
    const auto* widget = dynamic_cast<const Vx::tHudTexture*>(column->getHud());
    ASSERT_NE(widget, nullptr);
    EXPECT_NE(widget->mState & (1u << 6), 0u);
    frame(*menu, kRight);
    EXPECT_EQ(widget->mState & (1u << 6), 0u);
    EXPECT_FLOAT_EQ(widget->mWidth, 48.0f);
    EXPECT_FLOAT_EQ(widget->mHeight, 40.0f);
    const auto& layer = widget->mLayers[Vx::tHudTexture::LAYER_BASE];
    EXPECT_EQ(layer.mIds[0], 200u);
    EXPECT_FLOAT_EQ(layer.mTU.mCurrent, 0.25f);
    EXPECT_FLOAT_EQ(layer.mTH.mCurrent, 0.25f);
    EXPECT_FLOAT_EQ(menu->mContentWidth, 48.0f);
}

// Two of the four rows fit the window, so rows 0 and 1 are inside and row 2 is the first one
// outside. Leaving the window sets bit 5, separate from the bit 6 a picture column uses for a
// missing image, and also suspends the widget.
TEST_F(HudMenuRowTest, RowsOutsideTheWindowAreHiddenAndSuspended) {
    tHudMenu* menu = makeMenu();
    for (int i = 0; i < 4; ++i) addPicture(*menu->addRow(), 20.0f);
    menu->buildSelectList(2);
    frame(*menu);
    const tHudBase* inside = menu->getRows()[1]->mColumns[0]->getHud();
    const tHudBase* outside = menu->getRows()[2]->mColumns[0]->getHud();
    EXPECT_EQ(inside->mState & (1u << 5), 0u);
    EXPECT_FALSE(inside->isSuspended());
    EXPECT_NE(outside->mState & (1u << 5), 0u);
    EXPECT_TRUE(outside->isSuspended());
}

TEST_F(HudMenuRowTest, ResetColumnsShrinksToTheMinimumBeforeMeasuring) {
    tHudMenu* menu = makeMenu();
    cHudMenuRowData* row = menu->addRow();
    auto* wide = addPicture(*row, 80.0f);
    addPicture(*row, 20.0f);
    menu->buildSelectList(1);
    frame(*menu);
    EXPECT_FLOAT_EQ(menu->mColumnLayout[0].mWidth, 80.0f);
    wide->mImages[0] = {30.0f, 20.0f, 101, 0, 0, 1, 1};
    frame(*menu);
    EXPECT_FLOAT_EQ(menu->mColumnLayout[0].mWidth, 80.0f);  // measuring only widens
    menu->mColumnLayout[0].mMinWidth = 10;
    // The reset gives the new width at once, with no frame() between: the larger of the minimum
    // and the picture's width, so 30 for a minimum of 10 and 45 for a minimum of 45.
    menu->resetColumns();
    EXPECT_FLOAT_EQ(menu->mColumnLayout[0].mWidth, 30.0f);
    menu->mColumnLayout[0].mMinWidth = 45;
    menu->resetColumns();
    EXPECT_FLOAT_EQ(menu->mColumnLayout[0].mWidth, 45.0f);
}

// The maximum caps the column's own measured width as well as the entry, so the 150 wide picture
// counts as 100. For a text column the maximum width and region height become the region of its
// font widget.
TEST_F(HudMenuRowTest, MaximumWidthAndRegionHeightBoundTheColumn) {
    tHudMenu* menu = makeMenu();
    cHudMenuRowData* row = menu->addRow();
    auto* picture = addPicture(*row, 150.0f);
    auto* text = row->addColumn<cHudMenuColumnStr>();
    text->addText("A long line");
    menu->mColumnLayout[0].mMaxWidth = 100;
    menu->mColumnLayout[1].mMaxWidth = 120;
    menu->mColumnLayout[1].mRegionHeight = 50;
    menu->buildSelectList(1);
    frame(*menu);
    EXPECT_FLOAT_EQ(picture->mMeasuredWidth, 100.0f);
    EXPECT_FLOAT_EQ(menu->mColumnLayout[0].mWidth, 100.0f);
    EXPECT_EQ(text->getFont()->mRegionWidth, 120);
    EXPECT_EQ(text->getFont()->mRegionHeight, 50);
}

TEST_F(HudMenuRowTest, GaugeColumnCallsBackUnderTheCursor) {
    tHudMenu* menu = makeMenu();
    auto* first = menu->addRow()->addColumn<cHudMenuColumnHud>();
    auto* second = menu->addRow()->addColumn<cHudMenuColumnHud>();
    menu->buildSelectList(2);
    EXPECT_STREQ(first->getHud()->typeName(), "GaugeRect");
    int calls[2] = {0, 0};
    bool answer = true;
    // The comma expression counts the call and then returns answer. Both are captured by
    // reference, so changing answer below changes what the next call returns.
    first->mCallback = [&](cHudMenuColumnHud&) { return ++calls[0], answer; };
    second->mCallback = [&](cHudMenuColumnHud&) { return ++calls[1], answer; };
    frame(*menu);  // the rows reach their slots
    EXPECT_EQ(calls[0], 0);
    // The callback's result decides about the sound: true plays one, false none, though the
    // callback runs in both frames. The second row is never under the cursor, so its count stays
    // 0.
    EXPECT_EQ(frame(*menu), 1);
    answer = false;
    EXPECT_EQ(frame(*menu), 0);
    EXPECT_EQ(calls[0], 2);
    EXPECT_EQ(calls[1], 0);
}

// No select list is built and no frame is run, so the widget must have its look as soon as the
// column is added. The preset, priority and shadow offset are therefore set before addColumn().
// The text's priority ends two below the menu's 300.
TEST_F(HudMenuRowTest, TextWidgetsTakeTheWindowPresetLook) {
    auto window = std::make_unique<Vx::cHudPresetWindow>();
    window->mFontColor = Vx::Color(0xFF102030u);
    window->mFontOutlineColor = Vx::Color(0xFF405060u);
    mHud->mPresets.push_back(std::move(window));
    tHudMenu* menu = makeMenu();
    menu->DrawPriority = 300;
    menu->mDropShadowOffset = 2;
    auto* column = menu->addRow()->addColumn<cHudMenuColumnI>();
    const Vx::tHudFont* font = column->getFont();
    EXPECT_EQ(font->DrawPriority, 298);
    EXPECT_EQ(font->mColor[0].mCurrent.value, 0xFF102030u);
    EXPECT_EQ(font->mOutlineColor.mCurrent.value, 0xFF405060u);
    EXPECT_FLOAT_EQ(font->mDropShadowOffset, 2.0f);
    EXPECT_EQ(font->getParent(), menu);
}

}  // namespace

namespace {

// A text column marked multi-line is centred on the row by its widget's height whatever lines
// the widget has laid out; an unmarked one keeps the row's centre line until its widget holds
// two lines.
TEST_F(HudMenuRowTest, MultiLineTextColumnsAreCentredByTheirHeight) {
    for (const uint8_t multiLine : {0, 1}) {
        // The cast makes the trace print a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(multiLine));
        tHudMenu* menu = makeMenu(300.0f);
        cHudMenuRowData* row = menu->addRow();
        addPicture(*row, 20.0f);
        auto* text = row->addColumn<cHudMenuColumnStr>();
        text->setText("One line");
        text->mbMultiLine = multiLine;
        menu->buildSelectList(1);
        frame(*menu);
        const Vx::tHudFont* font = text->getFont();
        ASSERT_NE(font, nullptr);
        // Fewer than two lines rules out the other cause of centring by height, so the flag alone
        // explains a difference between the two cases.
        ASSERT_LT(font->getLines().size(), 2u);
        // Half the scaled widget height beyond 26 lifts the text above the centre line: a scaled
        // height of 60 would give 13 - (30 - 26) = 9. At exactly 52 the lift would be zero and
        // both cases would look alike, which the next check excludes.
        const float lifted = 13.0f - (font->mScale[1].mCurrent * font->mHeight * 0.5f - 26.0f);
        ASSERT_NE(lifted, 13.0f);
        EXPECT_FLOAT_EQ(font->mPos[1].mCurrent, multiLine ? lifted : 13.0f);
        EXPECT_FLOAT_EQ(row->mColumns[0]->getHud()->mPos[1].mCurrent, 13.0f) << "pictures stay on the line";
        menu->kill();
    }
}

}  // namespace
