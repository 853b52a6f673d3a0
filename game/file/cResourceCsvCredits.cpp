/*
 * Groups the credits rows by the prefix of their code and later lays them out as scrolling text
 * rows. The loading step stores both language versions of each post and name, so the language is
 * chosen only when the roll is built. The roll follows the fixed category order, not the order of
 * the hash map or of the file; inside a category the entries keep file order. A category missing
 * from the table is logged and skipped.
 */
#include "file/cResourceCsvCredits.h"

#include <memory>

#include "file/GameTableCells.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "widget/tHudVScroll.h"

const char* const cResourceCsvCredits::kRollOrder[kRollCount] = {
    "Cast",      "Direction",  "Program",      "Design",           "Free",      "Sound",   "Music",
    "ThemeSong", "Publishing", "Localization", "QualityAssurance", "Marketing", "Support", "SpecialThanks"};

void cResourceCsvCredits::initialize() {
    if (mHeader.empty() || mRows.empty()) return;
    const int32_t post = findColumn(Vx::hashStringConst("PostJp"));
    const int32_t name = findColumn(Vx::hashStringConst("NameJp"));
    // A missing column gives empty texts (never column 0 through the pair's +1).
    auto cellAt = [](const ROW_T& row, int32_t column) -> std::string {
        return column < 0 ? std::string() : row.getCell(column);
    };
    for (const ROW_T& row : mRows) {
        const std::string& code = row.getCell(0);
        // "Cast_01" falls into "Cast". A code without '_' becomes its own category, because find
        // returns npos and substr then takes the whole text.
        const std::string categoryName = code.substr(0, code.find('_'));
        const uint32_t hash = Vx::hashString(categoryName);
        CATEGORY_T& category = mCategories[hash];
        // The map creates the category on first access, so its name and hash are filled in once
        // and later rows only append entries.
        if (category.mEntries.empty() && category.mName.empty()) {
            category.mName = categoryName;
            category.mHash = hash;
        }
        ENTRY_T entry;
        entry.mCode = code;
        entry.mCodeHash = Vx::hashString(code);
        entry.mPost[0] = cellAt(row, post);
        // The text for the other languages is taken from the column right after the Japanese one,
        // by position and not by its header name.
        entry.mPost[1] = cellAt(row, post < 0 ? -1 : post + 1);
        entry.mName[0] = cellAt(row, name);
        entry.mName[1] = cellAt(row, name < 0 ? -1 : name + 1);
        category.mEntries.push_back(std::move(entry));
    }
    clear();
}

const cResourceCsvCredits::CATEGORY_T* cResourceCsvCredits::findCategory(uint32_t hash) const {
    const auto it = mCategories.find(hash);
    return it == mCategories.end() ? nullptr : &it->second;
}

namespace {

// One row a line of the text, "-" lines left out; the last row added gets the gap.
void addLines(Vx::tHudVScroll& widget, const std::string& text, float scale, float offset, float lastGap) {
    // Which line is the last one shown is known only after the loop, so a raw pointer is kept
    // before the row's ownership moves to the widget. A text with no shown lines adds no row and
    // therefore no gap.
    Vx::tHudVScroll::cRow* last = nullptr;
    for (const std::string_view line : gametable::linesOf(text)) {
        if (line == "-") continue;
        auto row = std::make_unique<Vx::tHudVScroll::cRow>(scale, offset, cResourceCsvCredits::kGapRow,
                                                           std::string(line));
        last = row.get();
        widget.addRow(std::move(row));
    }
    if (last && lastGap > 0.0f) last->mExtraHeight = lastGap;
}

}  // namespace

void cResourceCsvCredits::setupHud(Vx::tHudVScroll& widget) const {
    widget.clearRows();
    const Vx::sConfig* config = Vx::sConfig::get();
    // Language 0 selects the Japanese texts and any other value the second set; without a config
    // the English constant decides.
    const int text = (config ? config->mLanguage : Vx::sConfig::kLanguageEnglish) == 0 ? 0 : 1;
    for (const char* key : kRollOrder) {
        const CATEGORY_T* category = findCategory(Vx::hashString(key));
        if (!category) {
            VX_WARNING("cResourceCsvCredits::setupHud: Category not found (%s)", key);
            continue;
        }
        const bool free = category->mName == "Free";
        for (size_t i = 0; i < category->mEntries.size(); ++i) {
            const ENTRY_T& entry = category->mEntries[i];
            // The first entry of a category is its heading: only its post text is shown, at full
            // size. "Free" has no heading, so its first entry is laid out like the others.
            if (i == 0 && !free) {
                addLines(widget, entry.mPost[text], 1.0f, 0.0f, kGapHeading);
                continue;
            }
            const bool lastOfCategory = i + 1 == category->mEntries.size();
            // The post passes a gap of 0 and so keeps the default spacing to the name below it;
            // the larger gap that ends the entry hangs on the last name row.
            addLines(widget, entry.mPost[text], kScalePost, 0.0f, 0.0f);
            addLines(widget, entry.mName[text], 1.0f, kNameOffset, lastOfCategory ? kGapCategory : kGapEntry);
        }
    }
}
