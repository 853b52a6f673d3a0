#include "quest/cResourceCsvQuest.h"

#include <algorithm>

#include "file/cFileContents.h"
#include "file/cPath.h"
#include "state/cSpecEvent.h"

cResourceCsvQuest::~cResourceCsvQuest() = default;

void cResourceCsvQuest::initialize() {
    if (mHeader.empty() || mRows.empty()) return;
    int32_t columns[cResourceQuest::kLanguageCount];
    for (uint8_t i = 0; i < cResourceQuest::kLanguageCount; ++i) {
        columns[i] = findColumn(Vx::hashString(kLanguageColumns[i]));
        if (columns[i] < 0) columns[i] = 1;
    }
    for (const ROW_T& row : mRows) {
        const std::string& key = row.getCell(0);
        if (key.find('-') != std::string::npos || key.find("_Summary") != std::string::npos) continue;
        auto quest = std::make_unique<cResourceQuest>();
        quest->mIndex = static_cast<uint16_t>(mQuests.size());
        quest->mOwner = mOwner;
        quest->mKey = key;
        quest->mKeyHash = Vx::hashString(key);
        for (uint8_t i = 0; i < cResourceQuest::kLanguageCount; ++i)
            quest->mNames[i] = row.getCell(columns[i]);
        mQuests.push_back(std::move(quest));
    }
    clear();
}

uint8_t cResourceCsvQuest::ownerOfFileName(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    const std::string name = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    for (uint8_t i = 0; i < cSpecEvent::kQuestCategoryCount; ++i) {
        if (name == cSpecEvent::kQuestCategoryNames[i]) return i;
    }
    return kNoOwner;
}

const cResourceQuest* cResourceCsvQuest::findQuest(uint32_t keyHash) const {
    const auto it = std::find_if(mQuests.begin(), mQuests.end(),
                                 [keyHash](const auto& quest) { return quest->mKeyHash == keyHash; });
    return it == mQuests.end() ? nullptr : it->get();
}

void cFileReadCbCsvQuest::build(Vx::cFileContents& entry) const {
    const uint64_t size = std::min<uint64_t>(entry.getSize(), UINT32_MAX);
    auto* table = new cResourceCsvQuest(reinterpret_cast<const char*>(entry.getBuffer()),
                                        static_cast<uint32_t>(size), entry.getPath());
    table->mOwner = cResourceCsvQuest::ownerOfFileName(entry.getPath().getFileName());
    table->initialize();
    entry.setResource(table);
    entry.releaseBuffer();
}
