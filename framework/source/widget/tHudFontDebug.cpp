// The text widget's editor rows.
#include <algorithm>
#include <cmath>
#include <string>

#include "debug/cDebugMenuItem.h"
#include "input/sKeyboard.h"
#include "system/Hash.h"
#include "widget/cHudDmParam.h"
#include "widget/sFont.h"
#include "widget/tHudFont.h"

namespace Vx {

namespace {

// Gives the text widget its rows on the debug page and handles their editing and printing.
// addDebugItems adds the rows after the base widget's, each with the kind kFontId plus its
// DebugRow value; editDebug and printDebug subtract kFontId again and switch on the result. Which
// component or flag a row has selected is kept in the menu item, not in the widget. Text and
// region edits go through the widget's setters, while the plain numbers are written straight into
// its fields.
constexpr uint32_t kFontId = hashStringConst("Font");

// Tries all 256 values a byte-sized font kind can hold and keeps the highest one found, so gaps
// between kinds do not end the search. Without a font manager the result is 0.
int32_t lastFontKind() {
    const sFont* fonts = sFont::get();
    int32_t last = 0;
    for (uint32_t k = 0; fonts && k < 256; ++k) {
        if (fonts->getFont(k)) last = static_cast<int32_t>(k);
    }
    return last;
}

// Line breaks and the bytes of multi-byte UTF-8 characters (128 and up) make the test fail; an
// empty text passes.
bool isPlainAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 32 && b <= 127;
    });
}

}  // namespace

void tHudFont::addDebugItems(cHudDmParam& page) {
    tHudBase::addDebugItems(page);
    page.addRow(kFontId + DBG_TEXT, 0, "Hud Font");
    // A new DebugRow placed before DBG_FONT_COUNT gets its row here by itself, but still needs a
    // case in both switches below.
    for (uint32_t k = DBG_CSV_PATH; k < DBG_FONT_COUNT; ++k) page.addRow(kFontId + k);
}

void tHudFont::setDebugRegion(float width, float height) {
    const auto whole = [](float v) {
        // Clamping comes before the cast because converting a float outside the range of uint16_t
        // is undefined: 12.6 gives 13, -3 gives 0 and 70000 gives 65535.
        return static_cast<uint16_t>(std::clamp(std::round(v), 0.0f, 65535.0f));
    };
    const uint16_t w = whole(width);
    const uint16_t h = whole(height);
    if (w == mRegionWidth && h == mRegionHeight) return;
    setRegionWidth(w);
    setRegionHeight(h);
    // The region changes but the display text does not, so a skipping layout would do nothing
    // here; false forces it.
    calcWH(false);
}

void tHudFont::editDebug(cHudDmParam& page) {
    tHudBase::editDebug(page);
    cDebugMenuItem* item = page.getCursorItem();
    if (!item) return;
    // The subtraction is unsigned: a kind below kFontId wraps to a huge number, so the single
    // comparison below turns away kinds on both sides of this widget's range.
    const uint32_t row = static_cast<uint32_t>(item->mKind) - kFontId;
    if (row >= DBG_FONT_COUNT) return;
    const int32_t s = page.getStep();
    const bool decide = page.isDecide();
    const float step = static_cast<float>(s);
    sKeyboard* keyboard = sKeyboard::get();
    const bool enter = sKeyboard::pressedNow(sKeyboard::KEY_ENTER);
    // Returns whether the colour was handed to the item, so that the eased colours are not set
    // again on frames without input.
    const auto editColor = [&](Color& colour) {
        if (s == 0 && !decide) return false;
        item->editColorComponent(colour, s, true, decide);
        return true;
    };
    switch (row) {
        case DBG_TEXT: {
            if (!keyboard) break;
            // A text that came from the CSV table is not offered for editing: the editor starts
            // empty, and the source is dropped only once something has been entered.
            const std::string before = mCsvPath.empty() ? mText : std::string();
            const std::string after = keyboard->editText(before);
            if (after != before) {
                mCsvPath.clear();
                mCsvCode.clear();
                setText(after);
            }
            break;
        }
        case DBG_CSV_PATH:
        case DBG_CSV_CODE: {
            std::string& text = row == DBG_CSV_PATH ? mCsvPath : mCsvCode;
            if (keyboard) text = keyboard->editText(text);
            // Path and code are edited one at a time, so the lookup waits for Enter. replaceText
            // is used because setText would forget the source just typed.
            if (enter) replaceText(getDebugCsvText(mCsvPath, mCsvCode));
            break;
        }
        case DBG_FONT_KIND: {
            const int32_t last = lastFontKind();
            const int32_t kind = mFontKind + s;
            // Stepping past either end wraps to the other: with a last kind of 3, 3 + 1 gives 0
            // and 0 - 1 gives 3.
            mFontKind = static_cast<uint8_t>(kind < 0 ? last : kind > last ? 0 : kind);
            break;
        }
        case DBG_OUTLINE_COLOR: {
            // The colour is eased, so a copy of its current value is edited and stored through
            // setValue; the shadow colour below is a plain one and is edited in place.
            Color c = mOutlineColor.mCurrent;
            if (editColor(c)) mOutlineColor.setValue(c);
            break;
        }
        case DBG_EXCODE_COLOR: {
            Color c = mExCodeColor.mCurrent;
            if (editColor(c)) mExCodeColor.setValue(c);
            break;
        }
        case DBG_SHADOW_OFFSET:
            // Negative offsets are allowed; hasShadowPass looks at the magnitude, so only an
            // offset of practically 0 turns the shadow off.
            mDropShadowOffset += step;
            break;
        case DBG_SHADOW_COLOR:
            editColor(mDropShadowColor);
            break;
        case DBG_SCROLL_SPEED:
            // At a speed of 0 or below the glyph walk shows the whole text at once.
            mScrollSpd += step * 0.1f;
            break;
        case DBG_CR_RATE:
            mCrRate += step * 0.01f;
            break;
        case DBG_CR_RUBY: {
            const int32_t v = mCrRuby + s;
            mCrRuby = static_cast<uint8_t>(v < 0 ? 2 : v > 2 ? 0 : v);
            break;
        }
        case DBG_REGION: {
            if (decide) item->mComponent = item->mComponent == 0 ? 1 : 0;
            if (s == 0) break;
            // The step is added in floats so that 0 - 1 stays -1 and is then held at 0; in
            // uint16_t it would become 65535.
            float v[2] = {static_cast<float>(mRegionWidth), static_cast<float>(mRegionHeight)};
            v[item->mComponent == 0 ? 0 : 1] += step;
            setDebugRegion(std::max(v[0], 0.0f), std::max(v[1], 0.0f));
            break;
        }
        case DBG_FONT_FLAGS: {
            // Flag 1 is set by the layout itself, so the row never offers it.
            if (s != 0) item->mValue = item->mValue == 0 ? 2 : 0;
            // mValue holds the bit number of the selected flag, 0 or 2, so 2 toggles the mask 4. A
            // step in the same frame has already moved the selection.
            if (decide) mFontFlags ^= static_cast<uint8_t>(1u << (item->mValue == 2 ? 2 : 0));
            break;
        }
        default:
            break;
    }
}

void tHudFont::printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) {
    tHudBase::printDebug(page, item, color, editing);
    const uint32_t row = static_cast<uint32_t>(item.mKind) - kFontId;
    static const char* const kCrRubyNames[3] = {"Auto", "Absolute", "JpOnly"};
    switch (row) {
        case DBG_TEXT:
            // A text from the CSV table, or one with bytes outside plain ASCII, is replaced by
            // dashes.
            if (mCsvPath.empty() && isPlainAscii(mText))
                debug_print::format(color, "Text : \"%s\"\n", mText.c_str());
            else
                debug_print::text(color, "Text : ----\n");
            break;
        case DBG_CSV_PATH:
            debug_print::format(color, "CsvPath : \"%s\"\n", mCsvPath.c_str());
            break;
        case DBG_CSV_CODE:
            debug_print::format(color, "CsvCode : \"%s\"\n", mCsvCode.c_str());
            break;
        case DBG_FONT_KIND:
            debug_print::format(color, "Font : %d/%d\n", mFontKind, lastFontKind());
            break;
        case DBG_OUTLINE_COLOR:
            item.printColor("OutlineColor : ", mOutlineColor.mCurrent, editing, color, true);
            break;
        case DBG_EXCODE_COLOR:
            item.printColor("ExCodeColor : ", mExCodeColor.mCurrent, editing, color, true);
            break;
        case DBG_SHADOW_OFFSET:
            debug_print::format(color, "DropShadowOffset : %0.0f\n", static_cast<double>(mDropShadowOffset));
            break;
        case DBG_SHADOW_COLOR:
            item.printColor("DropShadowColor : ", mDropShadowColor, editing, color, true);
            break;
        case DBG_SCROLL_SPEED:
            debug_print::format(color, "ScrollSpeed : %0.1f\n", static_cast<double>(mScrollSpd));
            break;
        case DBG_CR_RATE:
            debug_print::format(color, "CR Rate : %0.2f\n", static_cast<double>(mCrRate));
            break;
        case DBG_CR_RUBY:
            // A value above 2 prints the name of value 0 instead of reading past the table.
            debug_print::format(color, "CR Ruby : %d/%d %s\n", mCrRuby, 2,
                                kCrRubyNames[mCrRuby < 3 ? mCrRuby : 0]);
            break;
        case DBG_REGION: {
            const float v[2] = {static_cast<float>(mRegionWidth), static_cast<float>(mRegionHeight)};
            item.printVector(0, "Region : ", v, editing, color);
            break;
        }
        case DBG_FONT_FLAGS: {
            // Lists the flags that are set, including the one the layout sets; after "<<" comes
            // the flag the next decide press toggles.
            std::string names;
            for (size_t i = 0; i < kFontFlagCount; ++i) {
                if (mFontFlags & (1u << i)) names += std::string(kFontFlagNames[i]) + ",";
            }
            debug_print::format(color, "FontFlag : %s << %s\n", names.c_str(),
                                kFontFlagNames[item.mValue == 2 ? 2 : 0]);
            break;
        }
        default:
            break;
    }
}

}  // namespace Vx
