/*
 * Runs and draws one debug page. Each frame update turns the pad input into a signed step and a
 * cursor move, then calls execute, where the derived page applies mStep to its value. drawPanel
 * later collects the lines in view, draws the bars behind them and hands each line to drawItem.
 * The cursor is kept as two parts, mScroll for the first line in view and mRow for the row inside
 * the window, and their sum is the line index. mShownItems borrows pointers from mItems, so code
 * that removes lines clears it, and the height and mouse tests measure the list as last drawn.
 */
#include "debug/cDebugMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "input/cPadButton.h"
#include "math/ScalarMath.h"
#include "system/sLogger.h"
#include "system/sTimer.h"
#include "widget/sHud.h"

namespace Vx {

namespace {

constexpr uint32_t kTitleBarHot = 0xC0004080;
constexpr uint32_t kTitleBarCurrent = 0xC0000080;
constexpr uint32_t kTitleBarIdle = 0xC0303030;
constexpr uint32_t kTitleTextCurrent = 0xFF80FF80;
constexpr uint32_t kTitleTextIdle = 0xFFA0A0A0;
constexpr uint32_t kListBackground = 0xA0000000;
constexpr uint32_t kScrollBar = 0xC000FFFF;
constexpr uint32_t kHeaderBar[2] = {0xA060C060, 0xA06060C0};
constexpr uint32_t kHeaderText[2] = {0xFF80FF80, 0xFF80C0FF};

// A doubling per 90 frames of holding; the shift stops where the step still fits.
constexpr int32_t kMaxDoublings = 30;

// Moves the pen down at the panel's own print position, whose line start is its left edge.
void penDown(sPrint* print, float dy) {
    if (!print || dy == 0.0f) return;
    float x = 0.0f;
    float y = 0.0f;
    print->getLocate(x, y);
    print->setLocate(x, y + dy);
}

}  // namespace

// Walks the text by character, not by byte: measureChar returns the cells and reports in bytes how
// far to advance.
uint32_t debugTextCells(const std::string& text) {
    uint32_t cells = 0;
    for (const char* p = text.c_str(); *p;) {
        uint32_t bytes = 1;
        cells += sPrint::measureChar(p, bytes);
        p += bytes;
    }
    return cells;
}

int32_t cDebugMenu::wrapStep(int32_t value, int32_t step, int32_t first, int32_t last) {
    // Summed in 64 bits because an accelerated step can reach 2^30. In [0, 3], 2 with a step of 5
    // gives 7 and comes back as 0, while 0 with a step of -1 gives 3.
    const int64_t next = int64_t{value} + step;
    if (next < first) return last;
    if (next > last) return first;
    return static_cast<int32_t>(next);
}

cDebugMenu::cDebugMenu(cDebugMenuRoot* root, uint32_t typeId) : mTypeId(typeId), mpRoot(root) {}

cDebugMenu::~cDebugMenu() = default;

void cDebugMenu::onOpen() {
    mbFreshlyOpened = 1;
    mHoldTime = 0.0f;
    mStep = 0;
}

bool cDebugMenu::isCurrentTree() const {
    const sDebugMenu* menu = sDebugMenu::get();
    // The root is tested as well, so a page without a tree does not match a manager that has no
    // current tree.
    return menu != nullptr && mpRoot != nullptr && menu->getCurrentTree() == mpRoot;
}

bool cDebugMenu::update() {
    const sDebugMenu* menu = sDebugMenu::get();
    // Leaves before the fresh flag is taken, so a page opened while focus is released still gets
    // its fresh frame once focus returns.
    if (menu && menu->isFocusReleased()) return false;
    const bool fresh = mbFreshlyOpened != 0;
    mbFreshlyOpened = 0;
    // Lines may have been removed since the last frame, so the cursor is brought back in range
    // before execute can ask for its line.
    clampCursor();
    if (isCurrentTree()) {
        sTimer* timer = sTimer::get();
        if (fresh) {
            mHoldTime = 0.0f;
            mStep = 0;
        } else {
            const bool ctrl = debug_input::ctrlHeld();
            const uint32_t held = debug_input::padHeld();
            const uint32_t repeat = debug_input::padRepeat();
            if (!ctrl && (held & (kPadLeft | kPadRight)) != 0) {
                mHoldTime += timer ? timer->getDeltaTime() : 1.0f;
            } else {
                mHoldTime = 0.0f;
            }
            if (!ctrl) mStep = (repeat & kPadLeft) ? -1 : (repeat & kPadRight) ? 1 : 0;
            // Held for 200 frames, 200 / 90 gives 2 doublings and the step becomes 4 or -4. The
            // step is multiplied because it can be negative, and it stays 0 on frames where the
            // pad repeat does not fire.
            const int32_t doublings = std::min(static_cast<int32_t>(mHoldTime) / kAccelerateFrames, kMaxDoublings);
            if (doublings > 0) mStep *= 1 << doublings;
            if (sHud* hud = sHud::get()) hud->mLockRequest = 1;
        }
        const float time = timer ? timer->mTotalTime : 0.0f;
        // The phase runs from 0 to 119 and counts 3 degrees each, so the absolute sine gives two
        // pulses per cycle. At time 29 the phase is 30, the angle 90 degrees and the value 1.
        const int32_t phase = (static_cast<int32_t>(time) + 1) % 120;
        mBlinkValue = std::fabs(std::sin(static_cast<float>(phase) * 3.0f * kDegToRad));
        if (!fresh) {
            const uint32_t repeat = debug_input::padRepeat();
            // The cursor moves before execute runs, so a step made in the same frame lands on the
            // newly chosen line. Up and down together cancel out.
            int32_t target = mScroll + mRow;
            if (repeat & kPadUp) --target;
            if (repeat & kPadDown) ++target;
            moveCursor(target);
        }
        if (mItems.empty()) VX_ERROR("cDebugMenu::update: アイテム未登録");
        execute();
    }
    // The input that opened the page is not read again: a fresh page does not go back.
    if (fresh) return false;
    // Asked after execute, so a line that enters or leaves editing this frame is judged by its new
    // state.
    const bool back = isBackRequested();
    if (back) mbClosed = 1;
    return back;
}

bool cDebugMenu::isBackRequested() {
    if ((debug_input::padPressed() & cPadButton::kCancel) == 0 || !isCurrentTree()) return false;
    const cDebugMenuItem* item = getCursorItem();
    // A page without a line under the cursor can still be left.
    return item == nullptr || item->mEditing == 0;
}

int32_t cDebugMenu::getWindow() const {
    const auto count = static_cast<int32_t>(mItems.size());
    return mRowLimit != 0 ? std::min<int32_t>(count, mRowLimit) : count;
}

void cDebugMenu::moveCursor(int32_t target) {
    const auto count = static_cast<int32_t>(mItems.size());
    const int32_t window = getWindow();
    mPrevCursor = mScroll + mRow;
    // Taken once before the loops change the cursor. Its sign lets only one of the two loops run.
    const int32_t d = target - mScroll - mRow;
    for (int32_t i = 0; i < d; ++i) {
        ++mRow;
        if (mRow >= window) {
            ++mScroll;
            mRow = window - 1;
            if (mScroll + mRow >= count) {
                mScroll = 0;
                mRow = 0;
            }
        }
    }
    for (int32_t i = 0; i < -d; ++i) {
        --mRow;
        if (mRow < 0) {
            --mScroll;
            mRow = 0;
            if (mScroll < 0) {
                // The lower bounds matter on an empty page, where window - 1 would leave the row
                // at -1.
                mScroll = std::max(count - window, 0);
                mRow = std::max(window - 1, 0);
            }
        }
    }
    // mLineValue belongs to the line being left. A one-line page wraps onto the same line and
    // keeps it.
    if (mScroll + mRow != mPrevCursor) mLineValue = 0;
}

void cDebugMenu::clampCursor() {
    const auto count = static_cast<int32_t>(mItems.size());
    const int32_t window = getWindow();
    if (mScroll + mRow >= count || mScroll > count - window) {
        mScroll = mRowLimit != 0 ? std::max(count - static_cast<int32_t>(mRowLimit), 0) : 0;
        // An empty page keeps the cursor on line 0, ready for the lines to come.
        mRow = std::max(window - 1, 0);
    }
}

uint16_t cDebugMenu::getListHeight() const {
    if (mShownItems.empty()) return 8;
    int32_t lines = 0;
    int32_t spacing = 0;
    for (const cDebugMenuItem* item : mShownItems) {
        // A header takes one line of its own. Three single lines, one of them with a header and
        // none with spacing, give 16 * 4 + 8 = 72.
        lines += item->mLineCount + (item->mHeader.empty() ? 0 : 1);
        spacing += item->mExtraSpacing;
    }
    return static_cast<uint16_t>(kLineHeight * lines + spacing + 8);
}

int32_t cDebugMenu::getPanelWidth() const {
    if (mTitle.empty()) return mWidth;
    // A title of 40 cells asks for (40 + 4) * 8 = 352, which replaces the default width of 256.
    const auto demand = static_cast<int32_t>((debugTextCells(mTitle) + 4) * kCellWidth);
    return std::max<int32_t>(mWidth, demand);
}

namespace {

// The tree's panel corner and the half width the mouse tests use.
struct PanelGeometry {
    int32_t x;
    int32_t y;
    int32_t half;
    int32_t mx;
    int32_t my;
};

PanelGeometry geometryOf(const cDebugMenu& page) {
    float x = -1.0f;
    float y = -1.0f;
    if (const cDebugMenuRoot* root = page.getRoot()) root->getPanelPosition(x, y);
    PanelGeometry g{};
    g.x = static_cast<int32_t>(x);
    g.y = static_cast<int32_t>(y);
    const auto titleWidth = static_cast<int32_t>((debugTextCells(page.mTitle) + 4) * cDebugMenu::kCellWidth);
    // Half of the width getPanelWidth returns; the two must agree, or the mouse area would differ
    // from the drawn panel.
    g.half = !page.mTitle.empty() && page.mWidth < titleWidth ? titleWidth / 2 : page.mWidth / 2;
    const float scale = sDebugMenu::pixelScale();
    const Vec2 mouse = debug_input::mousePosition();
    // Divided by the pixel scale to bring the mouse into the panel's coordinates: at scale 2, a
    // mouse x of 300 is 150.
    g.mx = static_cast<int32_t>(mouse.x / scale);
    g.my = static_cast<int32_t>(mouse.y / scale);
    return g;
}

}  // namespace

bool cDebugMenu::isMouseOnTitle() const {
    const PanelGeometry g = geometryOf(*this);
    // Compares the distance from the bar's centre with its half size. At x 100 and width 256 the
    // centre is 224, so mouse x from 97 to 351 hits.
    return std::abs(g.x - 4 + g.half - g.mx) < g.half && std::abs(g.y + 8 - g.my) < 12;
}

bool cDebugMenu::isMouseOnPanel() const {
    const PanelGeometry g = geometryOf(*this);
    // The 24 is the height of the title bar. A list height of 72 gives h2 = 48, measured from the
    // panel's y downwards.
    const int32_t h2 = (getListHeight() + 24) / 2;
    return std::abs(g.x - 4 + g.half - g.mx) < g.half && std::abs(h2 + g.y - g.my) < h2;
}

void cDebugMenu::drawPanel() {
    if (!isVisible()) return;
    sPrint* print = sPrint::get();
    sPrim* prims = sPrim::get();
    const sDebugMenu* menu = sDebugMenu::get();
    const int32_t index = mpRoot ? mpRoot->mDrawIndex : 0;
    // Trees are 16 apart, so their priorities do not mix: index 0 uses 128 for text, 129 for bars
    // and 130 for the background, index 1 uses 144, 145 and 146.
    const auto textPriority = static_cast<int16_t>(16 * (index + 8));
    const uint32_t barPriority = static_cast<uint32_t>(16 * index + 129);
    const uint32_t backPriority = static_cast<uint32_t>(16 * index + 130);
    if (print) print->mPriorityOverride = textPriority;

    float x = -1.0f;
    float y = -1.0f;
    if (mpRoot) mpRoot->getPanelPosition(x, y);
    // The panel prints at a position of its own even where it starts at the current one, so
    // that its line start is its left edge.
    bool pushed = false;
    if (print && x >= 0.0f && y >= 0.0f) {
        print->pushLocate(x, y);
        pushed = true;
    }
    const auto pen = [print](float& px, float& py) {
        px = py = 0.0f;
        if (print) print->getLocate(px, py);
    };
    const auto rect = [prims](float rx, float ry, float rw, float rh, uint32_t color, uint32_t priority) {
        if (prims) prims->addPrim2Rect(rx, ry, rw, rh, color, priority);
    };

    const auto w = static_cast<float>(getPanelWidth());
    float px = 0.0f;
    float py = 0.0f;
    if (!mTitle.empty()) {
        pen(px, py);
        const bool current = menu && menu->getCurrentTree() == mpRoot && !menu->isFocusReleased();
        const uint32_t bar = current ? (isMouseOnTitle() ? kTitleBarHot : kTitleBarCurrent) : kTitleBarIdle;
        rect(px - 4.0f, py - 5.0f, w, 24.0f, bar, barPriority);
        debug_print::text(current ? kTitleTextCurrent : kTitleTextIdle, mTitle.c_str());
        debug_print::text(current ? kTitleTextCurrent : kTitleTextIdle, "\n");
        penDown(print, 5.0f);
    }

    mShownItems.clear();
    const auto count = static_cast<int32_t>(mItems.size());
    // mScroll is clamped here too, since lines can change between update and drawing. Without a
    // row limit the list starts at 0, matching the scroll of 0 that clampCursor restores.
    const int32_t first = mRowLimit != 0 ? std::clamp(mScroll, 0, count) : 0;
    const int32_t last = mRowLimit != 0 ? std::min(count, first + mRowLimit) : count;
    for (int32_t i = first; i < last; ++i) mShownItems.push_back(mItems[static_cast<size_t>(i)].get());

    pen(px, py);
    // Must follow the refill of mShownItems, which getListHeight measures.
    const auto height = static_cast<float>(getListHeight());
    if (!mShownItems.empty()) rect(px - 4.0f, py - 2.0f, w, height, kListBackground, backPriority);
    if (mShownItems.size() < mItems.size() && count > 0) {
        const float shown = static_cast<float>(mShownItems.size());
        // The bar's offset and length are the scrolled and shown shares of the list. With 10 of 20
        // lines shown, height 168 and scroll 5, it starts 42 down and is 84 long.
        rect(px - 4.0f, py - 2.0f + height / static_cast<float>(count) * static_cast<float>(mScroll), 2.0f,
             height * shown / static_cast<float>(count), kScrollBar, barPriority);
    }

    // The blink value moves the shade between 128 and 192, so the cursor line pulses between a
    // stronger and a paler red.
    const auto shade = static_cast<uint32_t>(mBlinkValue * 64.0f + 128.0f) & 0xFF;
    const uint32_t cursorColor = 0xFFFF0000u | (shade << 8) | shade;
    for (size_t k = 0; k < mShownItems.size(); ++k) {
        cDebugMenuItem& item = *mShownItems[k];
        if (!item.mHeader.empty()) {
            const uint8_t style = item.mHeaderStyle != 0 ? 1 : 0;
            pen(px, py);
            rect(px - 4.0f, py + 6.0f, w, 4.0f, kHeaderBar[style], barPriority);
            // The 4 accounts for the panel edge lying 4 left of the pen. At width 256, a header of
            // 10 cells starts at 128 - 4 - 40 = 84.
            const float offset = w * 0.5f - 4.0f - 8.0f * static_cast<float>(debugTextCells(item.mHeader)) * 0.5f;
            // Centred: printed at its own position, then the line ends at the panel's edge.
            if (print) print->pushLocate(px + std::trunc(offset), py);
            debug_print::text(kHeaderText[style], item.mHeader.c_str());
            if (print) print->popLocate();
            debug_print::text(kHeaderText[style], "\n");
        }
        // Row k of the shown list is line mScroll + k, so the row alone identifies the cursor
        // line.
        const bool isCursor = static_cast<int32_t>(k) == mRow;
        uint32_t lineColor = cDebugMenuItem::kDefaultColor;
        if (isCursor) {
            lineColor = cursorColor;
            debug_print::text(lineColor, "-> ");
        } else {
            debug_print::text(cDebugMenuItem::kDefaultColor, "   ");
        }
        // drawItem must not remove or rebuild lines, because this loop still uses the item and the
        // list. It should print as many lines as mLineCount says, or the background will not fit
        // the text.
        drawItem(item, isCursor, lineColor);
        penDown(print, static_cast<float>(item.mExtraSpacing));
    }
    debug_print::text(cDebugMenuItem::kDefaultColor, "\n");
    draw();

    if (print) {
        // Popped only if pushed, to keep the position stack balanced. The priority is reset so
        // that later prints do not inherit this panel's.
        if (pushed) print->popLocate();
        print->mPriorityOverride = -1;
    }
}

cDebugMenuItem& cDebugMenu::addItem(int32_t kind) {
    // Each line has its own allocation, so the returned reference survives further additions and
    // ends when the line is destroyed.
    mItems.push_back(std::make_unique<cDebugMenuItem>(kind));
    return *mItems.back();
}

void cDebugMenu::clearItems() {
    mItems.clear();
    mShownItems.clear();
}

std::unique_ptr<cDebugMenuItem> cDebugMenu::removeItem(size_t index) {
    if (index >= mItems.size()) return nullptr;
    std::unique_ptr<cDebugMenuItem> item = std::move(mItems[index]);
    mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(index));
    // The shown list may still point at the removed line, which its new owner can delete at any
    // time. The cursor is left as it is until clampCursor next runs.
    mShownItems.clear();
    return item;
}

cDebugMenuItem* cDebugMenu::getCursorItem() const {
    // A negative sum is rejected before the cast, and getItem returns null past the end.
    const int64_t index = int64_t{mScroll} + mRow;
    if (index < 0) return nullptr;
    return getItem(static_cast<size_t>(index));
}

}  // namespace Vx
