/*
 * Prints a choice either as one line or as a column of neighbours around the chosen entry, over a
 * box. The column is measured before it is printed, because the box must be as wide as its longest
 * row. The pen is pushed for the column and popped after it, so later text continues from the
 * label's line.
 */
#include "debug/cDebugMenuList.h"

#include <algorithm>
#include <cstdio>

#include "debug/cDebugMenu.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"

namespace Vx {

namespace {

constexpr uint32_t kPopupBack = 0xC0000050;
constexpr uint32_t kPopupText = 0xFFFFC500;

// The pop-up's line for entry position n, or an empty text outside the list.
void entryLine(const std::vector<std::string>& entries, int32_t n, int32_t first, char* out, size_t size) {
    // A position outside the list gives a blank row, so the chosen entry stays in the middle: at
    // index 0 with radius 5 the first five rows are empty.
    if (n < 0 || n >= static_cast<int32_t>(entries.size())) {
        out[0] = '\0';
        return;
    }
    std::snprintf(out, size, "%3d %s", n + first, entries[static_cast<size_t>(n)].c_str());
}

}  // namespace

void cDebugMenuList::print() const {
    static const std::vector<std::string> kNone;
    const std::vector<std::string>& entries = mpEntries ? *mpEntries : kNone;
    const auto color = static_cast<uint32_t>(mColor);
    const auto count = static_cast<int32_t>(entries.size());
    const char* label = mpLabel ? mpLabel : "";
    const sDebugMenu* menu = sDebugMenu::get();
    const bool popup = mbCursor && mpPage && mpPage->isCurrentTree() && menu && !menu->isFocusReleased();
    if (!popup) {
        // With mFirstNumber 1 and ten entries, index 3 reads 4/10. A missing list counts as empty
        // and shows OVERFLOW.
        const int32_t last = mLastNumber != 0 ? mLastNumber : count + mFirstNumber - 1;
        const char* chosen = mIndex >= 0 && mIndex < count ? entries[static_cast<size_t>(mIndex)].c_str() : "OVERFLOW";
        debug_print::format(color, "%s%d/%d [%s] %s\n", label, mIndex + mFirstNumber, last, chosen,
                            mpSuffix ? mpSuffix : "");
        return;
    }

    debug_print::text(color, label);
    char line[256];
    uint32_t widestCells = 0;
    for (int32_t n = mIndex - mRadius; n <= mIndex + mRadius; ++n) {
        entryLine(entries, n, mFirstNumber, line, sizeof(line));
        widestCells = std::max(widestCells, debugTextCells(line));
    }
    const auto widest = static_cast<float>(widestCells * 8);
    sPrint* print = sPrint::get();
    float px = 0.0f;
    float py = 0.0f;
    if (print) print->getLocate(px, py);
    // With radius 5 the column starts 80 units above the pen, so the sixth of its 11 rows is level
    // with the label.
    const float top = py - 16.0f * static_cast<float>(mRadius);
    const cDebugMenuRoot* root = mpPage->getRoot();
    const int32_t index = root ? root->mDrawIndex : 0;
    if (sPrim* prims = sPrim::get()) {
        prims->addPrim2Rect(px - 4.0f, top, widest + 8.0f, 32.0f * static_cast<float>(mRadius) + 16.0f, kPopupBack,
                            static_cast<uint32_t>(16 * index + 127));
        // Three quarters of the alpha and half of each channel: 0xFFFFFFFF gives 0xBF7F7F7F. The
        // mask drops bits shifted in from the neighbouring channel.
        const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(color >> 24) * 0.75f) & 0xFF;
        const uint32_t halved = (alpha << 24) | ((color >> 1) & 0x007F7F7F);
        prims->addPrim2Rect(px - 4.0f, py, widest + 8.0f, 16.0f, halved, static_cast<uint32_t>(16 * index + 126));
    }
    if (print) {
        // For tree 0 the box uses 127, the band 126, the rows 125 and the text afterwards 128; the
        // next tree's numbers are 16 higher.
        print->mPriorityOverride = static_cast<int16_t>(16 * index + 125);
        print->pushLocate(px, top);
    }
    for (int32_t n = mIndex - mRadius; n <= mIndex + mRadius; ++n) {
        entryLine(entries, n, mFirstNumber, line, sizeof(line));
        debug_print::text(kPopupText, line);
        debug_print::text(kPopupText, "\n");
    }
    if (print) {
        print->popLocate();
        print->mPriorityOverride = static_cast<int16_t>(16 * (index + 8));
    }
    if (mpSuffix) {
        float x = 0.0f;
        float y = 0.0f;
        if (print) {
            print->getLocate(x, y);
            // The box ends at px + widest + 4, so the suffix starts 8 units to its right.
            print->pushLocate(px + widest + 12.0f, y);
        }
        debug_print::text(color, mpSuffix);
        if (print) print->popLocate();
    }
    debug_print::text(color, "\n");
}

}  // namespace Vx
