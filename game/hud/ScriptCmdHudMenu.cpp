// Command group 60: menus, their rows and their columns. A menu is a widget handle; rows and
// columns are named by their address and reached only while a live menu holds them. A command
// whose object is missing does nothing and stores 0 where it stores a result.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "hud/HudScriptArgs.h"
#include "hud/ScriptCmdHudGroups.h"
#include "hud/sHud.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "widget/cHudMenuRowData.h"
#include "widget/tHudBase.h"
#include "widget/tHudMenu.h"

using hudScript::addressOf;
using hudScript::cInlineReader;
using hudScript::findMenu;
using hudScript::findMenuColumn;
using hudScript::findMenuRow;
using hudScript::setBoth;
using hudScript::setFlag;
using hudScript::setFloatResult;
using hudScript::setResult;
using Vx::cHudMenuRowData;
using Vx::iHudMenuColumn;
using Vx::tHudMenu;
using Vx::tScript;

namespace {

using Layout = Vx::HUD_MENU_COLUMN_LAYOUT_T;

// A row has two user slots.
constexpr int64_t kSlotCount = 2;

// The row under the cursor: the cursor counts the window's slots below the title, from the
// first shown row on. Null when the cursor stands on no row.
cHudMenuRowData* currentRow(const tHudMenu& menu) {
    // The cursor may be negative, since the page commands below set it to -1. That case, a cursor
    // past the window's slots and a negative top row all give null before any row is looked at.
    const int32_t cursor = menu.mCursor;
    if (cursor < 0 || cursor >= menu.getCursorSlotCount() || menu.mTopRow < 0) return nullptr;
    // Counts shown rows still to pass before the wanted one. With mTopRow 2 and cursor 1 skip
    // starts at 3, so the fourth shown row is returned.
    int32_t skip = menu.mTopRow + cursor;
    for (const auto& row : menu.getRows()) {
        // A hidden row is passed without using up a count, so the result is not simply the row at
        // index mTopRow + cursor once some rows are hidden.
        if (!row->mbShown) continue;
        if (skip-- == 0) return row.get();
    }
    // Reached when fewer rows are shown than the cursor asks for, an empty menu included.
    return nullptr;
}

// Layout entry i of the menu; null for an index past the entries.
Layout* layoutEntry(tHudMenu& menu, int64_t index) {
    // The sign is tested before the unsigned compare with the entry count. The pointer handed back
    // leads into the menu's own layout, so use it at once and do not keep it.
    if (index < 0 || static_cast<uint64_t>(index) >= menu.mColumnLayout.size()) return nullptr;
    return &menu.mColumnLayout[static_cast<size_t>(index)];
}

// The bit operations work on int, hence the cast back to a byte. Flags 0x05 with bit 0x04 switched
// off become 0x01; the other bits are kept.
void setBit(uint8_t& flags, uint8_t bit, bool on) {
    flags = static_cast<uint8_t>(on ? flags | bit : flags & ~bit);
}

// The value index of a text or texture column; null for other kinds.
uint16_t* valueIndex(iHudMenuColumn& column) {
    // The pointer leads into the column itself, so one helper serves both reading and writing. A
    // caller that writes through it must call refresh() on the column afterwards, as the index
    // commands below do.
    if (auto* text = dynamic_cast<Vx::cHudMenuColumnStr*>(&column)) return &text->mCurrent;
    if (auto* texture = dynamic_cast<Vx::cHudMenuColumnTexture*>(&column)) return &texture->mCurrent;
    return nullptr;
}

// The text at a string operand, copied (it may lie in a registered range); false when refused.
bool readText(tScript* s, uint64_t address, std::string& out) {
    // Stays false both when the callback is never run and when it is run with null. In either case
    // out keeps what it held before.
    bool found = false;
    s->useText(address, [&](const char* t) {
        if (t) out = t;
        found = t != nullptr;
    });
    return found;
}

// --- menu commands

// 12-14: a jump into the row's code; no row logs and goes on.
void branchToRow(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    // Indexed by command - 12, so the order must follow the command numbers 12, 13 and 14.
    static const char* const kNames[] = {"hudMenu_braCurrentItem", "hudMenu_bsrCurrentItem",
                                         "hudMenu_braCurrentItemTbl"};
    // The operand is read before any early return, which leaves ip behind the instruction. The
    // returns for a missing menu, row or label therefore simply let the thread go on with the next
    // instruction.
    const uint64_t handle = s->getRegisterU(r, ip);
    if (s->hasFault()) return;
    tHudMenu* menu = findMenu(handle);
    if (!menu) return;
    const cHudMenuRowData* row = currentRow(*menu);
    if (!row) {
        VX_LOG("%s: 選択行無し", kNames[command - 12]);
        return;
    }
    int64_t offset = 0;
    if (command == 14) {
        // The table follows the instruction; its word at the row's value must lie in the image.
        const uint64_t at = addressOf(ip) + uint64_t{row->mIndex} * 4;
        // The table word's address is turned into an offset from the image start, because that is
        // what getDataPointer is given here. A row with mIndex 3 uses the word 12 bytes after the
        // instruction. A null answer means no jump is made.
        const uint8_t* word = s->getDataPointer(static_cast<int64_t>(at - s->getRecords()[tScript::SREG_IMAGE]));
        if (!word) return;
        int32_t value = 0;
        // Copied bytewise, so the word needs no alignment. It is read as signed, which lets a
        // table entry lead backwards.
        std::memcpy(&value, word, sizeof(value));
        offset = value;
    } else {
        // Labels are held unsigned but are signed distances: 0xFFFFFFF0 is a jump of -16. Label 0
        // stands for no branch or no subroutine, the same meaning commands 15 and 16 report, and
        // the thread carries on.
        offset = static_cast<int32_t>(command == 12 ? row->mBranchLabel : row->mCallLabel);
        if (offset == 0) return;
    }
    // ip is still the address behind the instruction here and must remain so until the push below
    // has used it as the return address. The target is resolved first, so a call to a bad target
    // pushes nothing.
    const uint8_t* target = s->getJumpTarget(r, offset);
    // A call returns behind the instruction, as the core call does.
    if (!target || (command == 13 && !s->pushStack(r, addressOf(ip)))) {
        // A target that cannot be resolved, or a return address that cannot be pushed, leaves no
        // place to continue from; the null ip hands that on to the caller.
        ip = nullptr;
        return;
    }
    ip = target;
}

// 28: a row for an item database entry; any other address gives the empty row.
cHudMenuRowData* addItemRow(tHudMenu& menu, uint64_t entryAddress) {
    // The address comes from the script and is not dereferenced. It is only compared with the
    // addresses of the entries the database holds, and entry is set from the database's own
    // pointer on a match.
    const iDatabase* entry = nullptr;
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (db && entryAddress != 0) {
        // The break below leaves only the inner loop; the test of entry in this condition is what
        // ends the search over the categories.
        for (uint8_t category = 0; category < iDatabase::kCategoryCount && !entry; ++category) {
            for (const auto& [code, item] : db->getDatabases(category)) {
                if (addressOf(item.get()) == entryAddress) {
                    entry = item.get();
                    break;
                }
            }
        }
    }
    ::sHud::MENU_ROW_T line;
    // Text for the empty row. Without a matching entry the user value and the icon keep the
    // defaults of MENU_ROW_T, and the row is still added, so the script gets a row either way.
    line.mText = "----";
    if (entry) {
        line.mText = entry->getName();
        line.mUserValue = entryAddress;
        line.mIcon = static_cast<int32_t>(entry->mIconTexture);
    }
    return ::sHud::addMenuRow(menu, line);
}

// Commands whose first operand is the menu; false for a command of another range.
bool menuCommand(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    // Two switches share the work. The first takes commands with their own operand forms and
    // returns from each; the rest drop through its default to the second, where all take a menu
    // and one value. True means the command was handled, even if its object was missing or an
    // operand faulted; false makes the caller report it as undefined.
    switch (command) {
        case 0:     // hudMenu_isActive
        case 8:     // hudMenu_getCurrentRow
        case 10:    // hudMenu_getCursor
        case 11:    // hudMenu_getColumnCursor
        case 15:    // hudMenu_hasBranch
        case 16:    // hudMenu_hasSubroutine
        case 19:    // hudMenu_isChanged
        case 20:    // hudMenu_isPageEnd
        case 21:    // hudMenu_cancelPage
        case 22:    // hudMenu_lastPage
        case 26:    // hudMenu_clearRows
        case 27:    // hudMenu_addRow
        case 29: {  // hudMenu_addTitleRow
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return true;
            tHudMenu* menu = findMenu(handle);
            // Results are cleared before the menu is tested, so a dead handle leaves 0 and not an
            // older value. Which helper is used depends on the command, and each later store must
            // use the same one. Command 26 has no result and is in none of the lists.
            if (command == 0 || command == 8 || command == 19 || command == 27 || command == 29) setBoth(r, 0);
            if (command == 10 || command == 11) setResult(r, 0);
            if (command == 15 || command == 16 || (command >= 20 && command <= 22)) setFlag(r, 0);
            if (!menu) return true;
            const cHudMenuRowData* row = currentRow(*menu);
            switch (command) {
                case 0:
                    setBoth(r, menu->mMenuFlags & tHudMenu::MENU_ACTIVE);
                    break;
                case 8:
                    setBoth(r, addressOf(row));
                    break;
                case 10:
                    // Added as 64-bit signed numbers, so that -1 keeps its sign: top row 4 with
                    // cursor 2 gives 6, top row 0 with cursor -1 gives -1. The number counts shown
                    // rows, as currentRow does.
                    setResult(r, static_cast<uint64_t>(int64_t{menu->mCursor} + menu->mTopRow));
                    break;
                case 11:
                    // Read as a signed byte first, so a stored 0xFF reaches the script as -1 and
                    // not as 255.
                    setResult(r, static_cast<uint64_t>(int64_t{static_cast<int8_t>(menu->mColumnCursor)}));
                    break;
                case 15:
                    setFlag(r, row && row->mBranchLabel != 0 ? 1 : 0);
                    break;
                case 16:
                    setFlag(r, row && row->mCallLabel != 0 ? 1 : 0);
                    break;
                case 19:
                    // Changed means that cursor, top row or column cursor differs from its stored
                    // previous value. Nothing is updated here, so asking twice in a row gives the
                    // same answer.
                    setBoth(r, menu->mCursor != menu->mPrevCursor || menu->mTopRow != menu->mPrevTopRow ||
                                       menu->mColumnCursor != menu->mPrevColumnCursor
                                   ? 1
                                   : 0);
                    break;
                case 20:
                    setFlag(r, menu->isPageEnd() ? 1 : 0);
                    break;
                case 21:
                case 22:
                    // Off the page end nothing moves and the flag keeps the 0 stored above, which
                    // tells the script that the command had no effect.
                    if (!menu->isPageEnd()) break;
                    // Command 21 puts the cursor on no row (-1), command 22 on the last slot, for
                    // example 7 of 8. applyCursorMove() has to follow the direct write, as it also
                    // does in command 6.
                    menu->mCursor = static_cast<int8_t>(command == 21 ? -1 : menu->getCursorSlotCount() - 1);
                    menu->applyCursorMove();
                    setFlag(r, 1);
                    break;
                case 26:
                    menu->clearRows();
                    break;
                case 27:
                    // The script gets the row's address and passes it back as the first operand of
                    // the row commands, where findMenuRow looks it up again.
                    setBoth(r, addressOf(menu->addRow()));
                    break;
                default:
                    setBoth(r, addressOf(menu->createTitleRow()));
                    break;
            }
            return true;
        }
        case 9: {  // hudMenu_getCurrentValue: unchanged without a row
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return true;
            const tHudMenu* menu = findMenu(handle);
            // Three outcomes: no menu stores 0, a current row stores its mIndex, and a menu
            // without a current row leaves the registers alone. A script that must tell the last
            // case apart has to preset them.
            if (!menu) {
                setBoth(r, 0);
            } else if (const cHudMenuRowData* row = currentRow(*menu)) {
                setBoth(r, row->mIndex);
            }
            return true;
        }
        case 12:  // hudMenu_braCurrentItem
        case 13:  // hudMenu_bsrCurrentItem
        case 14:  // hudMenu_braCurrentItemTbl
            branchToRow(s, r, ip, command);
            return true;
        case 17:    // hudMenu_isBranchNot
        case 18:    // hudMenu_isSubroutineNot
        case 25: {  // hudMenu_setCR
            const uint64_t handle = s->getRegisterU(r, ip);
            // The inline word lies behind the register operand, so the reader may only be made
            // after getRegisterU has moved ip there. Nothing is changed until in.ok() has been
            // asked.
            cInlineReader in(s, ip);
            const uint32_t word = in.word();
            if (!in.ok()) return true;
            tHudMenu* menu = findMenu(handle);
            if (command == 25) {
                // The word's bits are taken as a float, not converted from an integer: 0x3F800000
                // becomes 1.0.
                if (menu) menu->mCR = std::bit_cast<float>(word);
                return true;
            }
            setFlag(r, 0);
            const cHudMenuRowData* row = menu ? currentRow(*menu) : nullptr;
            if (!menu) return true;
            // Without a current row the label counts as 0. Comparing with word 0 then gives flag 0
            // (equal) and any other word gives 1. A missing menu has already returned with flag 0.
            const uint32_t label = row ? (command == 17 ? row->mBranchLabel : row->mCallLabel) : 0;
            setFlag(r, label == word ? 0 : 1);
            return true;
        }
        case 30:    // hudMenu_setBranches
        case 31: {  // hudMenu_setSubroutines
            int64_t handle = 0, first = 0;
            s->getRegisterRef(r, ip, handle, first);
            // Operands must be read in encoded order: menu and first row together, then the end,
            // then the inline label.
            const int64_t end = s->getRegister(r, ip);
            cInlineReader in(s, ip);
            const uint32_t label = in.word();
            if (!in.ok()) return true;
            tHudMenu* menu = findMenu(static_cast<uint64_t>(handle));
            if (!menu) return true;
            const auto& rows = menu->getRows();
            // The range runs from first up to but not including end, cut to the rows that exist.
            // With 5 rows, first -2 and end 9, rows 0 to 4 get the label; if first is at or past
            // the end, none does. These are plain row indices, so hidden rows are included.
            const int64_t last = std::min<int64_t>(end, static_cast<int64_t>(rows.size()));
            for (int64_t i = std::max<int64_t>(first, 0); i < last; ++i) {
                (command == 30 ? rows[static_cast<size_t>(i)]->mBranchLabel
                               : rows[static_cast<size_t>(i)]->mCallLabel) = label;
            }
            return true;
        }
        case 34:    // hudMenu_setColumnByte
        case 35:    // hudMenu_setColumnWidth
        case 36:    // hudMenu_setColumnWidths
        case 37: {  // hudMenu_setColumnFlag2
            int64_t handle = 0, index = 0;
            s->getRegisterRef(r, ip, handle, index);
            const int64_t value = s->getRegister(r, ip);
            if (s->hasFault()) return true;
            tHudMenu* menu = findMenu(static_cast<uint64_t>(handle));
            Layout* entry = menu ? layoutEntry(*menu, index) : nullptr;
            if (!entry) return true;
            if (command == 34) {
                entry->mAlign = static_cast<uint8_t>(value);
                // Once an alignment is given, the mark for "unset" has to go, or the entry would
                // hold a value and still count as having none.
                entry->mFlags &= static_cast<uint8_t>(~Layout::FLAG_ALIGN_UNSET);
            } else if (command == 35) {
                // Only the low 16 bits are kept, here and in command 36: 70000 would be stored as
                // 4464.
                entry->mMinWidth = static_cast<uint16_t>(value);
            } else if (command == 36) {
                // Equal minimum and maximum pin the column to one width, while command 35 moves
                // the minimum alone.
                entry->mMinWidth = entry->mMaxWidth = static_cast<uint16_t>(value);
            } else {
                setBit(entry->mFlags, Layout::FLAG_SELECTABLE, value != 0);
            }
            return true;
        }
        default:
            break;
    }

    // Menu and one value.
    switch (command) {
        case 1:     // hudMenu_setActive
        case 2:     // hudMenu_testInput0
        case 3:     // hudMenu_testInput1
        case 4:     // hudMenu_testInput2
        case 5:     // hudMenu_testInput3
        case 6:     // hudMenu_setCursor
        case 7:     // hudMenu_selectRow
        case 23:    // hudMenu_buildSelect
        case 24:    // hudMenu_resetSelect
        case 28:    // hudMenu_addItemRow
        case 32:    // hudMenu_addKohakuRow
        case 33:    // hudMenu_getRow
        case 38:    // hudMenu_setColumnFlag1
        case 39:    // hudMenu_setFlag6
        case 54:    // hudMenu_findRowBySlot
        case 90: {  // hudMenu_setOffset
            uint64_t handle = 0, value = 0;
            // The value is read unsigned because some commands take it as an address or a full
            // 64-bit pattern. The others use v below, the same bits seen as signed.
            s->getRegisterRefU(r, ip, handle, value);
            if (s->hasFault()) return true;
            tHudMenu* menu = findMenu(handle);
            if (command >= 2 && command <= 5) setFlag(r, 0);
            if (command == 28) setResult(r, 0);
            if (command == 32 || command == 33 || command == 54) setBoth(r, 0);
            if (!menu) return true;
            const auto v = static_cast<int64_t>(value);
            switch (command) {
                case 1:
                    setBit(menu->mMenuFlags, tHudMenu::MENU_ACTIVE, v != 0);
                    break;
                case 2:
                case 3:
                case 4:
                case 5:
                    // The operand is a mask, and the flag is given the matching bits themselves.
                    // Command 4 tests mButtons[2]; mask 0x6 against 0x4 passes on 0x4, and no
                    // common bit passes on 0.
                    setFlag(r, menu->mButtons[command - 2] & static_cast<uint32_t>(value));
                    break;
                case 6:
                    // The reverse of command 10: the script gives the number counted over the
                    // whole list, and the top row is taken off. With top row 4, value 6 puts the
                    // cursor on slot 2. A value under the top row gives a negative cursor, which
                    // applyCursorMove() then receives.
                    menu->mCursor = static_cast<int8_t>(v - menu->mTopRow);
                    menu->applyCursorMove();
                    break;
                case 7:
                    // Only a row of this menu has a place in it.
                    if (const cHudMenuRowData* row = findMenuRow(value); row && row->getMenu() == menu)
                        menu->setCursorRow(row);
                    break;
                case 23:
                case 24:
                    // Command 24 is command 23 with the columns reset first. The reset must come
                    // before the build, so that the list is built from the columns' reset state.
                    if (command == 24) menu->resetColumns();
                    menu->buildSelectList(static_cast<uint8_t>(value));
                    break;
                case 28:
                    setResult(r, addressOf(addItemRow(*menu, value)));
                    break;
                case 32:
                    setBoth(r, addressOf(::sHud::addKohakuRow(*menu, static_cast<int32_t>(value))));
                    break;
                case 33:
                    // The index counts hidden rows too, so it agrees with the number from command
                    // 10 only while no row is hidden. An index outside the list leaves the 0
                    // stored above.
                    if (v >= 0 && static_cast<uint64_t>(v) < menu->getRows().size())
                        setBoth(r, addressOf(menu->getRows()[static_cast<size_t>(v)].get()));
                    break;
                case 38:
                    // Here the value is the layout index and not an on/off state, so this command
                    // can set the flag but has no way to clear it.
                    if (Layout* entry = layoutEntry(*menu, v)) entry->mFlags |= Layout::FLAG_STRETCH;
                    break;
                case 39:
                    setBit(menu->mMenuFlags, tHudMenu::MENU_NO_INACTIVE_DARK, v != 0);
                    break;
                case 54:
                    for (const auto& row : menu->getRows()) {
                        // Only user slot 0 is compared, on all 64 bits. If several rows hold the
                        // value, the first in list order is returned; without a match the result
                        // stays 0.
                        if (row->mUserValue64[0] == value) {
                            setBoth(r, addressOf(row.get()));
                            break;
                        }
                    }
                    break;
                default: {
                    // Two floats at the address the operand holds.
                    float pair[2] = {0.0f, 0.0f};
                    // The offset is replaced only when all 8 bytes could be read, so a bad address
                    // keeps the old one.
                    if (s->readBytes(value, pair, sizeof(pair))) menu->mOffset = Vx::Vec2(pair[0], pair[1]);
                    break;
                }
            }
            return true;
        }
        default:
            return false;
    }
}

// --- row commands

bool rowCommand(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    // Same contract as menuCommand, with a row address as the first operand. findMenuRow turns it
    // into a row only while a live menu holds it, so the lookup is made anew for each command and
    // no row pointer is kept between them.
    switch (command) {
        case 40:    // hudMenu_getColumn
        case 45:    // hudMenu_setSelectable
        case 51:    // hudMenu_setRowInt
        case 52:    // hudMenu_getSlot
        case 55: {  // hudMenu_getSlot2
            int64_t handle = 0, value = 0;
            s->getRegisterRef(r, ip, handle, value);
            if (s->hasFault()) return true;
            // Commands 45 and 51 only write to the row, so the script's result registers must stay
            // as they are.
            if (command != 45 && command != 51) setBoth(r, 0);
            cHudMenuRowData* row = findMenuRow(static_cast<uint64_t>(handle));
            if (!row) return true;
            if (command == 40) {
                if (value >= 0 && static_cast<uint64_t>(value) < row->mColumns.size())
                    setBoth(r, addressOf(row->mColumns[static_cast<size_t>(value)].get()));
            } else if (command == 45) {
                // This decides whether currentRow counts the row. Hiding a row before the cursor's
                // position therefore makes the same cursor number name a later row.
                row->mbShown = value != 0 ? 1 : 0;
            } else if (command == 51) {
                // Cut to 32 bits; command 50 widens it with its sign, so -1 comes back as -1. This
                // number is separate from the two 64-bit slots.
                row->mUserValue = static_cast<int32_t>(value);
            } else if (value >= 0 && value < kSlotCount) {
                setBoth(r, row->mUserValue64[value]);
            }
            return true;
        }
        case 53:    // hudMenu_setSlot
        case 56: {  // hudMenu_setSlot2
            uint64_t handle = 0, value = 0;
            s->getRegisterRefU(r, ip, handle, value);
            const int64_t slot = s->getRegister(r, ip);
            if (s->hasFault()) return true;
            cHudMenuRowData* row = findMenuRow(handle);
            // Slots 0 and 1 exist; any other number is ignored, which keeps the write inside the
            // array. Slot 0 is also the key that command 54 searches by.
            if (row && slot >= 0 && slot < kSlotCount) row->mUserValue64[slot] = value;
            return true;
        }
        case 41:    // hudMenu_addIntColumn
        case 42:    // hudMenu_addFloatColumn
        case 43:    // hudMenu_addTextColumn
        case 44:    // hudMenu_addTextureColumn
        case 46:    // hudMenu_getValue
        case 50:    // hudMenu_getRowInt
        case 89: {  // hudMenu_getRowCsv
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return true;
            // Commands 46 and 50 answer through setResult and the rest through setBoth. Clearing
            // with the matching helper gives 0 when the row is gone.
            if (command == 46 || command == 50) {
                setResult(r, 0);
            } else {
                setBoth(r, 0);
            }
            cHudMenuRowData* row = findMenuRow(handle);
            if (!row) return true;
            iHudMenuColumn* column = nullptr;
            switch (command) {
                case 41:
                    column = row->addColumn<Vx::cHudMenuColumnI>();
                    break;
                case 42: {
                    auto* f = row->addColumn<Vx::cHudMenuColumnF>();
                    // A new float column starts at 0.0 with step 1.0 and 2 decimals. Its mode 2
                    // cannot be set again by command 62, which takes only 0 and 1.
                    f->mValue.mMode = 2;
                    f->mValue.mNow = 0.0f;
                    f->mStep = 1.0f;
                    f->mDecimals = 2;
                    column = f;
                    break;
                }
                case 43:
                    column = row->addColumn<Vx::cHudMenuColumnStr>();
                    break;
                case 44:
                    column = row->addColumn<Vx::cHudMenuColumnTexture>();
                    break;
                case 46:
                    setResult(r, row->mIndex);
                    return true;
                case 50:
                    setResult(r, static_cast<uint64_t>(int64_t{row->mUserValue}));
                    return true;
                default:
                    setBoth(r, addressOf(row->mpHelp.get()));
                    return true;
            }
            // The row keeps the new column; the script only gets the address, which the column
            // commands take as their first operand.
            setBoth(r, addressOf(column));
            return true;
        }
        case 47:    // hudMenu_setRowCsv
        case 48:    // hudMenu_setBranch
        case 49: {  // hudMenu_setSubroutine
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            // The inline data differs by command: 47 carries two strings, path before code, while
            // 48 and 49 carry one word. Each read moves the reader on, so these statements must
            // keep their order.
            const char* path = command == 47 ? in.string() : nullptr;
            const char* code = command == 47 ? in.string() : nullptr;
            const uint32_t label = command == 47 ? 0 : in.word();
            if (!in.ok()) return true;
            cHudMenuRowData* row = findMenuRow(handle);
            if (!row) return true;
            if (command == 47) {
                row->setHelp(path, code);
            } else {
                (command == 48 ? row->mBranchLabel : row->mCallLabel) = label;
            }
            return true;
        }
        default:
            return false;
    }
}

// --- column commands

// 59, 61: a value brought into the column's range.
template <class T>
void setRanged(Vx::cRangeNow<T>& range, T value) {
    // Goes through setNow rather than writing mNow, so that the range's own limits are applied.
    // The callers refresh the column afterwards.
    range.setNow(value);
}

// 60, 62: minimum, maximum, step; only modes 0 and 1 are taken.
template <class T>
void setRange(Vx::cRangeNow<T>& range, T& step, T min, T max, T newStep, int64_t mode) {
    // Only limits, step and mode are written; the current value is not touched here. Set the range
    // before the value when the value has to be fitted to the new limits.
    range.mMin = min;
    range.mMax = max;
    step = newStep;
    // Any other number keeps the mode the column already has, so a script can change the limits
    // alone by passing, say, -1.
    if (mode == 0 || mode == 1) range.mMode = static_cast<uint8_t>(mode);
}

// Takes over the value and hands it to the column's list. The refresh comes after the push, so
// that it sees the new entry.
void addTextValue(Vx::cHudMenuColumnStr& column, std::unique_ptr<Vx::cHudMenuColumnStr::iValue> value) {
    column.mValues.push_back(std::move(value));
    column.refresh();
}

bool columnCommand(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    // Same contract as rowCommand, with a column address as the first operand. Most commands suit
    // one kind of column only and find it by dynamic_cast; on another kind they change nothing,
    // and a result keeps the 0 stored before the lookup.
    switch (command) {
        case 57:    // hudMenu_getColumnHud
        case 58:    // hudMenu_getColumnRow
        case 80:    // hudMenu_addTogglePair
        case 81:    // hudMenu_getIntValue
        case 82:    // hudMenu_getFloatValue
        case 83:    // hudMenu_getColumnIndex
        case 84:    // hudMenu_getColumnIndex
        case 85: {  // hudMenu_isColumnOn
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return true;
            // Command 82 clears through setResult, 85 through the flag and 80 has no result at
            // all. The remaining commands clear both.
            if (command == 82) setResult(r, 0);
            if (command == 85) setFlag(r, 0);
            if (command != 80 && command != 82 && command != 85) setBoth(r, 0);
            iHudMenuColumn* column = findMenuColumn(handle);
            if (!column) return true;
            switch (command) {
                case 57:
                    setBoth(r, hudScript::handOut(column->getHud()));
                    break;
                case 58:
                    setBoth(r, addressOf(column->getRow()));
                    break;
                case 80:
                    if (auto* texture = dynamic_cast<Vx::cHudMenuColumnTexture*>(column)) {
                        const ::sHud* hud = ::sHud::get();
                        // The order fixes the meaning of the index: on an empty column image 0 is
                        // the unchecked box and image 1 the checked one, which fits the 0 or 1
                        // written by commands 64 and 67. Without a HUD both images get texture id
                        // 0.
                        for (const bool on : {false, true}) {
                            Vx::cHudMenuColumnTexture::IMAGE_T image;
                            image.mTextureId = static_cast<uint32_t>(hud ? hud->getCheckBoxTexture(on) : 0);
                            texture->mImages.push_back(image);
                        }
                        texture->refresh();
                    }
                    break;
                case 81:
                    if (const auto* i = dynamic_cast<const Vx::cHudMenuColumnI*>(column))
                        setBoth(r, static_cast<uint64_t>(int64_t{i->mValue.mNow}));
                    break;
                case 82:
                    if (const auto* f = dynamic_cast<const Vx::cHudMenuColumnF*>(column))
                        setFloatResult(r, double{f->mValue.mNow});
                    break;
                case 85:
                    // The flag is stored the other way round: a column is on when it is not
                    // locked. Command 86 mirrors this by locking on value 0.
                    setFlag(r, (column->mFlags & iHudMenuColumn::FLAG_LOCKED) ? 0 : 1);
                    break;
                default:
                    if (const uint16_t* index = valueIndex(*column)) setBoth(r, *index);
                    break;
            }
            return true;
        }
        case 59:    // hudMenu_setIntValue
        case 63:    // hudMenu_setColumnIndex
        case 64:    // hudMenu_setColumnIndexBool
        case 66:    // hudMenu_setColumnIndex
        case 67:    // hudMenu_setColumnIndexBool
        case 70:    // hudMenu_setColumnNameR
        case 72:    // hudMenu_setTextR
        case 75:    // hudMenu_addTextR
        case 78:    // hudMenu_getTextTag
        case 86:    // hudMenu_setColumnOn
        case 87:    // hudMenu_setColumnFlag1b
        case 88: {  // hudMenu_setColumnFlag2b
            int64_t handle = 0, value = 0;
            s->getRegisterRef(r, ip, handle, value);
            if (s->hasFault()) return true;
            if (command == 78) setResult(r, 0);
            iHudMenuColumn* column = findMenuColumn(static_cast<uint64_t>(handle));
            if (!column) return true;
            auto* text = dynamic_cast<Vx::cHudMenuColumnStr*>(column);
            switch (command) {
                case 59:
                    if (auto* i = dynamic_cast<Vx::cHudMenuColumnI*>(column)) {
                        setRanged(i->mValue, static_cast<int32_t>(value));
                        i->refresh();
                    }
                    break;
                case 63:
                case 66:
                case 64:
                case 67:
                    // Commands 63 and 66 store the low 16 bits of the value, 64 and 67 store 1 for
                    // any value but 0. Value 5 thus gives index 5 in the first pair and 1 in the
                    // second.
                    if (uint16_t* index = valueIndex(*column)) {
                        *index = static_cast<uint16_t>(command == 63 || command == 66 ? value : value != 0);
                        column->refresh();
                    }
                    break;
                case 70:
                case 72:
                case 75: {
                    std::string t;
                    // A refused text ends the command with the column unchanged, so a bad address
                    // never blanks a name or a text.
                    if (!readText(s, static_cast<uint64_t>(value), t)) break;
                    if (command == 70) {
                        column->mName = t;
                        // The hash must be renewed along with the name, here and in command 69, or
                        // the two would no longer match.
                        column->mNameHash = Vx::hashString(t);
                    } else if (text && command == 72) {
                        text->setText(t);
                    } else if (text) {
                        text->addText(t);
                    }
                    break;
                }
                case 78:
                    // An index past the text values keeps the result 0, which is the same answer
                    // as a value whose number is 0.
                    if (text && value >= 0 && static_cast<uint64_t>(value) < text->mValues.size())
                        setResult(r, static_cast<uint64_t>(
                                         int64_t{text->mValues[static_cast<size_t>(value)]->mUserValue}));
                    break;
                case 86:
                    setBit(column->mFlags, iHudMenuColumn::FLAG_LOCKED, value == 0);
                    break;
                case 87:
                    setBit(column->mFlags, iHudMenuColumn::FLAG_DECIDE_TOGGLE, value != 0);
                    break;
                default:
                    setBit(column->mFlags, iHudMenuColumn::FLAG_PLACE_ALONE, value != 0);
                    break;
            }
            return true;
        }
        case 65:    // hudMenu_setColumnIndexMask
        case 68:    // hudMenu_setColumnIndexMask
        case 79: {  // hudMenu_setTextTag
            int64_t handle = 0, a = 0;
            s->getRegisterRef(r, ip, handle, a);
            // For 65 and 68 the two operands are ANDed and the index becomes 1 if any bit is
            // common: 6 and 4 give 1, 6 and 1 give 0. For 79 they are the text value's index and
            // the number to store with it.
            const int64_t b = s->getRegister(r, ip);
            if (s->hasFault()) return true;
            iHudMenuColumn* column = findMenuColumn(static_cast<uint64_t>(handle));
            if (!column) return true;
            if (command == 79) {
                auto* text = dynamic_cast<Vx::cHudMenuColumnStr*>(column);
                if (text && a >= 0 && static_cast<uint64_t>(a) < text->mValues.size())
                    text->mValues[static_cast<size_t>(a)]->mUserValue = static_cast<int32_t>(b);
            } else if (uint16_t* index = valueIndex(*column)) {
                *index = (a & b) != 0 ? 1 : 0;
                column->refresh();
            }
            return true;
        }
        case 60:    // hudMenu_setIntRange
        case 61:    // hudMenu_setFloatValue
        case 62: {  // hudMenu_setFloatRange
            uint64_t handle = 0;
            // Command 60 is read apart because its operands are all integers, while 61 and 62 have
            // a float beside the handle. The operand kinds must match the instruction, or ip would
            // end up in the wrong place.
            if (command == 60) {
                int64_t min = 0;
                int64_t h = 0;
                s->getRegisterRef(r, ip, h, min);
                const int64_t max = s->getRegister(r, ip);
                const int64_t step = s->getRegister(r, ip);
                const int64_t mode = s->getRegister(r, ip);
                if (s->hasFault()) return true;
                // dynamic_cast of null gives null, so this one test covers both a missing column
                // and one of another kind. The float commands below rely on the same.
                auto* i = dynamic_cast<Vx::cHudMenuColumnI*>(findMenuColumn(static_cast<uint64_t>(h)));
                if (i) {
                    setRange(i->mValue, i->mStep, static_cast<int32_t>(min), static_cast<int32_t>(max),
                             static_cast<int32_t>(step), mode);
                }
                return true;
            }
            int64_t h = 0;
            double first = 0.0;
            // Reads the column handle and a float in one step. The float is the new value for
            // command 61 and the minimum for command 62.
            s->getPointerOperand2(r, ip, h, first);
            handle = static_cast<uint64_t>(h);
            if (command == 61) {
                const int64_t decimals = s->getRegister(r, ip);
                if (s->hasFault()) return true;
                if (auto* f = dynamic_cast<Vx::cHudMenuColumnF*>(findMenuColumn(handle))) {
                    setRanged(f->mValue, static_cast<float>(first));
                    f->mDecimals = static_cast<uint8_t>(decimals);
                    f->refresh();
                }
                return true;
            }
            // Maximum, step and mode follow in this order, as in command 60. All are read before
            // the column is looked up, so ip is past the instruction even when the column is
            // missing.
            const double max = s->getFloatOperand(r, ip);
            const double step = s->getFloatOperand(r, ip);
            const int64_t mode = s->getRegister(r, ip);
            if (s->hasFault()) return true;
            if (auto* f = dynamic_cast<Vx::cHudMenuColumnF*>(findMenuColumn(handle))) {
                setRange(f->mValue, f->mStep, static_cast<float>(first), static_cast<float>(max),
                         static_cast<float>(step), mode);
            }
            return true;
        }
        case 69:    // hudMenu_setColumnName
        case 71:    // hudMenu_setText
        case 73:    // hudMenu_setCsvText
        case 74:    // hudMenu_addText
        case 76:    // hudMenu_addCsvText
        case 77: {  // hudMenu_addCsvTextTag
            uint64_t handle = 0;
            int64_t tag = 0;
            // Command 77 carries its number beside the handle in the first operand; the others
            // have the handle alone. Either way the inline strings start right behind it.
            if (command == 77) {
                int64_t h = 0;
                s->getRegisterRef(r, ip, h, tag);
                handle = static_cast<uint64_t>(h);
            } else {
                handle = s->getRegisterU(r, ip);
            }
            cInlineReader in(s, ip);
            const char* first = in.string();
            const bool csv = command == 73 || command == 76 || command == 77;
            // The CSV commands have a second inline string, which must be consumed for them and
            // for no others, because it is part of the instruction's length.
            const char* code = csv ? in.string() : nullptr;
            if (!in.ok()) return true;
            iHudMenuColumn* column = findMenuColumn(handle);
            if (!column) return true;
            if (command == 69) {
                column->mName = first;
                column->mNameHash = Vx::hashString(first);
                return true;
            }
            auto* text = dynamic_cast<Vx::cHudMenuColumnStr*>(column);
            if (!text) return true;
            if (command == 71) {
                text->setText(first);
            } else if (command == 73) {
                text->setTextFromCsv(first, code);
            } else if (command == 74) {
                text->addText(first);
            } else {
                auto value = std::make_unique<Vx::cHudMenuColumnStr::cValueCsv>(first, code);
                // The number is attached before the value is handed over, since addTextValue
                // leaves this pointer empty. Commands 78 and 79 read and change it later by the
                // value's index.
                if (command == 77) value->mUserValue = static_cast<int32_t>(tag);
                addTextValue(*text, std::move(value));
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// Sends the command to the handler for the kind of object its first operand names. ip is passed on
// by reference, so the handlers move it past the operands or to a jump target.
void scriptCmdHudMenu(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    // Commands 54, 89 and 90 lie outside the number range of their kind and are named one by one.
    // 54 must be caught here, before the test for 56 and below would send it to the row commands.
    if (command <= 39 || command == 54 || command == 90) {
        if (menuCommand(s, r, ip, command)) return;
    } else if (command <= 56 || command == 89) {
        if (rowCommand(s, r, ip, command)) return;
    } else if (command <= 88) {
        if (columnCommand(s, r, ip, command)) return;
    }
    // Past the table: reported, and the thread's run ends for the frame on it.
    s->undefinedCommand(ip);
}
