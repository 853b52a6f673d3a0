// Command group 60 run by assembled HUD scripts on a menu (r40): rows, cursor, branches into
// the rows' code, columns and their values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "HudCommandFixture.h"
#include "hud/sHud.h"
#include "input/sPad.h"
#include "widget/HudScriptHandles.h"
#include "widget/cHudMenuRowData.h"

namespace yoha::test {
namespace {

using Vx::cHudMenuColumnF;
using Vx::cHudMenuColumnI;
using Vx::cHudMenuColumnStr;
using Vx::cHudMenuColumnTexture;
using Vx::cHudMenuRowData;
using Layout = Vx::HUD_MENU_COLUMN_LAYOUT_T;

// Fixture for the menu commands. Tests arrange mMenu from C++, run assembler text that reaches the
// same menu as r40, then compare the script's registers with the menu's own fields. Commands hand
// results back in r6, or in r3 for yes/no tests, and scripts copy them to r10 and up before the
// next command overwrites them.
class HudMenuCommandTest : public HudCommandFixture {
protected:
    // Rows 0..n-1, all of them shown in the window.
    void addRows(int n) {
        // Rows are appended to whatever the menu already holds, so a test that loops has to call
        // clearRows first or its row indices shift.
        for (int i = 0; i < n; ++i) mMenu->addRow();
        mMenu->buildSelectList(0);
    }
    // Borrowed pointer: the menu owns the row, so it must not be used after clearRows. The index
    // is not checked here.
    cHudMenuRowData* row(size_t i) const { return mMenu->getRows()[i].get(); }
};

TEST_F(HudMenuCommandTest, TheCurrentRowFollowsTheCursorPastTheTitleAndHiddenRows) {
    struct Case {
        const char* what;
        // Commands run after the three rows exist and before the select list is built, so that the
        // list takes the title and selectable states into account. They can use r10, which holds
        // the handle of row 0.
        const char* setup;
        // A position among the selectable rows, not a row index: with row 0 made unselectable,
        // cursor 0 lands on row 1.
        int cursor;
        int want;  // row index, -1 none
    };
    const Case cases[] = {
        {"no title", "", 1, 1},
        {"cursor 0 below a title is the first row", "60.29 r40\n", 0, 0},
        {"title, cursor 2", "60.29 r40\n", 2, 2},
        {"an unselectable row is skipped", "60.45 r10, #0\n", 0, 1},
        {"no rows left: no row", "60.26 r40\n", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same menu serves every case; without this the second case would start with three
        // rows left over from the first.
        mMenu->clearRows();
        // r6 is set to 77 before 60.9 to tell "wrote nothing" from "wrote 0". 60.8 follows with
        // the same cursor, so both commands have to agree on the row.
        tScriptCmdHud& script = run(std::string(R"(
    60.27 r40                ; hudMenu_addRow
    4.1 r10, r6
    60.27 r40
    60.27 r40
)") + c.setup + R"(
    60.23 r40, #0            ; hudMenu_buildSelect
    60.6 r40, #)" + std::to_string(c.cursor) + R"(
    4.1 r6, #77
    60.9 r40                 ; hudMenu_getCurrentValue
    4.1 r14, r6
    60.8 r40                 ; hudMenu_getCurrentRow
    4.1 r13, r6
)");
        ASSERT_TRUE(stoppedAtEnd(script));
        // The two commands differ when there is no current row: 60.8 stores a null handle, while
        // 60.9 does not touch r6, so the 77 survives. Otherwise the value equals the row index,
        // because these rows keep their default values.
        if (c.want < 0) {
            EXPECT_EQ(reg(script, 13), 0u);
            EXPECT_EQ(reg(script, 14), 77u) << "left as it was";
        } else {
            EXPECT_EQ(reg(script, 13), handleOf(row(c.want)));
            EXPECT_EQ(reg(script, 14), static_cast<uint64_t>(c.want));
        }
    }
}

TEST_F(HudMenuCommandTest, TheCursorMovesScrollsAndReportsChanges) {
    addRows(3);
    // Rebuilds the list with a window of two rows for three, so that moving the cursor to 2 has to
    // scroll.
    mMenu->buildSelectList(2);
    // Serves two checks: it differs from the previous column cursor, so 60.19 reports a change
    // before the row cursor has moved, and its top bit shows that 60.11 sign-extends, giving -1
    // rather than 255.
    mMenu->mColumnCursor = 0xFF;
    tScriptCmdHud& script = run(R"(
    60.19 r40                ; hudMenu_isChanged
    4.1 r10, r6
    60.6 r40, #2             ; hudMenu_setCursor: past the window, it scrolls
    60.19 r40
    4.1 r11, r6
    60.10 r40                ; hudMenu_getCursor
    4.1 r12, r6
    60.8 r40
    4.1 r13, r6
    60.33 r40, #0            ; hudMenu_getRow
    60.7 r40, r6             ; hudMenu_selectRow
    60.10 r40
    4.1 r14, r6
    60.11 r40                ; hudMenu_getColumnCursor
    4.1 r15, r6
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    EXPECT_EQ(reg(script, 10), 1u) << "the column cursor differs from its previous value";
    EXPECT_EQ(reg(script, 11), 1u);
    EXPECT_EQ(reg(script, 12), 2u);
    // Read after the whole script: selecting row 0 through its handle has to bring the window back
    // up as well as the cursor.
    EXPECT_EQ(mMenu->mTopRow, 0) << "row 0 selected again";
    EXPECT_EQ(reg(script, 13), handleOf(row(2)));
    EXPECT_EQ(reg(script, 14), 0u);
    EXPECT_EQ(static_cast<int64_t>(reg(script, 15)), -1) << "signed";

    // The row cursor is already back at 0, so making the column pair equal removes the last
    // difference and 60.19 has to answer 0.
    mMenu->mPrevColumnCursor = mMenu->mColumnCursor;
    tScriptCmdHud& still = run(R"(
    60.19 r40
    4.1 r10, r6
)");
    EXPECT_EQ(reg(still, 10), 0u);
}

TEST_F(HudMenuCommandTest, BranchesJumpToTheRowsCodeOrGoOn) {
    addRows(3);
    // Later logSinceMark calls see only what is logged from here on.
    mark();
    // Only row 1 gets a label. At cursor 0 the branch falls through to r20 and 60.15 gives 0; at
    // cursor 1 it gives 1. 60.17 then answers 0 because the row's label equals @target, and the
    // second 60.12 jumps over the write to r21.
    tScriptCmdHud& script = run(R"(
    60.33 r40, #1
    4.1 r10, r6
    60.48 r10, @target       ; hudMenu_setBranch
    60.12 r40                ; hudMenu_braCurrentItem: row 0 has none
    4.1 r20, #1
    60.15 r40                ; hudMenu_hasBranch
    4.1 r22, r3
    60.6 r40, #1
    60.15 r40
    4.1 r23, r3
    60.17 r40, @target       ; hudMenu_isBranchNot
    4.1 r24, r3
    60.12 r40
    4.1 r21, #1
target:
    4.1 r25, #1
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    EXPECT_EQ(reg(script, 20), 1u) << "a zero offset continues";
    EXPECT_EQ(reg(script, 21), 0u) << "the jump skipped it";
    EXPECT_EQ(reg(script, 25), 1u);
    EXPECT_EQ(reg(script, 22), 0u);
    EXPECT_EQ(reg(script, 23), 1u);
    EXPECT_EQ(reg(script, 24), 0u);
    // A current row without a label is a normal case and must not be logged like a missing row.
    EXPECT_EQ(logSinceMark().find("選択行無し"), std::string::npos);

    mMenu->clearRows();
    mark();
    // With no rows, each of the three commands has to log under its own name and let the script go
    // on; r20 shows that the last one was passed too. 60.14 is given no table here, since there is
    // no value to look up.
    tScriptCmdHud& none = run(R"(
    60.12 r40
    60.13 r40
    60.14 r40
    4.1 r20, #1
)");
    EXPECT_EQ(reg(none, 20), 1u);
    for (const char* line : {"hudMenu_braCurrentItem: 選択行無し", "hudMenu_bsrCurrentItem: 選択行無し",
                             "hudMenu_braCurrentItemTbl: 選択行無し"}) {
        EXPECT_NE(logSinceMark().find(line), std::string::npos) << line;
    }
}

TEST_F(HudMenuCommandTest, ACallComesBackThroughTheCoreReturn) {
    addRows(1);
    // Register 5 is the call stack pointer and the stack grows downwards. If it holds S before the
    // call, the subroutine sees S-8, and 2.19 takes it back to S. The jump to @end keeps the main
    // path from running into sub a second time, without a return address.
    tScriptCmdHud& script = run(R"(
    60.33 r40, #0
    60.49 r6, @sub           ; hudMenu_setSubroutine
    4.1 r15, r5
    60.13 r40                ; hudMenu_bsrCurrentItem
back:
    4.1 r16, r5
    2.0 @end
sub:
    4.1 r17, r5
    2.19                     ; return
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    EXPECT_EQ(reg(script, 17), reg(script, 15) - 8) << "pushed on the thread's call stack";
    EXPECT_EQ(reg(script, 16), reg(script, 15)) << "register 5 restored";
    // The return address can still be read after the call because returning moves register 5
    // without erasing the slot, and nothing is pushed afterwards. It has to be the address of the
    // command right behind 60.13.
    uint64_t pushed = 0;
    std::memcpy(&pushed, reinterpret_cast<const void*>(static_cast<uintptr_t>(reg(script, 17))), sizeof(pushed));
    EXPECT_EQ(pushed, at(script, "back"));
}

TEST_F(HudMenuCommandTest, ATableBranchPicksTheWordOfTheRowsValueInsideTheImage) {
    addRows(3);
    // The three words behind the command are its table, indexed by the current row's value. Row 2
    // has the value 2, so the third word, t2, is taken. The jumps to @end keep one entry from
    // running on into the next and overwriting r20.
    const std::string body = R"(
    60.6 r40, #2
    60.14 r40, @t0, @t1, @t2 ; hudMenu_braCurrentItemTbl
t0: 4.1 r20, #10
    2.0 @end
t1: 4.1 r20, #11
    2.0 @end
t2: 4.1 r20, #12
)";
    tScriptCmdHud& script = run(body);
    ASSERT_TRUE(stoppedAtEnd(script));
    EXPECT_EQ(reg(script, 20), 12u);

    // A value whose word lies past the image: logged, no row's code runs and the script goes on
    // behind the operand (into the table's words, which decode as whatever commands they spell).
    row(2)->mIndex = 60000;
    mark();
    // There is no stoppedAtEnd check on this run: the script continues into the table words, so
    // where it stops is not fixed. The checks cover r20, the resume address and the log instead.
    tScriptCmdHud& outside = run(body);
    EXPECT_EQ(reg(outside, 20), 0u);
    EXPECT_NE(resume(outside), at(outside, "t2")) << "no branch into the table";
    EXPECT_NE(logSinceMark().find("outside the image"), std::string::npos);
}

TEST_F(HudMenuCommandTest, RowRangesSlotsAndLookUps) {
    addRows(3);
    // Gives row 1 exactly one column, so column 0 can be found below and column 1 cannot.
    row(1)->addColumn<cHudMenuColumnI>();
    // Both range commands take a first row and an end that is not included: 2 to 5 means rows
    // 2..4, and -3 to 1 means -3..0. Indices without a row are skipped, which leaves row 2 for the
    // branch and row 0 for the subroutine. The labels are plain numbers because nothing jumps to
    // them.
    tScriptCmdHud& script = run(R"(
    60.30 r40, #2, #5, $0x40 ; hudMenu_setBranches: only row 2 exists of 2..4
    60.31 r40, #-3, #1, $0x80; hudMenu_setSubroutines
    60.33 r40, #1
    4.1 r10, r6
    4.1 r20, #0x12345678
    60.53 r10, r20, #0       ; hudMenu_setSlot
    60.56 r10, r20, #2       ; hudMenu_setSlot2: no slot 2
    60.54 r40, r20           ; hudMenu_findRowBySlot
    4.1 r11, r6
    4.1 r6, #77
    60.52 r10, #2            ; hudMenu_getSlot
    4.1 r12, r6
    60.55 r10, #0            ; hudMenu_getSlot2
    4.1 r13, r6
    60.33 r40, #3
    4.1 r14, r6
    60.33 r40, #-1
    4.1 r15, r6
    60.40 r10, #1            ; hudMenu_getColumn
    4.1 r16, r6
    60.40 r10, #0
    4.1 r17, r6
    60.51 r10, #-5           ; hudMenu_setRowInt
    60.50 r10                ; hudMenu_getRowInt
    4.1 r18, r6
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    EXPECT_EQ(row(0)->mBranchLabel, 0u);
    EXPECT_EQ(row(1)->mBranchLabel, 0u);
    EXPECT_EQ(row(2)->mBranchLabel, 0x40u);
    EXPECT_EQ(row(0)->mCallLabel, 0x80u);
    EXPECT_EQ(row(1)->mCallLabel, 0u);
    EXPECT_EQ(row(1)->mUserValue64[0], 0x12345678u);
    EXPECT_EQ(row(1)->mUserValue64[1], 0u);
    EXPECT_EQ(reg(script, 11), handleOf(row(1)));
    // r6 held 77 before the call, so the 0 was written by the command and is not a leftover.
    EXPECT_EQ(reg(script, 12), 0u) << "slot 2 is refused";
    EXPECT_EQ(reg(script, 13), 0x12345678u);
    EXPECT_EQ(reg(script, 14), 0u);
    EXPECT_EQ(reg(script, 15), 0u);
    EXPECT_EQ(reg(script, 16), 0u);
    EXPECT_EQ(reg(script, 17), handleOf(row(1)->mColumns[0].get()));
    EXPECT_EQ(static_cast<int64_t>(reg(script, 18)), -5);
}

TEST_F(HudMenuCommandTest, LayoutEntriesPastTheCountAreLeftAlone) {
    addRows(1);
    mMenu->ensureColumnLayout(2);
    // The first five commands use valid indices; the other five go past the two entries or below
    // zero. They must neither change an entry nor make the layout grow, which the size check
    // afterwards confirms.
    tScriptCmdHud& script = run(R"(
    60.34 r40, #0, #2        ; hudMenu_setColumnByte
    60.36 r40, #1, #90       ; hudMenu_setColumnWidths
    60.35 r40, #1, #40       ; hudMenu_setColumnWidth
    60.37 r40, #1, #1        ; hudMenu_setColumnFlag2
    60.38 r40, #0            ; hudMenu_setColumnFlag1
    60.34 r40, #2, #2
    60.35 r40, #-1, #2
    60.36 r40, #7, #2
    60.37 r40, #2, #1
    60.38 r40, #9
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    ASSERT_EQ(mMenu->mColumnLayout.size(), 2u);
    EXPECT_EQ(mMenu->mColumnLayout[0].mAlign, 2);
    // Setting the alignment of entry 0 also cleared its FLAG_ALIGN_UNSET. Entry 1 never gets an
    // alignment and keeps that flag.
    EXPECT_EQ(mMenu->mColumnLayout[0].mFlags, Layout::FLAG_STRETCH);
    EXPECT_EQ(mMenu->mColumnLayout[1].mMinWidth, 40);
    // 60.35 ran after 60.36, so the 90 shows that setting the minimum to 40 leaves the maximum
    // alone.
    EXPECT_EQ(mMenu->mColumnLayout[1].mMaxWidth, 90);
    EXPECT_EQ(mMenu->mColumnLayout[1].mFlags, Layout::FLAG_ALIGN_UNSET | Layout::FLAG_SELECTABLE);
}

TEST_F(HudMenuCommandTest, NumberColumnsKeepTheirValuesInRange) {
    struct Case {
        const char* what;
        const char* modes;  // the modes given to the range commands, in order
        int value;
        int want;
        uint8_t mode;
    };
    // The range is 0..9. Wrapping goes to the opposite end whatever the overshoot, for floats too:
    // 10.0 becomes 0.0, not 1.0. Without a range command the column stays in mode 2 and accepts
    // 12. The unknown mode 5 leaves the earlier mode 1 in force.
    const Case cases[] = {
        {"wrap above", "#1", 10, 0, 1},     {"wrap below", "#1", -1, 9, 1},
        {"clamp above", "#0", 10, 9, 0},    {"clamp below", "#0", -1, 0, 0},
        {"a free mode keeps it", "", 12, 12, 2}, {"mode 5 keeps wrap", "#1\n#5", 10, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mMenu->clearRows();
        addRows(1);
        std::string ranges;
        // Splits the modes at line breaks and emits one integer and one float range command for
        // each. "#1\n#5" gives two pairs in that order; an empty string gives none, which is the
        // free case.
        for (const char* mode = c.modes; *mode;) {
            const char* endOfLine = std::strchr(mode, '\n');
            const std::string m = endOfLine ? std::string(mode, endOfLine) : std::string(mode);
            ranges += "    60.60 r11, #0, #9, #1, " + m + "\n    60.62 r12, #0.0, #9.0, #0.5, " + m + "\n";
            mode = endOfLine ? endOfLine + 1 : mode + m.size();
        }
        const std::string v = std::to_string(c.value);
        // The ranges are placed ahead of the values, so it is the setting of the value that wraps
        // or clamps. The last operand of 60.61 is the number of decimals, which is why a result of
        // 9 is shown as "9.000".
        tScriptCmdHud& script = run(R"(
    60.33 r40, #0
    4.1 r10, r6
    60.41 r10                ; hudMenu_addIntColumn
    4.1 r11, r6
    60.42 r10                ; hudMenu_addFloatColumn
    4.1 r12, r6
)" + ranges + "    60.59 r11, #" +
                                    v + "\n    60.61 r12, #" + v + ".0, #3\n" + R"(
    60.81 r11                ; hudMenu_getIntValue
    4.1 r13, r6
    60.82 r12                ; hudMenu_getFloatValue
    4.1 r14, r6
)");
        ASSERT_TRUE(stoppedAtEnd(script));
        EXPECT_EQ(static_cast<int64_t>(reg(script, 13)), c.want);
        EXPECT_EQ(real(script, 14), c.want);
        const auto* i = dynamic_cast<const cHudMenuColumnI*>(row(0)->mColumns[0].get());
        const auto* f = dynamic_cast<const cHudMenuColumnF*>(row(0)->mColumns[1].get());
        ASSERT_TRUE(i && f);
        EXPECT_EQ(i->mValue.mMode, c.mode);
        EXPECT_EQ(f->mValue.mMode, c.mode);
        EXPECT_EQ(f->mDecimals, 3);
        EXPECT_EQ(f->getFont()->getText(), std::to_string(c.want) + ".000");
    }
}

TEST_F(HudMenuCommandTest, ValueIndexesTextsAndTags) {
    addRows(1);
    // The column holds three texts, indices 0..2. 60.64 turns any nonzero number into index 1, so
    // 7 gives 1. The mask forms test bits: 4 & 2 is 0 and gives index 0, 6 & 2 is nonzero and
    // gives index 1.
    tScriptCmdHud& script = run(R"(
    60.33 r40, #0
    4.1 r10, r6
    60.43 r10                ; hudMenu_addTextColumn
    4.1 r11, r6
    60.74 r11, "a"           ; hudMenu_addText
    60.76 r11, "Text/Game.csvtxt", "B"   ; hudMenu_addCsvText
    60.77 r11, #42, "Text/Game.csvtxt", "C"  ; hudMenu_addCsvTextTag
    60.63 r11, #2            ; hudMenu_setColumnIndex
    60.83 r11
    4.1 r12, r6
    60.64 r11, #7            ; hudMenu_setColumnIndexBool
    60.83 r11
    4.1 r13, r6
    60.65 r11, #4, #2        ; hudMenu_setColumnIndexMask
    60.84 r11
    4.1 r14, r6
    60.68 r11, #6, #2
    60.84 r11
    4.1 r15, r6
    60.78 r11, #2            ; hudMenu_getTextTag
    4.1 r16, r6
    60.79 r11, #1, #9        ; hudMenu_setTextTag
    60.79 r11, #3, #9
    60.78 r11, #3
    4.1 r17, r6
    60.41 r10
    4.1 r18, r6
    60.63 r18, #3            ; an integer column has no value index
    60.83 r18
    4.1 r19, r6
    60.71 r11, "first"       ; hudMenu_setText
    60.69 r11, "Name"        ; hudMenu_setColumnName
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    EXPECT_EQ(reg(script, 12), 2u);
    EXPECT_EQ(reg(script, 13), 1u);
    EXPECT_EQ(reg(script, 14), 0u);
    EXPECT_EQ(reg(script, 15), 1u);
    EXPECT_EQ(reg(script, 16), 42u);
    EXPECT_EQ(reg(script, 17), 0u) << "index 3 is past the three texts";
    EXPECT_EQ(reg(script, 19), 0u);
    const auto* text = dynamic_cast<const cHudMenuColumnStr*>(row(0)->mColumns[0].get());
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->mValues.size(), 3u);
    // 60.71 replaces entry 0, the former "a", although the current index is 1 at that point.
    EXPECT_EQ(text->mValues[0]->getText(), "first");
    EXPECT_EQ(text->mValues[1]->mUserValue, 9);
    EXPECT_EQ(text->mValues[2]->getKind(), cHudMenuColumnStr::iValue::KIND_CSV);
    EXPECT_EQ(text->mName, "Name");
    EXPECT_EQ(text->mNameHash, Vx::hashString("Name"));
}

TEST_F(HudMenuCommandTest, ATogglePairAddsTheTwoCheckBoxTextures) {
    addRows(1);
    tScriptCmdHud& script = run(R"(
    60.33 r40, #0
    60.44 r6                 ; hudMenu_addTextureColumn
    4.1 r11, r6
    60.80 r11                ; hudMenu_addTogglePair
    60.64 r11, #1
    60.57 r11                ; hudMenu_getColumnHud
    4.1 r12, r6
    60.58 r11                ; hudMenu_getColumnRow
    4.1 r13, r6
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    const auto* column = dynamic_cast<const cHudMenuColumnTexture*>(row(0)->mColumns[0].get());
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(column->mImages.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const auto& image = column->mImages[k];
        // Image 0 is the unchecked box and image 1 the checked one, so the column's index doubles
        // as the on/off state. Each image shows its whole texture, 0 to 1 in both directions.
        EXPECT_EQ(image.mTextureId, static_cast<uint32_t>(mHud->getCheckBoxTexture(k == 1)));
        EXPECT_EQ(image.mWidth, 32.0f);
        EXPECT_EQ(image.mHeight, 32.0f);
        EXPECT_EQ(image.mTU, 0.0f);
        EXPECT_EQ(image.mTV, 0.0f);
        EXPECT_EQ(image.mTW, 1.0f);
        EXPECT_EQ(image.mTH, 1.0f);
    }
    EXPECT_EQ(column->mCurrent, 1);
    EXPECT_EQ(reg(script, 12), handleOf(column->getHud()));
    EXPECT_EQ(Vx::findHudScriptHandle(reg(script, 12)), column->getHud()) << "handed out as a widget";
    EXPECT_EQ(reg(script, 13), handleOf(row(0)));
}

TEST_F(HudMenuCommandTest, MenuStateAndColumnFlags) {
    addRows(2);
    // 0x30 tested with 0x21 leaves 0x20: the command returns the matching bits themselves in r3,
    // not 1.
    mMenu->mButtons[2] = 0x30;
    // 60.90 reads its two floats through an address, so r20 is loaded with the address of @pair.
    // The jump before the label keeps the script from running the floats as commands.
    tScriptCmdHud& script = run(R"(
    60.1 r40, #0             ; hudMenu_setActive
    60.0 r40                 ; hudMenu_isActive
    4.1 r10, r6
    60.4 r40, #0x21          ; hudMenu_testInput2
    4.1 r11, r3
    60.25 r40, $2.5          ; hudMenu_setCR
    60.39 r40, #1            ; hudMenu_setFlag6
    60.33 r40, #0
    4.1 r12, r6
    60.47 r12, "Text/Help.csvtxt", "Row"  ; hudMenu_setRowCsv
    60.89 r12                ; hudMenu_getRowCsv
    4.1 r13, r6
    60.41 r12
    4.1 r14, r6
    60.86 r14, #0            ; hudMenu_setColumnOn
    60.85 r14                ; hudMenu_isColumnOn
    4.1 r15, r3
    60.87 r14, #1            ; hudMenu_setColumnFlag1b
    60.88 r14, #1            ; hudMenu_setColumnFlag2b
    6.5 r20, #@pair
    60.90 r40, r20           ; hudMenu_setOffset
    2.0 @end
pair: .float 1.5, -2.0
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    EXPECT_EQ(mMenu->mOffset.x, 1.5f);
    EXPECT_EQ(mMenu->mOffset.y, -2.0f);
    EXPECT_EQ(mMenu->mMenuFlags & Vx::tHudMenu::MENU_ACTIVE, 0);
    EXPECT_NE(mMenu->mMenuFlags & Vx::tHudMenu::MENU_NO_INACTIVE_DARK, 0);
    EXPECT_EQ(reg(script, 10), 0u);
    EXPECT_EQ(reg(script, 11), 0x20u);
    EXPECT_EQ(mMenu->mCR, 2.5f);
    ASSERT_NE(row(0)->mpHelp, nullptr);
    // The help entry is identified by the sum of the two hashes, file and row name, so the order
    // of the two does not affect it.
    EXPECT_EQ(row(0)->mpHelp->mHash, Vx::hashString("Text/Help.csvtxt") + Vx::hashString("Row"));
    EXPECT_EQ(reg(script, 13), handleOf(row(0)->mpHelp.get()));
    EXPECT_EQ(reg(script, 15), 0u);
    // The mask limits the check to the three flags set here. Switching the column off with 60.86
    // #0 is stored as FLAG_LOCKED being set, the inverse of the operand.
    EXPECT_EQ(row(0)->mColumns[0]->mFlags & 7, Vx::iHudMenuColumn::FLAG_LOCKED |
                                                   Vx::iHudMenuColumn::FLAG_DECIDE_TOGGLE |
                                                   Vx::iHudMenuColumn::FLAG_PLACE_ALONE);
}

// Objects the handles do not name are left alone and results are 0.
TEST_F(HudMenuCommandTest, UnknownHandlesStoreZero) {
    addRows(1);
    // r6 is set to 77 before each command, so a 0 proves that the failed command wrote its result.
    // r20 holds the number 16, which is not the address of any row or column.
    tScriptCmdHud& script = run(R"(
    6.5 r20, #16
    4.1 r6, #77
    60.8 r43                 ; no handle
    4.1 r10, r6
    4.1 r6, #77
    60.27 r41                ; a widget that is no menu
    4.1 r11, r6
    4.1 r6, #77
    60.40 r20, #0            ; a row address no menu holds
    4.1 r12, r6
    4.1 r6, #77
    60.57 r20
    4.1 r13, r6
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    for (uint32_t n = 10; n <= 13; ++n) EXPECT_EQ(reg(script, n), 0u) << "r" << n;
    EXPECT_EQ(mMenu->getRows().size(), 1u);
}

// A pause-style menu started by the game HUD and run by the scheduler's frames: it builds its
// rows, waits for the pad's decide on the row the pad moved to and branches to that row's code,
// which slides and fades a panel in.
TEST_F(HudMenuCommandTest, APauseMenuBranchesToThePickedRowsCode) {
    // The script publishes the panel, the menu and the picked row's number at r37+0, +8 and +16.
    // The wait loop gives up one frame per pass and repeats until 60.3 sees decide; 60.12 then
    // jumps to the label stored in the current row. The loop at end keeps the script alive so that
    // the panel can go on animating.
    const auto result = yoha::tools::assembleVxs(R"(.script 1 16 16
    58.0 #0, #0, "Menu"
    4.1 r10, r6
    58.0 #0, #0, "Texture"
    4.1 r11, r6
    4.1 [r37+0], r11
    4.1 [r37+8], r10
    62.15 r11, $0.0
    61.2 r11, $-200.0, $100.0, $0.0
    60.27 r10
    4.1 r12, r6
    60.43 r12
    60.71 r6, "Resume"
    60.48 r12, @resume
    60.27 r10
    4.1 r12, r6
    60.43 r12
    60.71 r6, "Items"
    60.41 r12
    60.59 r6, #3
    60.48 r12, @items
    60.27 r10
    4.1 r12, r6
    60.43 r12
    60.71 r6, "Quit"
    60.48 r12, @quit
    60.23 r10, #0
wait:
    1.0 n16=1
    60.3 r10, #0x08000000    ; decide pressed this frame
    2.1 @wait
    60.12 r10
    2.0 @end
resume:
    4.1 [r37+16], #1
    2.0 @end
items:
    61.8 r11, $1, $10, $0, $0.0, $0.0, $100.0, $0.0
    62.16 r11, $1, $10, $0, $0.0, $1.0
    4.1 [r37+16], #2
    2.0 @end
quit:
    4.1 [r37+16], #3
end:
    1.0 n16=1
    2.0 @end
)");
    ASSERT_TRUE(result.ok()) << result.errorText();
    const std::string path = "Script/hud/Pause.vxs";
    loadScript(path, result.mImage);
    setUpScripts({path});
    Vx::sPad pads;
    Vx::cPadButton& merged = pads.getMerged();
    // Writes the merged pad state directly. It stays until the next call, so each press is
    // followed by press(0, 0). Menu movement is fed through the repeat bits and decide through the
    // trigger bits.
    auto press = [&](uint32_t repeat, uint32_t pressed) {
        merged.mData = repeat | pressed;
        merged.mRepeat = repeat;
        merged.mTrigger = pressed;
        merged.mRelease = 0;
    };

    tScriptCmdHud* script = mHud->spawnInternal(Vx::hashString(path), nullptr, 1, false);
    ASSERT_NE(script, nullptr);
    press(0, 0);
    mTasks->updateFrame();
    // Points into the script's own variables, so later reads see what the script has written
    // since. The handles are there only after the first frame, and the pointer is good only while
    // the script lives.
    const uint64_t* shared = reinterpret_cast<const uint64_t*>(script->getVariablesStart());
    auto* panel = Vx::findHudScriptHandle(shared[0]);
    auto* menu = dynamic_cast<Vx::tHudMenu*>(Vx::findHudScriptHandle(shared[1]));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getRows().size(), 3u);
    EXPECT_EQ(menu->getRows()[1]->mColumns.size(), 2u);
    mTasks->updateFrame();
    EXPECT_EQ(menu->mCursor, 0);

    // Down is present for one frame and followed by an empty one, so the cursor has to move
    // exactly one row.
    press(Vx::tHudMenu::kDown, 0);
    mTasks->updateFrame();
    press(0, 0);
    mTasks->updateFrame();
    EXPECT_EQ(menu->mCursor, 1);
    EXPECT_EQ(shared[2], 0u) << "still waiting";
    EXPECT_EQ(panel->mPos[0].mCurrent, -200.0f);

    press(0, 0x08000000u);
    // Decide is visible to the first of these frames only. Up to three are allowed for the press
    // to reach the script and for the row's code to store its number.
    for (int frame = 0; frame < 3 && shared[2] == 0; ++frame) {
        mTasks->updateFrame();
        press(0, 0);
    }
    ASSERT_EQ(shared[2], 2u) << "the second row's code ran";
    float x = panel->mPos[0].mCurrent;
    float alpha = panel->mAlpha.mCurrent;
    // Position and alpha may stand still but never go back. Twelve frames are enough for both to
    // finish, after which they must hold the exact targets.
    for (int frame = 0; frame < 12; ++frame) {
        mTasks->updateFrame();
        EXPECT_GE(panel->mPos[0].mCurrent, x);
        EXPECT_GE(panel->mAlpha.mCurrent, alpha);
        x = panel->mPos[0].mCurrent;
        alpha = panel->mAlpha.mCurrent;
    }
    EXPECT_EQ(panel->mPos[0].mCurrent, 0.0f);
    EXPECT_EQ(panel->mPos[1].mCurrent, 100.0f);
    EXPECT_EQ(panel->mAlpha.mCurrent, 1.0f);
    // The script loops at its end label forever, so it has to be ended here, while the local pads
    // object still exists.
    mHud->killGroup(1);
}

}  // namespace
}  // namespace yoha::test
