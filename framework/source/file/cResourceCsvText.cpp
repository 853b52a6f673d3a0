#include "file/cResourceCsvText.h"

#include <algorithm>

#include "system/sConfig.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

// Text variant setting -> language column.
constexpr uint8_t kVariantLanguages[] = {0, 0, 1, 1, 1};

}  // namespace

cResourceCsvText::~cResourceCsvText() = default;

void cResourceCsvText::analyze() {
    if (mHeader.empty() || mRows.empty()) return;

    int32_t columns[kLanguageCount];
    for (uint8_t i = 0; i < kLanguageCount; ++i) {
        const auto named = std::find(mHeader.begin(), mHeader.end(), kLanguageColumns[i]);
        columns[i] =
            named == mHeader.end() ? kDefaultLanguageColumn : static_cast<int32_t>(named - mHeader.begin());
    }

    mTexts.reserve(mRows.size());
    std::vector<ROW_TEXT_T*> rowTexts(mRows.size(), nullptr);
    std::string groupName;
    for (size_t r = 0; r < mRows.size(); ++r) {
        const ROW_T& row = mRows[r];
        // A row of nothing but commas has no code to be found by.
        if (row.mCells.empty()) continue;
        const std::string& name = row.mCells.front();

        // A repeated name takes the later row's texts.
        ROW_TEXT_T& text = mTexts[name];
        text.mRow = static_cast<int32_t>(r);
        text.mName = name;
        rowTexts[r] = &text;

        if (getGroupName(name, groupName)) {
            GROUP_T& group = mGroups[groupName];
            // A repeated name stays at its first place: listed twice, a cursor that
            // walks the group by getIndexInGroup would come back to it for ever.
            if (text.mpGroup != &group.mRows) {
                group.mRows.push_back(&text);
                text.mpGroup = &group.mRows;
            }
        }
        text.mpExtra = analyzeRowExData(row);
    }
    for (auto& [name, group] : mGroups) group.mpExtra = analyzeGroupExData(group);

    // The texts are filled last, once the derived tables have read the rows, so each
    // language cell can move into its text; a column that a later language also reads
    // (the default column) is copied instead.
    bool sharedColumn[kLanguageCount] = {};
    for (uint8_t i = 0; i < kLanguageCount; ++i) {
        for (uint8_t j = i + 1; j < kLanguageCount; ++j) sharedColumn[i] |= columns[i] == columns[j];
    }
    for (size_t r = 0; r < mRows.size(); ++r) {
        ROW_TEXT_T* text = rowTexts[r];
        if (!text || text->mRow != static_cast<int32_t>(r)) continue;
        std::vector<std::string>& cells = mRows[r].mCells;
        for (uint8_t i = 0; i < kLanguageCount; ++i) {
            const size_t column = static_cast<size_t>(columns[i]);
            if (column >= cells.size()) continue;
            if (sharedColumn[i]) {
                text->mTexts[i] = cells[column];
            } else {
                text->mTexts[i] = std::move(cells[column]);
            }
        }
    }

    clear();
}

std::unique_ptr<Object> cResourceCsvText::analyzeRowExData(const ROW_T& /*row*/) {
    return nullptr;
}

std::unique_ptr<Object> cResourceCsvText::analyzeGroupExData(const GROUP_T& /*group*/) {
    return nullptr;
}

const std::string& cResourceCsvText::findText(const std::string& name, uint8_t language) const {
    const auto found = mTexts.find(name);
    if (found == mTexts.end()) return emptyText();
    if (language >= kLanguageCount) language = sConfig::kLanguageEnglish;
    return found->second.mTexts[language];
}

const cResourceCsvText::GROUP_T* cResourceCsvText::getGroup(const std::string& name) const {
    const auto found = mGroups.find(name);
    if (found == mGroups.end()) {
        VX_WARNING("cResourceCsvText::getGroup: Not Found %s", name.c_str());
        return nullptr;
    }
    return &found->second;
}

int32_t cResourceCsvText::getIndexInGroup(const ROW_TEXT_T* text) {
    if (!text || !text->mpGroup) return -1;
    const std::vector<ROW_TEXT_T*>& rows = *text->mpGroup;
    const auto found = std::find(rows.begin(), rows.end(), text);
    return found == rows.end() ? -1 : static_cast<int32_t>(found - rows.begin());
}

uint8_t cResourceCsvText::getVariantLanguage() {
    const sConfig* config = sConfig::get();
    if (!config || config->mTextVariant >= std::size(kVariantLanguages)) return sConfig::kLanguageEnglish;
    return kVariantLanguages[config->mTextVariant];
}

bool cResourceCsvText::getGroupName(const std::string& name, std::string& group) {
    const size_t underscore = name.rfind('_');
    if (underscore == std::string::npos) return false;
    for (size_t i = underscore + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    group.assign(name, 0, underscore);
    return true;
}

}  // namespace Vx
