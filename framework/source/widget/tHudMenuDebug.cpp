// The menu's editor rows.
#include <algorithm>
#include <string>

#include "debug/cDebugMenu.h"
#include "debug/cDebugMenuItem.h"
#include "system/Hash.h"
#include "widget/cHudDmParam.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudScrollBar.h"

namespace Vx {

namespace {

// An item's kind minus this id gives its DebugRow. The subtraction is unsigned, so a kind below
// the id wraps to a huge number and lands in the default case of the switches below.
constexpr uint32_t kMenuId = hashStringConst("Menu");
// The flags the editor may toggle; the others follow the menu's own state.
constexpr uint8_t kEditedFlags[] = {tHudMenu::MENU_AUTO_WIDTH, tHudMenu::MENU_PAGE_SCROLL_LR,
                                    tHudMenu::MENU_NO_INACTIVE_DARK};
constexpr int32_t kEditedFlagCount = static_cast<int32_t>(std::size(kEditedFlags));

// Guards the index into kEditedFlags: an item value outside 0 to 2 counts as 0, so editing and
// printing agree on the chosen flag.
int32_t chosenFlag(const cDebugMenuItem& item) {
    return item.mValue >= 0 && item.mValue < kEditedFlagCount ? item.mValue : 0;
}

// Position of the lowest set bit, used as an index into kMenuFlagNames: 1 << 5 gives 5. A zero
// argument would give 8, past the seven names, so the entries of kEditedFlags must be nonzero.
uint32_t bitIndex(uint8_t bit) {
    uint32_t i = 0;
    while (i < 8 && (bit & (1u << i)) == 0) ++i;
    return i;
}

}  // namespace

void tHudMenu::addDebugItems(cHudDmParam& page) {
    tHudWindow::addDebugItems(page);
    page.addRow(kMenuId + DBG_MENU_FLAG, 0, "Menu");
    // Follows the order of DebugRow, so an entry added before DBG_MENU_COUNT gets its row without
    // a change here.
    for (uint32_t k = DBG_CR; k < DBG_MENU_COUNT; ++k) page.addRow(kMenuId + k);
}

void tHudMenu::editDebug(cHudDmParam& page) {
    tHudWindow::editDebug(page);
    cDebugMenuItem* item = page.getCursorItem();
    if (!item) return;
    const int32_t s = page.getStep();
    const float step = static_cast<float>(s);
    const bool decide = page.isDecide();
    switch (static_cast<uint32_t>(item->mKind) - kMenuId) {
        case DBG_MENU_FLAG: {
            item->mValue = cDebugMenu::wrapStep(chosenFlag(*item), s, 0, kEditedFlagCount - 1);
            // The step is applied first, so decide toggles the flag that has just been chosen, not
            // the previous one.
            if (decide) mMenuFlags ^= kEditedFlags[item->mValue];
            break;
        }
        case DBG_CR:
            mCR += step;
            break;
        case DBG_DROP_SHADOW: {
            if (s == 0) break;
            // The sum is made as an int and clamped before the cast: 127 plus 1 stays 127 instead
            // of wrapping to -128.
            mDropShadowOffset = static_cast<int8_t>(std::clamp(mDropShadowOffset + s, -128, 127));
            const auto give = [this](const cHudMenuRowData* row) {
                if (!row) return;
                for (const auto& column : row->mColumns) {
                    if (tHudFont* font = column->getFont())
                        font->mDropShadowOffset = static_cast<float>(mDropShadowOffset);
                }
            };
            // Each font holds its own offset, so the new value is pushed into the title row and
            // all existing rows. Without a step the case has already ended and the fonts keep what
            // they have.
            give(mpTitleRow.get());
            for (const auto& row : mRows) give(row.get());
            break;
        }
        case DBG_ROWS: {
            if (s == 0) break;
            const int32_t count = static_cast<int32_t>(mSlots.size()) + s;
            if (count < 1) {
                // No slots left: the window follows the shown rows from now on.
                mMenuFlags |= MENU_SYNC_ROW_DATA;
                buildSelectList(0);
            } else {
                // A count chosen by hand must end the syncing, or the slots would go on following
                // the shown rows.
                mMenuFlags &= ~MENU_SYNC_ROW_DATA;
                // buildSelectList takes a uint8_t in which 0 means "follow the shown rows";
                // without the limit, 256 would be cut to 0 and switch the mode.
                buildSelectList(static_cast<uint8_t>(std::min(count, 255)));
            }
            // The slot count has just changed, so the scroll bar is updated from the new window
            // before it is fitted to the menu.
            updateScrollBar(static_cast<int32_t>(countShownRows()));
            if (mpScrollBar) mpScrollBar->fitToParent();
            break;
        }
        // A step in either direction toggles the highlight. Dropping the object also kills its
        // widget, and a new one starts with default offsets and colours, so earlier edits to them
        // are lost.
        case DBG_SELECT:
            if (s == 0) break;
            if (mpSelect) {
                mpSelect.reset();
            } else {
                mpSelect = std::make_unique<cSelect>(*this);
                mpSelect->setup();
            }
            break;
        case DBG_SELECT_POSITION: {
            if (!mpSelect) break;
            if (decide) item->mComponent = (item->mComponent + 1) % 3;
            // Component 2 is followed by 0, since 3 % 3 is 0. This line catches values that were
            // out of range before, so that the step below goes to the axis the item names.
            if (item->mComponent < 0 || item->mComponent > 2) item->mComponent = 0;
            Vec3& v = mpSelect->mPositionOffset;
            (item->mComponent == 0 ? v.x : item->mComponent == 1 ? v.y : v.z) += step;
            break;
        }
        case DBG_SELECT_SIZE: {
            if (!mpSelect) break;
            // Two axes only: decide turns 0 into 1 and any other value into 0.
            if (decide) item->mComponent = item->mComponent == 0 ? 1 : 0;
            Vec2& v = mpSelect->mSizeOffset;
            (item->mComponent == 0 ? v.x : v.y) += step;
            break;
        }
        case DBG_COLUMN: {
            const int32_t last = static_cast<int32_t>(mColumnLayout.size()) - 1;
            // The layout can be shorter than the stored index: 5 with three entries starts from 2.
            // An empty layout makes last -1, and the max below keeps the range at 0 to 0.
            const int32_t current = std::min<int32_t>(mDebugColumn, last);
            mDebugColumn = static_cast<uint8_t>(cDebugMenu::wrapStep(current, s, 0, std::max(last, 0)));
            break;
        }
        // The margin and width rows end up here because they only display values, as do rows that
        // belong to the base window.
        default:
            break;
    }
}

void tHudMenu::printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) {
    tHudWindow::printDebug(page, item, color, editing);
    const size_t columns = mColumnLayout.size();
    // Clamped as in editDebug, so a stale index shows the last entry. The emptiness test has to
    // come first, because columns - 1 would wrap on a size_t of 0.
    const HUD_MENU_COLUMN_LAYOUT_T* entry =
        columns > 0 ? &mColumnLayout[std::min<size_t>(mDebugColumn, columns - 1)] : nullptr;
    switch (static_cast<uint32_t>(item.mKind) - kMenuId) {
        case DBG_MENU_FLAG: {
            std::string names;
            // Lists every flag that is set, including those the editor cannot toggle; the name
            // after << is the one decide would flip.
            for (size_t i = 0; i < kMenuFlagCount; ++i) {
                if (mMenuFlags & (1u << i)) names += std::string(kMenuFlagNames[i]) + ",";
            }
            debug_print::format(color, "MenuFlag : %s << %s\n", names.c_str(),
                                kMenuFlagNames[bitIndex(kEditedFlags[chosenFlag(item)])]);
            break;
        }
        case DBG_CR:
            debug_print::format(color, "CR : %0.0f\n", static_cast<double>(mCR));
            break;
        case DBG_DROP_SHADOW:
            debug_print::format(color, "DropShadow : %d\n", mDropShadowOffset);
            break;
        case DBG_ROWS:
            debug_print::format(color, "Rows : %d\n", static_cast<int>(mSlots.size()));
            break;
        case DBG_SELECT:
            debug_print::format(color, "Select : %s\n", mpSelect ? "On" : "Off");
            break;
        case DBG_SELECT_POSITION:
            if (mpSelect) {
                item.printVector3(0, "Select PositionOffset : ", mpSelect->mPositionOffset, editing, color);
            } else {
                debug_print::format(color, "Select PositionOffset : \n");
            }
            break;
        case DBG_SELECT_SIZE:
            if (mpSelect) {
                const float values[2] = {mpSelect->mSizeOffset.x, mpSelect->mSizeOffset.y};
                item.printVector(0, "Select SizeOffset : ", values, editing, color);
            } else {
                debug_print::format(color, "Select SizeOffset : \n");
            }
            break;
        case DBG_COLUMN:
            // Prints indices, not a count: the first of four columns shows as 0/3, and an empty
            // layout as -1/-1.
            debug_print::format(color, "Column : %d/%d\n",
                                std::min<int>(mDebugColumn, static_cast<int>(columns) - 1),
                                static_cast<int>(columns) - 1);
            break;
        case DBG_COLUMN_MARGIN:
            if (entry)
                debug_print::format(color, "Column Margin : %d~%d [Left~Right]\n", entry->mLeftMargin,
                                    entry->mRightMargin);
            break;
        case DBG_COLUMN_WIDTH:
            if (entry)
                debug_print::format(color, "Column Width : %d~%0.0f [Min~Max]\n", entry->mMinWidth,
                                    static_cast<double>(entry->mWidth));
            break;
        default:
            break;
    }
}

}  // namespace Vx
