/*
 * Turns a quest CSV table into quests with their titles, summaries and requirement texts in each
 * language. The file callback builds the table, sets its owner from the file name and only then
 * calls initialize, which copies the owner into each quest. Rows are read once from top to bottom,
 * so a quest row must come before its summary and requirement rows. Afterwards lookups go through
 * findQuest by key hash and findTicket by stage, sub-stage and name.
 */
#include "quest/cResourceCsvQuest.h"

#include <algorithm>

#include "file/cFileContents.h"
#include "file/cPath.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "system/sLogger.h"

cResourceCsvQuest::~cResourceCsvQuest() = default;

namespace {

// The pieces between '-', empty ones kept: "Q-1b-Item Wood" is {"Q", "1b", "Item Wood"}.
std::vector<std::string> splitKey(const std::string& key) {
    // The result has at least one piece, so a size of 1 means the key has no '-'. A trailing dash
    // adds an empty last piece.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t dash = key.find('-', start);
        pieces.push_back(key.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos) return pieces;
        start = dash + 1;
    }
}

// The character at i, or 0 past the end (a short stage piece reads as the text's end would).
uint8_t charAt(const std::string& text, size_t i) {
    return i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

}  // namespace

void cResourceCsvQuest::initialize() {
    if (mHeader.empty() || mRows.empty()) return;
    int32_t columns[cResourceQuest::kLanguageCount];
    for (uint8_t i = 0; i < cResourceQuest::kLanguageCount; ++i) {
        columns[i] = findColumn(Vx::hashString(kLanguageColumns[i]));
        // A language without a column falls back to column 1, so its texts are still filled.
        if (columns[i] < 0) columns[i] = 1;
    }
    cResourceQuest* last = nullptr;
    for (const ROW_T& row : mRows) {
        const std::string& key = row.getCell(0);
        const std::vector<std::string> pieces = splitKey(key);
        if (pieces.size() == 1) {
            // Tested before a quest is made, as a summary key has no '-' either and would
            // otherwise become a quest. A summary above the first quest is dropped.
            if (key.find("_Summary") != std::string::npos) {
                // The summary of the quest row read last, whatever its own key says.
                if (last) {
                    for (uint8_t i = 0; i < cResourceQuest::kLanguageCount; ++i)
                        last->mSummaries[i] = row.getCell(columns[i]);
                }
                continue;
            }
            auto quest = std::make_unique<cResourceQuest>();
            // Taken before the push_back, so the first quest gets index 0.
            quest->mIndex = static_cast<uint16_t>(mQuests.size());
            quest->mOwner = mOwner;
            quest->mKey = key;
            quest->mKeyHash = Vx::hashString(key);
            for (uint8_t i = 0; i < cResourceQuest::kLanguageCount; ++i)
                quest->mNames[i] = row.getCell(columns[i]);
            // The raw pointer outlives growth of mQuests, because the vector moves the unique_ptrs
            // and not the quests they own.
            last = quest.get();
            mQuests.push_back(std::move(quest));
            continue;
        }
        // Searches the quests read so far for an exact key; with duplicate keys the first quest
        // receives the text.
        const auto owner = std::find_if(mQuests.begin(), mQuests.end(),
                                        [&pieces](const auto& quest) { return quest->mKey == pieces[0]; });
        if (owner == mQuests.end()) {
            VX_WARNING("cResourceCsvQuest::initialize: Quest Not Found %s", key.c_str());
            continue;
        }
        auto ticket = std::make_unique<cResourceQuestTicket>();
        // Byte arithmetic: characters outside '0'-'9' and 'a'-'z' give stages no script asks for.
        ticket->mStage = static_cast<uint8_t>(charAt(pieces[1], 0) - '0');
        // For "1b" this gives stage 1 and sub-stage 1. For a lone "1" the missing letter reads as
        // 0, and 0 - 97 wraps to 159.
        ticket->mSubStage = static_cast<uint8_t>(charAt(pieces[1], 1) - 'a');
        // Without a third piece the name stays empty, and findTicket returns the ticket only for
        // an empty name.
        if (pieces.size() > 2) ticket->mName = pieces[2];
        for (uint8_t i = 0; i < cResourceQuest::kLanguageCount; ++i)
            ticket->mTexts[i] = row.getCell(columns[i]);
        // Made last, when the stage, name and texts of the ticket passed in are filled.
        ticket->mpProceduralText = cResourceQuestTicket::iProceduralText::create(*ticket);
        (*owner)->mTickets.push_back(std::move(ticket));
    }
    clear();
}

const cResourceQuestTicket* cResourceQuest::findTicket(uint8_t stage, uint8_t subStage,
                                                       const std::string& name) const {
    for (const std::unique_ptr<cResourceQuestTicket>& ticket : mTickets) {
        if (ticket->mStage == stage && ticket->mSubStage == subStage && ticket->mName == name)
            return ticket.get();
    }
    return nullptr;
}

uint8_t cResourceCsvQuest::ownerOfFileName(const std::string& fileName) {
    // Only the last extension is cut, and the comparison is exact, including case.
    const size_t dot = fileName.rfind('.');
    const std::string name = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    for (uint8_t i = 0; i < cSpecEvent::kQuestCategoryCount; ++i) {
        if (name == cSpecEvent::kQuestCategoryNames[i]) return i;
    }
    return kNoOwner;
}

// The first quest with the hash wins. The table keeps ownership, so the pointer is valid only as
// long as the table.
const cResourceQuest* cResourceCsvQuest::findQuest(uint32_t keyHash) const {
    const auto it = std::find_if(mQuests.begin(), mQuests.end(),
                                 [keyHash](const auto& quest) { return quest->mKeyHash == keyHash; });
    return it == mQuests.end() ? nullptr : it->get();
}

void cFileReadCbCsvQuest::build(Vx::cFileContents& entry) const {
    // The constructor takes a 32-bit size. Clamping keeps the cast from wrapping, which would turn
    // 0x10000000A bytes into 10.
    const uint64_t size = std::min<uint64_t>(entry.getSize(), UINT32_MAX);
    auto* table = new cResourceCsvQuest(reinterpret_cast<const char*>(entry.getBuffer()),
                                        static_cast<uint32_t>(size), entry.getPath());
    table->mOwner = cResourceCsvQuest::ownerOfFileName(entry.getPath().getFileName());
    table->initialize();
    entry.setResource(table);
    // Released last, since the table is constructed from a pointer into this buffer and initialize
    // reads its rows.
    entry.releaseBuffer();
}
