/*
 * Builds the debug page that lists the file manager's entries and lets the user filter and scroll
 * them. update walks the entries, counts those that match and derives the last row the list may
 * start on; execute wraps scrolling at that row, and drawItem prints it. Input changes only the
 * filter and the first shown row. draw walks the entries again with the same filter test, so the
 * list follows the same selection as the counts.
 */
#include "file/cFileDm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "debug/cDebugMenuRoot.h"
#include "file/sFile.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"

namespace Vx {

namespace {

constexpr uint32_t kListBackground = 0xA0000000;
constexpr uint32_t kHeaderColor = 0xFF808080;
constexpr uint32_t kTotalColor = 0xFF00FF00;

}  // namespace

const char* const cFileDm::kFilters[kFilterCount] = {"",       "Audio/",     "Effect/", "Hud/",  "Model/",
                                                     "Param/", "Resource/", "Script/", "Text/", "Texture/"};

// A later call finds the menu and does nothing. The page gets its lines through onOpen before the
// root takes ownership of it, and the menu starts inactive.
void sFile::createDebugMenu() {
    if (mpDebugMenu) return;
    mpDebugMenu = std::make_unique<cDebugMenuRoot>();
    auto page = std::make_unique<cFileDm>(mpDebugMenu.get());
    page->onOpen();
    mpDebugMenu->addMenu(std::move(page));
    mpDebugMenu->mbCloseWithLastPage = 1;
    mpDebugMenu->setActive(false);
}

void cFileDm::onOpen() {
    cDebugMenu::onOpen();
    // Opening the page again would otherwise add the two lines a second time.
    clearItems();
    addItem(LINE_FILTER);
    addItem(LINE_FILE);
}

bool cFileDm::matches(const cFileContents& entry) const {
    // The index is checked before it is used, falling back to the first filter. The comparison is
    // case-sensitive, and a path shorter than the prefix does not match.
    const char* prefix = kFilters[mFilter < kFilterCount ? mFilter : 0];
    return entry.getPath().getFullPath().compare(0, std::strlen(prefix), prefix) == 0;
}

bool cFileDm::update() {
    const bool back = cDebugMenu::update();
    int32_t all = 0;
    int32_t filtered = 0;
    if (const sFile* files = sFile::get()) {
        files->forEachEntry([&](const cFileContents& entry) {
            ++all;
            if (matches(entry)) ++filtered;
        });
    }
    char title[48];
    std::snprintf(title, sizeof(title), "File Info (Count:%d)", all);
    mTitle = title;
    mFilteredCount = filtered;
    // The last start leaves a full window at the end of the list: 40 matches give 8, so rows 8 to
    // 39 show. With 32 or fewer it is 0 and the list cannot scroll.
    mLastStart = std::max(filtered - kRows, 0);
    return back;
}

void cFileDm::execute() {
    const cDebugMenuItem* item = getCursorItem();
    if (!item || mStep == 0) return;
    switch (item->mKind) {
        case LINE_FILTER: {
            // The sum is kept in a signed 32-bit value so that a step below zero can be seen
            // before it goes back into the 8-bit filter. From 9 a step of +1 wraps to 0, and from
            // 0 a step of -1 wraps to 9.
            int32_t filter = mFilter + mStep;
            if (filter < 0) filter = kFilterCount - 1;
            if (filter >= kFilterCount) filter = 0;
            mFilter = static_cast<uint8_t>(filter);
            // The old scroll range belongs to the old filter. Until the next update counts the new
            // matches, a range of 0 holds the list at its top.
            mFirstShown = 0;
            mLastStart = 0;
            break;
        }
        case LINE_FILE:
            mFirstShown += mStep;
            // Leaving either end jumps to the other: with a last start of 8, going up from 0 gives
            // 8 and going down from 8 gives 0.
            if (mFirstShown < 0) {
                mFirstShown = mLastStart;
            } else if (mFirstShown > mLastStart) {
                mFirstShown = 0;
            }
            break;
        default:
            break;
    }
}

void cFileDm::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    switch (item.mKind) {
        case LINE_FILTER:
            debug_print::format(color, "Filter : %d/%d %s\n", mFilter, kFilterCount - 1,
                                kFilters[mFilter < kFilterCount ? mFilter : 0]);
            break;
        case LINE_FILE:
            debug_print::format(color, "File : %d/%d (%d)\n", mFirstShown, mLastStart, mFilteredCount);
            break;
        default:
            break;
    }
}

// Widths are counted in print cells and not bytes, so a multi-byte character is dropped whole. A
// path of 45 single cells loses its first 5, and one of 12 gets 28 spaces in front.
void cFileDm::formatPath(const char* path, char* out, size_t size) {
    // Drop leading characters until the rest fits, then pad on the left to the width.
    uint32_t cells = 0;
    for (const char* p = path; *p;) {
        uint32_t bytes = 1;
        cells += sPrint::measureChar(p, bytes);
        p += bytes;
    }
    const char* start = path;
    while (cells > kPathCells && *start) {
        uint32_t bytes = 1;
        cells -= sPrint::measureChar(start, bytes);
        start += bytes;
    }
    // Dropping a wide character can overshoot: 41 cells that begin with a two-cell character leave
    // 39, and one space fills the gap.
    const uint32_t pad = kPathCells - cells;
    std::snprintf(out, size, "%*s%s", static_cast<int>(pad), "", start);
}

void cFileDm::draw() {
    const sFile* files = sFile::get();
    sPrint* print = sPrint::get();
    float penX = 0.0f;
    float penY = 0.0f;
    if (print) print->getLocate(penX, penY);
    const cDebugMenuRoot* root = getRoot();
    // The root's own position wins when it is set; a negative mX leaves the list at the current
    // print position.
    const float x = root && root->mX >= 0 ? static_cast<float>(root->mX) : penX;
    if (sPrim* prims = sPrim::get()) {
        const uint32_t index = root ? root->mDrawIndex : 0;
        prims->addPrim2Rect(x - 4.0f, penY - 8.0f, 536.0f, 552.0f, kListBackground, 16 * index + 130);
    }
    debug_print::text(kHeaderColor, "     Path                                     Size[kb] Ref Handle\n");
    if (!files) return;
    // The total covers every matching entry, including those outside the window, so the walk does
    // not stop after the last visible row.
    uint64_t total = 0;
    int32_t position = 0;
    char path[160];
    char line[256];
    files->forEachEntry([&](const cFileContents& entry) {
        if (!matches(entry)) return;
        total += entry.getSize();
        // position counts matching entries only. It is therefore both the row number printed and
        // the value that mFirstShown scrolls through.
        if (position >= mFirstShown && position < mFirstShown + kRows) {
            formatPath(entry.getPath().getFullPath().c_str(), path, sizeof(path));
            std::snprintf(line, sizeof(line), "%4d:%s %8.1f %3d %6d", position, path,
                          static_cast<double>(entry.getSize()) / 1024.0, entry.getRefCount(), entry.getHandle());
            debug_print::format(cDebugMenuItem::kDefaultColor, "%s\n", line);
        }
        ++position;
    });
    debug_print::format(kTotalColor, "%4s %40s %8.1f\n", "", "", static_cast<double>(total) / 1024.0);
}

}  // namespace Vx
