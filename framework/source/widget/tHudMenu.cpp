/*
 * Runs a list menu: rows of column widgets shown through a limited number of slots, with a cursor,
 * a highlight and optional title row, scroll bar and help text. buildSelectList makes the slots
 * and the height; updateA then reads input, brings the cursor into range, deals the shown rows out
 * to the slots and places the highlight. mCursor counts slots below the title and mTopRow counts
 * shown rows, so the two added give the selected row. Slots hold plain pointers to rows that mRows
 * and mpTitleRow own, and these are cleared before rows are removed.
 */
#include "widget/tHudMenu.h"

#include <algorithm>
#include <cmath>

#include "debug/sDebugMenu.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "input/iPadObject.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "widget/HudSound.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudScrollBar.h"
#include "widget/tHudTexture.h"

namespace Vx {

// writeJson and readJson both translate the MenuFlag key through these names, so renaming one
// changes how saved layouts are read.
const char* const tHudMenu::kMenuFlagNames[kMenuFlagCount] = {
    "Active", "ActivePrev", "CalcTitleHeight", "SyncRowData", "AutoWidth", "PageScrollLR", "NoInactiveDark",
};

namespace {

// Null counts as not alive. The state is read from the widget itself, so a pointer to a deleted
// widget must be forgotten, not tested.
bool isAlive(const tHudBase* widget) {
    return widget && widget->getState() < Task::STATE_DYING;
}

constexpr float kTinyHeight = 0.00001f;

}  // namespace

// ---- highlight ----

tHudMenu::cSelect::cSelect(tHudMenu& menu) : mMenu(menu) {
    // Without a group the highlight has no widget, and setup, startBlink and update do nothing.
    // The menu can still take input, because takesInput asks only for the cSelect object.
    if (!menu.mpGroup) return;
    mpWidget = dynamic_cast<tHudTexture*>(cHudCreatorParent(hashString("Texture"), &menu).create());
    if (mpWidget) mpWidget->mState |= STATE_GENERATED;
}

tHudMenu::cSelect::~cSelect() {
    // When the menu itself is destroyed, its destructor has already called forgetWidget, so this
    // does not touch a widget that may be gone.
    if (isAlive(mpWidget)) mpWidget->kill();
}

void tHudMenu::cSelect::setup() {
    if (mpWidget && !isAlive(mpWidget)) mpWidget = nullptr;
    if (!mpWidget) return;
    if (const tHudBase* parent = mpWidget->getParent()) {
        constexpr uint32_t kInherited = HUDF_3D | HUDF_ZTEST | HUDF_NOZWRITE;
        // Only the three inherited bits are replaced; the widget's other flags stay as they are.
        mpWidget->mHudF = (mpWidget->mHudF & ~kInherited) | (parent->mHudF & kInherited);
        mpWidget->mDrawPass = parent->mDrawPass;
        mpWidget->DrawPriority = parent->DrawPriority;
        mpWidget->mCameraFlag = parent->mCameraFlag;
    }
    mpWidget->mAlign = CT;
    // One below the parent's priority just copied; the test keeps 0 from wrapping round.
    if (mpWidget->DrawPriority > 0) --mpWidget->DrawPriority;
    const sHud* hud = sHud::get();
    const auto* preset =
        hud ? static_cast<const cHudPresetSelect*>(hud->getPreset(iHudPreset::KIND_SELECT, mPreset))
            : nullptr;
    if (preset) {
        mBlinkFrames = preset->mColorAnm;
        mColor[0] = preset->mColor[0];
        mColor[1] = preset->mColor[1];
        tHudTexture::cTextureInfo& layer = mpWidget->mLayers[tHudTexture::LAYER_BASE];
        const sTexture* textures = sTexture::get();
        if (const cTexture* texture = textures ? textures->findTexture(preset->mTextureId) : nullptr) {
            layer.setTexture(texture);
        } else {
            // The texture is not registered at this point, so the layer gets only its id.
            layer.setTexture(nullptr, preset->mTextureId);
        }
        startBlink();
    }
    mpWidget->mAttachPlace = mSizeMode == 0 ? CT : LT;
}

void tHudMenu::cSelect::startBlink() {
    if (!mpWidget) return;
    cEasing<Color>& easing = mpWidget->mColor[0];
    // No frames or two equal colours leave nothing to animate, so the colour is set once and
    // stands still.
    if (mBlinkFrames == 0 || mColor[0].value == mColor[1].value) {
        easing.setValue(mColor[0]);
    } else {
        easing.play(iEasing::Repeat, static_cast<float>(mBlinkFrames), 3, -1.0f, mColor[0], mColor[1], true);
    }
    easing.mStart = mColor[0];
    easing.mEnd = mColor[1];
}

void tHudMenu::cSelect::update() {
    if (mpWidget && !isAlive(mpWidget)) mpWidget = nullptr;
    if (!mpWidget) return;
    const tHudMenu& m = mMenu;
    const float innerWidth = m.mWidth - 2.0f * m.mFrameMargin.x - 2.0f * m.mFrameOutSize;
    const uint32_t selectable = m.countSelectableColumns();
    float columnX = 0.0f;
    if (selectable >= 2) {
        const float share = innerWidth / static_cast<float>(selectable);
        columnX = static_cast<float>(m.mColumnCursor) * share - share * 0.5f;
    }
    float barX = 0.0f;
    // Shifts the highlight left by half the width the bar takes, margins on both sides included: a
    // margin of 2 and a width of 10 give -7.
    if (const tHudScrollBar* bar = m.mpScrollBar) barX = -(2.0f * bar->mMargin + bar->mWidth) * 0.5f;
    const float x = barX + columnX + mPositionOffset.x;
    // The title row takes slot 0, so with a title cursor 0 stands on slot 1.
    const int32_t slot = m.mCursor + (m.mpTitleRow ? 1 : 0);
    float y = m.mFrameOutSize + m.mFrameMargin.y + m.getTitleHeight() +
              m.getRowPitch() * static_cast<float>(slot) - 2.0f;
    // Turned over before the offset is added, so mPositionOffset.y keeps its own sign in both
    // modes.
    if (m.is3d()) y = -y;
    y += mPositionOffset.y;
    mpWidget->mPos[0].setValue(x);
    mpWidget->mPos[1].setValue(y);
    mpWidget->mPos[2].setValue(mPositionOffset.z);
    // Only size mode 0 fits the widget to the menu; in other modes its size is left alone.
    if (mSizeMode == 0) {
        mpWidget->mWidth = innerWidth + mSizeOffset.x;
        mpWidget->mHeight = mSizeOffset.y + 30.0f;
    }
    if (m.mMenuFlags & MENU_ACTIVE) {
        const bool moved = m.mCursor != m.mPrevCursor || m.mTopRow != m.mPrevTopRow ||
                           m.mColumnCursor != m.mPrevColumnCursor;
        // The blink starts again on a move and on the first active frame. This compares with the
        // values updateA saved before input, so it has to run after the input step and before
        // MENU_ACTIVE_PREV is refreshed.
        if (moved || (m.mMenuFlags & MENU_ACTIVE_PREV) == 0) startBlink();
    } else {
        mpWidget->mColor[0].setValue(Color(0xFFFFFFFFu));
    }
}

// ---- menu ----

tHudMenu::tHudMenu() {
    // There is at least one column from the start: updateA subtracts 1 from the unsigned column
    // count, which would wrap at 0.
    mColumnLayout.emplace_back();
}

tHudMenu::~tHudMenu() {
    // The task system may have deleted the children already: let go of them untouched.
    if (mpSelect) mpSelect->forgetWidget();
    if (mpTitleRow) mpTitleRow->forgetWidgets();
    for (const auto& row : mRows) row->forgetWidgets();
}

void tHudMenu::onCreated() {
    tHudWindow::onCreated();
    mpSelect = std::make_unique<cSelect>(*this);
}

void tHudMenu::setup() {
    // buildSelectList calls this too, so it can run several times before the start; once the menu
    // has started it does nothing.
    if (mState & STATE_STARTED) return;
    tHudWindow::setup();
    if (mpSelect) mpSelect->setup();
}

void tHudMenu::start() {
    setup();
    size_t columns = mpTitleRow ? mpTitleRow->mColumns.size() : 0;
    // The widest row decides, the title included, so each column of a row has a layout entry.
    for (const auto& row : mRows) columns = std::max(columns, row->mColumns.size());
    ensureColumnLayout(columns);
    if (mColumnLayout.size() >= 2) {
        using Entry = HUD_MENU_COLUMN_LAYOUT_T;
        Entry& first = mColumnLayout.front();
        // Only an alignment nobody has chosen is filled in, and clearing the flag makes the choice
        // stick. Columns between the first and last are left as they are, and a single column gets
        // neither.
        if (first.mFlags & Entry::FLAG_ALIGN_UNSET) {
            first.mFlags &= ~Entry::FLAG_ALIGN_UNSET;
            first.mAlign = LC;
        }
        Entry& last = mColumnLayout.back();
        if (last.mFlags & Entry::FLAG_ALIGN_UNSET) {
            last.mFlags &= ~Entry::FLAG_ALIGN_UNSET;
            last.mAlign = RC;
        }
    }
}

void tHudMenu::kill() {
    tHudWindow::kill();
    clearRows();
    // Destroying the highlight object also kills its widget, if that is still alive.
    mpSelect.reset();
    if (isAlive(mpScrollBar)) mpScrollBar->kill();
    mpScrollBar = nullptr;
}

void tHudMenu::collectChildren(std::vector<tHudBase*>& list) {
    tHudWindow::collectChildren(list);
    if (mpScrollBar) list.push_back(mpScrollBar);
    if (mpHelpText) list.push_back(mpHelpText);
    if (mpSelect && mpSelect->getWidget()) list.push_back(mpSelect->getWidget());
}

bool tHudMenu::isMouseTarget() const {
    return (mHudF & HUDF_MOUSEOVER_DISABLE) == 0 && (mMenuFlags & MENU_ACTIVE) && mpSelect &&
           !sDebugMenu::isInputTakenNow();
}

bool tHudMenu::hitTest(HIT_QUERY_T& query) {
    // An mbAny query is answered by the plain widget test; the row and column search below is for
    // the others.
    if (query.mbAny) return tHudBase::hitTest(query);
    Vec3 box[4];
    calcWorldCorners(box);
    // Takes the extremes of all four corners because a turned or mirrored panel has no fixed left
    // corner.
    const float left = std::min({box[0].x, box[1].x, box[2].x, box[3].x});
    const float right = std::max({box[0].x, box[1].x, box[2].x, box[3].x});
    const uint32_t selectable = countSelectableColumns();
    if (selectable == 0) return false;
    // Each selectable column gets an equal part of the whole width, whatever its widget's size: a
    // box from 100 to 300 with two columns gives 100-200 and 200-300. The height stays the
    // widget's own.
    const float share = (right - left) / static_cast<float>(selectable);
    tHudBase* const before = query.mpBest;
    const Vec3* const savedCorners = query.mpCorners;
    for (const SLOT_T& slot : mSlots) {
        if (!slot.mpRow) continue;
        uint32_t j = 0;
        for (size_t k = 0; k < slot.mpRow->mColumns.size(); ++k) {
            if (k >= mColumnLayout.size() ||
                !(mColumnLayout[k].mFlags & HUD_MENU_COLUMN_LAYOUT_T::FLAG_SELECTABLE)) {
                continue;
            }
            tHudBase* widget = slot.mpRow->mColumns[k]->getHud();
            if (isAlive(widget)) {
                // Left-top, left-bottom, right-top, right-bottom, spread over the column's share.
                Vec3 c[4];
                widget->calcWorldCorners(c);
                c[0].x = c[1].x = left + share * static_cast<float>(j);
                c[2].x = c[3].x = left + share * static_cast<float>(j + 1);
                // Points at a local array, so the saved pointer must be put back before c goes out
                // of scope.
                query.mpCorners = c;
                widget->hitTest(query);
                query.mpCorners = savedCorners;
            }
            // Counted even when the widget is dead, so the columns after it keep their places.
            ++j;
        }
    }
    // Reports a hit only if this call changed the best widget, not if an earlier one had been
    // found.
    return query.mpBest != before;
}

// ---- rows ----

cHudMenuRowData* tHudMenu::addRow() {
    // The row is allocated on its own, so the returned pointer stays valid while mRows grows and
    // ends only when the row is removed.
    mRows.push_back(std::make_unique<cHudMenuRowData>(*this, static_cast<uint16_t>(mRows.size())));
    return mRows.back().get();
}

cHudMenuRowData* tHudMenu::createTitleRow() {
    // Destroys the old title before the new one is built; the assignment alone would have both
    // exist at once.
    mpTitleRow.reset();
    mpTitleRow = std::make_unique<cHudMenuRowData>(*this, 0);
    return mpTitleRow.get();
}

void tHudMenu::clearRows() {
    // Cleared before the rows are destroyed, so no slot is left pointing at a deleted one.
    for (SLOT_T& slot : mSlots) slot.mpRow = nullptr;
    mpTitleRow.reset();
    mRows.clear();
    mSlots.clear();
}

void tHudMenu::removeRowsFrom(size_t first) {
    while (mRows.size() > first) {
        const cHudMenuRowData* row = mRows.back().get();
        for (SLOT_T& slot : mSlots) {
            // Clears the slot but keeps it: the number of slots changes only in buildSelectList,
            // or in clearRows.
            if (slot.mpRow == row) slot.mpRow = nullptr;
        }
        mRows.pop_back();
    }
}

void tHudMenu::resetSlotValues() {
    for (SLOT_T& slot : mSlots) slot.mValue = slot.getStartValue();
}

void tHudMenu::ensureColumnLayout(size_t n) {
    while (mColumnLayout.size() < n) mColumnLayout.emplace_back();
}

uint32_t tHudMenu::countShownRows() const {
    uint32_t n = 0;
    for (const auto& row : mRows) n += row->mbShown ? 1 : 0;
    return n;
}

int32_t tHudMenu::getCursorSlotCount() const {
    const int32_t slots = static_cast<int32_t>(mSlots.size());
    // Six slots with a title leave five for the cursor. A title with no slots gives -1, so callers
    // must test for more than 0 and not just for 0.
    return mpTitleRow ? slots - 1 : slots;
}

cHudMenuRowData* tHudMenu::getCursorRow() const {
    if (mCursor < 0) return nullptr;
    const size_t slot = static_cast<size_t>(mCursor) + (mpTitleRow ? 1 : 0);
    // Null also when the slot is there but no row was left to fill it.
    return slot < mSlots.size() ? mSlots[slot].mpRow : nullptr;
}

uint32_t tHudMenu::countSelectableColumns() const {
    uint32_t n = 0;
    for (const auto& entry : mColumnLayout)
        n += (entry.mFlags & HUD_MENU_COLUMN_LAYOUT_T::FLAG_SELECTABLE) ? 1 : 0;
    return n;
}

void tHudMenu::buildSelectList(uint8_t slots) {
    setup();
    for (SLOT_T& slot : mSlots) slot.mpRow = nullptr;
    mSlots.clear();
    uint32_t k = slots;
    // Zero slots means follow the rows: the count is taken from the shown rows plus the title, and
    // the flag makes updateA build the list again when that count changes.
    if (k == 0) {
        k = countShownRows();
        mMenuFlags |= MENU_SYNC_ROW_DATA;
        if (mpTitleRow) ++k;
    }
    // Slot positions are stored in 8 bits.
    k = std::min<uint32_t>(k, 255);
    for (uint32_t i = 0; i < k; ++i) mSlots.push_back({static_cast<uint8_t>(i), nullptr});
    const float extra = getTitleHeight() + mFooterSize;
    mHeight = extra;
    if (extra >= kTinyHeight) {
        // Records that mHeight already holds the title and footer; without the flag updateA would
        // add them a second time for a menu with a title.
        mMenuFlags |= MENU_CALC_TITLE_HEIGHT;
    } else {
        mMenuFlags &= ~MENU_CALC_TITLE_HEIGHT;
    }
    if (k > 0) {
        const float n = static_cast<float>(k);
        // Three slots take three row heights and two gaps of mCR, plus the frame on both sides and
        // the title and footer.
        mHeight = (n - 1.0f) * mCR + n * kRowHeight + 2.0f * mFrameOutSize + 2.0f * mFrameMargin.y + extra;
    }
    if (mWidth <= 0.0f) mMenuFlags |= MENU_AUTO_WIDTH;
}

void tHudMenu::resetColumns() {
    // Widths go back to their minimum before anything is measured. Hidden rows are measured as
    // well, but the title row is not.
    for (auto& entry : mColumnLayout) entry.mWidth = entry.mMinWidth;
    mContentWidth = 0.0f;
    for (const auto& row : mRows) {
        for (const auto& column : row->mColumns) column->measure();
    }
}

// Brings a cursor that was moved freely back into the slots by scrolling or wrapping. Callers set
// mCursor to -1 or to the slot count on purpose to ask for a scroll by one row. The examples below
// use 5 slots (v) and 12 shown rows (n).
void tHudMenu::applyCursorMove() {
    const int32_t v = getCursorSlotCount();
    const int32_t n = static_cast<int32_t>(countShownRows());
    if (n == 0 || v <= 0) {
        // Nothing to stand on: the cursor and the window rest at the start.
        mCursor = 0;
        mTopRow = 0;
        return;
    }
    int32_t c = mCursor;
    int32_t t = mTopRow;
    if (c < 0) {
        // Above the window: cursor -1 with top row 3 gives top row 2 and cursor 0. With top row 0
        // it wraps to top row 7 and cursor 4, the last row.
        t += c;
        if (t >= 0) {
            c = 0;
        } else {
            t = n - v;
            c = v - 1;
            // With fewer rows than slots the last slot is empty, so the wrap goes to the last row:
            // 3 rows in 5 slots give cursor 2.
            if (v - 1 >= n) {
                t = 0;
                c = n - 1;
            }
        }
    } else if (c >= v) {
        // Below the window: cursor 5 with top row 3 gives top row 4 and cursor 4. With top row 7
        // the window would reach past row 12, so it wraps to the first row.
        t += c - v + 1;
        c = v - 1;
        if (t + v > n) {
            t = 0;
            c = 0;
        }
    } else if (c >= n) {
        // Inside the slots but past the last row, as with cursor 3 over 3 rows: back to the first.
        t = 0;
        c = 0;
    }
    if (c < 0) c = v - 1;
    if (c > v - 1) c = 0;
    // Keeps the window full after rows vanish: top row 7 becomes 4 when only 9 rows are left. The
    // lower limit must come second, because n - v is negative when there are fewer rows than
    // slots.
    t = std::min(t, n - v);
    t = std::max(t, 0);
    mCursor = static_cast<int8_t>(c);
    mTopRow = static_cast<int16_t>(t);
}

void tHudMenu::setCursorRow(const cHudMenuRowData* row) {
    // Counts the shown rows ahead of the wanted one. A hidden row therefore leads to the next
    // shown row, or back to the first if none follows; a row not in the list also leads to the
    // first.
    int32_t before = 0;
    for (const auto& r : mRows) {
        if (r.get() == row) break;
        before += r->mbShown ? 1 : 0;
    }
    // May lie far outside the slots; applyCursorMove scrolls by the excess. With 5 slots and top
    // row 2, the tenth row gives cursor 7, which becomes top row 5 and cursor 4.
    mCursor = static_cast<int8_t>(before - mTopRow);
    applyCursorMove();
}

bool tHudMenu::isPageEnd() const {
    if (!(mMenuFlags & MENU_PAGE_SCROLL_LR)) return false;
    const int32_t slots = getCursorSlotCount();
    return slots > 0 && mTopRow >= 0 && mTopRow + slots <= static_cast<int32_t>(countShownRows());
}

bool tHudMenu::isScrollable() const {
    return mpScrollBar && countShownRows() >= mSlots.size();
}

// ---- per frame ----

bool tHudMenu::takesInput() const {
    // A layout with bSelect 0 removes mpSelect, and its menu then takes no input even when active.
    return (mMenuFlags & MENU_ACTIVE) && mpSelect && !sDebugMenu::isInputTakenNow();
}

void tHudMenu::readPad() {
    sPad* pads = sPad::get();
    const cPadButton* source = nullptr;
    if (pads) {
        if (mPadIndex == kMergedPad) {
            source = &pads->getMerged();
        } else if (mPadIndex < pads->getPads().size() && pads->getPads()[mPadIndex]) {
            source = &pads->getPads()[mPadIndex]->mButtons;
        }
    }
    if (!source) {
        // Cleared rather than left, or the last repeat seen would go on moving the cursor after
        // the pad is gone.
        std::fill(std::begin(mButtons), std::end(mButtons), 0u);
        return;
    }
    mButtons[0] = source->mData;
    mButtons[1] = source->mTrigger;
    mButtons[2] = source->mRelease;
    mButtons[3] = source->mRepeat;
}

int32_t tHudMenu::applyHover() {
    const sHud* hud = sHud::get();
    if (!hud || !hud->mMouseOver) return -1;
    const tHudBase* target = hud->findHudByHash(hud->mMouseOverId[0]);
    if (!target) return -1;
    for (const SLOT_T& slot : mSlots) {
        if (!slot.mpRow) continue;
        // Counts selectable columns only, the same way mColumnCursor does, so updateA can use the
        // result as the column.
        int32_t ordinal = 0;
        for (size_t k = 0; k < slot.mpRow->mColumns.size(); ++k) {
            if (k >= mColumnLayout.size() ||
                !(mColumnLayout[k].mFlags & HUD_MENU_COLUMN_LAYOUT_T::FLAG_SELECTABLE)) {
                continue;
            }
            if (slot.mpRow->mColumns[k]->getHud() == target) {
                mCursor = static_cast<int8_t>(slot.mPos - (mpTitleRow ? 1 : 0));
                applyCursorMove();
                return ordinal;
            }
            ++ordinal;
        }
    }
    return -1;
}

void tHudMenu::applyPaging(uint32_t repeat, int32_t shown) {
    const int32_t v = getCursorSlotCount();
    // A page is no longer than the list itself, so shown - p below cannot be negative.
    const int32_t p = std::min(v, shown);
    // With 5 slots and 12 rows, top row 7 goes to 2 and then to 0. At the top the first press
    // moves the cursor to the first row, and the next wraps to the last.
    if (repeat & kLeft) {
        if (mTopRow <= 0) {
            if (mCursor <= 0) {
                mCursor = -1;
                applyCursorMove();
            } else {
                mCursor = 0;
            }
        } else {
            mTopRow = static_cast<int16_t>(mTopRow < p ? 0 : mTopRow - p);
        }
    }
    // The mirror case: top row 0 goes to 5 and then 7, the next press puts the cursor on the last
    // row, and one more returns to the start.
    if (repeat & kRight) {
        if (mTopRow < shown - p) {
            mTopRow = static_cast<int16_t>(std::min(shown - p, mTopRow + p));
        } else if (mCursor < p - 1) {
            mCursor = static_cast<int8_t>(p - 1);
        } else {
            mTopRow = 0;
            mCursor = 0;
        }
    }
}

void tHudMenu::placeRow(SLOT_T& slot, cHudMenuRowData* row, float freeWidth) {
    slot.mpRow = row;
    const float x = mFrameOutSize + mFrameMargin.x;
    // The same sum as in cSelect::update, which sits 2 units higher; change both together or the
    // highlight leaves its row.
    float y =
        mFrameOutSize + mFrameMargin.y + getTitleHeight() + getRowPitch() * static_cast<float>(slot.mPos);
    if (is3d()) y = -y;
    row->layout(x, y, freeWidth);
}

void tHudMenu::updateScrollBar(int32_t shown) {
    // Dropped first, so a dead bar can be replaced in the same call.
    if (mpScrollBar && !isAlive(mpScrollBar)) mpScrollBar = nullptr;
    if (!mpScrollBar && static_cast<int32_t>(mSlots.size()) < shown && mpGroup) {
        mpScrollBar = dynamic_cast<tHudScrollBar*>(cHudCreatorParent(hashString("ScrollBar"), this).create());
        if (mpScrollBar) {
            mpScrollBar->DrawPriority =
                static_cast<uint16_t>(std::clamp<int32_t>(DrawPriority - 2, 0, 65535));
            mpScrollBar->mAttachPlace = 5;
            mpScrollBar->mTopOffset = mpTitleRow ? getRowPitch() : 0.0f;
        }
    }
    if (mpScrollBar) {
        // Counted in rows, with the title left out of both numbers; the bar's position is the
        // first shown row in the window.
        mpScrollBar->mTotal = static_cast<float>(shown);
        mpScrollBar->mVisible = static_cast<float>(getCursorSlotCount());
        mpScrollBar->mPosition = static_cast<float>(mTopRow);
    }
}

void tHudMenu::updateHelpText() {
    if (!mpHelpText || !(mMenuFlags & MENU_ACTIVE) || mCursor < 0) return;
    const cHudMenuRowData* row = getCursorRow();
    if (!row) return;
    if (!row->mpHelp || row->mpHelp->mHash == 0) {
        // Emptied only once, so setText is not called every frame on a row without help.
        if (!mpHelpText->getText().empty()) mpHelpText->setText("");
        return;
    }
    // The text is fetched again only when the row's entry differs from the one shown. This works
    // only if mHash is the same sum of the path's and the code's hashes.
    const uint32_t hash = hashString(mpHelpText->mCsvPath) + hashString(mpHelpText->mCsvCode);
    if (hash != row->mpHelp->mHash) mpHelpText->setTextFromCsv(row->mpHelp->mPath, row->mpHelp->mCode);
}

void tHudMenu::dropDeadChildren() {
    if (mpScrollBar && !isAlive(mpScrollBar)) mpScrollBar = nullptr;
    if (mpHelpText && !isAlive(mpHelpText)) mpHelpText = nullptr;
}

void tHudMenu::updateA() {
    dropDeadChildren();
    int32_t shown = static_cast<int32_t>(countShownRows());
    // Runs before the cursor is used, so that it is checked against the new number of slots.
    if ((mMenuFlags & MENU_SYNC_ROW_DATA) && getCursorSlotCount() != shown) buildSelectList(0);
    // Covers a title that came after the list was built: its height is added once and the flag
    // prevents a repeat.
    if (mbTitle && !(mMenuFlags & MENU_CALC_TITLE_HEIGHT)) {
        mHeight += getTitleHeight() + mFooterSize;
        mMenuFlags |= MENU_CALC_TITLE_HEIGHT;
    }
    tHudWindow::updateA();
    // The base update may have ended the menu, and kill drops the rows and the highlight.
    if (getState() >= STATE_DYING) return;

    // Saved before input is applied; the cursor sound and the highlight both find this frame's
    // moves by comparing with these.
    mPrevCursor = mCursor;
    mPrevColumnCursor = mColumnCursor;
    mPrevTopRow = mTopRow;

    const bool input = takesInput();
    if (input) {
        if (sHud* hud = sHud::get()) hud->mLockRequest = 1;
        readPad();
    } else {
        std::fill(std::begin(mButtons), std::end(mButtons), 0u);
    }
    // A changed row count gets in without input too, since the cursor may now stand past the last
    // row. The buttons are zero then, so only that correction can come from the pad branch.
    if (input || shown != mPrevShownRows) {
        const uint32_t selectable = countSelectableColumns();
        const uint32_t repeat = mButtons[3];
        const int32_t hover = applyHover();
        // A hovered row has already set the cursor, so up and down are ignored while the mouse is
        // on one.
        if (hover < 0) {
            if (repeat & kUp) {
                --mCursor;
                applyCursorMove();
            } else if (repeat & kDown) {
                ++mCursor;
                applyCursorMove();
            } else if (shown != mPrevShownRows) {
                applyCursorMove();
            }
        }
        if (input) {
            const sMouseWindows* mouse = sMouseWindows::get();
            const uint32_t wheel = mouse ? mouse->mFrameFlags : 0u;
            if (wheel & sMouse::FLAG_WHEEL_FORWARD) {
                // One slot above the window, which applyCursorMove turns into a scroll by one row,
                // or a wrap at the top. The cursor ends in the first slot, not where it was; the
                // wheel back does the same at the other end.
                mCursor = -1;
                applyCursorMove();
            }
            if (wheel & sMouse::FLAG_WHEEL_BACK) {
                mCursor = static_cast<int8_t>(getCursorSlotCount());
                applyCursorMove();
            }
        }
        if ((mMenuFlags & MENU_PAGE_SCROLL_LR) && (repeat & (kLeft | kRight))) applyPaging(repeat, shown);
        if (selectable > 1) {
            // Left and right start from the hovered column if there is one. The ends wrap: with
            // three columns, right from 2 gives 0 and left from 0 gives 2.
            int32_t column = hover >= 0 ? hover : mColumnCursor;
            if (repeat & kRight) ++column;
            if (repeat & kLeft) --column;
            if (column < 0) column = static_cast<int32_t>(selectable) - 1;
            if (column > static_cast<int32_t>(selectable) - 1) column = 0;
            mColumnCursor = static_cast<uint8_t>(column);
        }
    }
    if (mCursor != mPrevCursor || mTopRow != mPrevTopRow || mColumnCursor != mPrevColumnCursor)
        playHudCursorSound();

    mBrightness = (mMenuFlags & (MENU_ACTIVE | MENU_NO_INACTIVE_DARK)) ? 1.0f : kInactiveBrightness;

    if (mpTitleRow) mpTitleRow->update();
    for (const auto& row : mRows) row->update();

    float columnsWidth = kColumnGap * static_cast<float>(mColumnLayout.size() - 1);
    for (const auto& entry : mColumnLayout) {
        columnsWidth +=
            static_cast<float>(entry.mLeftMargin) + entry.mWidth + static_cast<float>(entry.mRightMargin);
    }
    const float barWidth = mpScrollBar ? 2.0f * mpScrollBar->mMargin + mpScrollBar->mWidth : 0.0f;
    // What the columns, margins and bar leave over, handed to each row's layout. It goes below
    // zero when the columns are wider than the window.
    const float freeWidth = mWidth - 2.0f * mFrameOutSize - 2.0f * mFrameMargin.x - columnsWidth - barWidth;

    size_t r = static_cast<size_t>(std::max<int32_t>(mTopRow, 0));
    // The top row counts shown rows: skip to the r-th shown one.
    size_t next = 0;
    for (size_t skipped = 0; next < mRows.size(); ++next) {
        if (!mRows[next]->mbShown) continue;
        // Tested before counting, so the search stops on a shown row: with the second of four rows
        // hidden, top row 1 stops at index 2.
        if (skipped == r) break;
        ++skipped;
    }
    for (size_t i = 0; i < mSlots.size(); ++i) {
        SLOT_T& slot = mSlots[i];
        // Stays null when the rows run out; hitTest, applyHover and getCursorRow allow for that.
        slot.mpRow = nullptr;
        if (i == 0 && mpTitleRow) {
            placeRow(slot, mpTitleRow.get(), freeWidth);
            continue;
        }
        while (next < mRows.size() && !mRows[next]->mbShown) ++next;
        if (next < mRows.size()) placeRow(slot, mRows[next++].get(), freeWidth);
    }

    if (mMenuFlags & MENU_AUTO_WIDTH) {
        float content = std::max(mContentWidth, columnsWidth);
        if (const tHudFont* title = getTitleFont())
            content = std::max(content, title->mWidth * title->mScale[0].mCurrent);
        // Rows were laid out above with the old width, so a new one reaches them in the next
        // frame. With no content yet the width is left alone.
        if (content > 0.0f) mWidth = 2.0f * mFrameMargin.x + 2.0f * mFrameOutSize + content + barWidth;
    }
    if (mpSelect) mpSelect->update();
    // Comes after the widths are worked out, so a bar created here first takes up room in the next
    // frame.
    updateScrollBar(shown);
    updateHelpText();
    mPrevShownRows = static_cast<uint16_t>(shown);
    // Must follow the highlight's update, which uses the old flag to notice that the menu has just
    // become active.
    if (mMenuFlags & MENU_ACTIVE) {
        mMenuFlags |= MENU_ACTIVE_PREV;
    } else {
        mMenuFlags &= ~MENU_ACTIVE_PREV;
    }
}

// ---- layout keys ----

void tHudMenu::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    tHudWindow::writeJson(text, depth, inner);
    const uint8_t flags = mMenuFlags & kWrittenFlags;
    if (flags != 0)
        jsonWriteString(text, "MenuFlag", flagsToString(flags, kMenuFlagNames, kMenuFlagCount), depth, ",");
    // A menu that follows its rows writes 0, which readJson passes on to buildSelectList to make
    // it follow them again.
    const uint32_t rows = (mMenuFlags & MENU_SYNC_ROW_DATA) ? 0u : static_cast<uint32_t>(mSlots.size());
    jsonWriteU32(text, "Rows", rows, depth, ",");
    if (mCR != 8.0f) jsonWriteFloat(text, "mCR", mCR, depth, ",");
    if (mDropShadowOffset != 0) jsonWriteS8(text, "mDropShadowOffset", mDropShadowOffset, depth, ",");
    if (!mpSelect) {
        jsonWriteS32(text, "bSelect", 0, depth, ",");
        // Without a highlight there are no offsets to write.
        return;
    }
    const Vec3& p = mpSelect->mPositionOffset;
    if (p.x != 0.0f || p.y != 0.0f || p.z != 0.0f)
        jsonWriteVec3(text, "Select_PositionOffset", p, depth, ",");
    const Vec2& s = mpSelect->mSizeOffset;
    if (s.x != 0.0f || s.y != 0.0f) jsonWriteVec2(text, "Select_SizeOffset", s, depth, ",");
}

void tHudMenu::readJson(const picojson::object& object) {
    tHudWindow::readJson(object);
    std::string flags;
    if (jsonGetString(flags, object, "MenuFlag")) {
        mMenuFlags |= static_cast<uint8_t>(flagsFromString(flags, kMenuFlagNames, kMenuFlagCount));
    }
    // Starts from the present state, so a layout without the key rebuilds the same number of
    // slots.
    uint32_t rows = (mMenuFlags & MENU_SYNC_ROW_DATA) ? 0u : static_cast<uint32_t>(mSlots.size());
    jsonGetU32(rows, object, "Rows");
    jsonGetFloat(mCR, object, "mCR");
    jsonGetS8(mDropShadowOffset, object, "mDropShadowOffset");
    int32_t select = 1;
    jsonGetS32(select, object, "bSelect");
    // Works one way only: a highlight that has been removed is not made again by a later layout
    // with bSelect 1.
    if (select == 0) mpSelect.reset();
    if (mpSelect) {
        jsonGetVec3(mpSelect->mPositionOffset, object, "Select_PositionOffset");
        jsonGetVec2(mpSelect->mSizeOffset, object, "Select_SizeOffset");
    }
    // Comes last because the height depends on the spacing and flags just read. The limit is
    // applied before the cast, so 300 becomes 255 and not 44.
    buildSelectList(static_cast<uint8_t>(std::min<uint32_t>(rows, 255)));
}

}  // namespace Vx
