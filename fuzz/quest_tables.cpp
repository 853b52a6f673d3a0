// Quest tables: the input's first part is a quest table's text, read as the "csvq" callback
// reads it; every requirement text is then built in each language for a quest of each row
// with a few requirement lists. The rest of the input (after a "--next--" line) is read as
// packed requirement values of every kind, one after another while they fit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/cPath.h"
#include "items/cSpecDb.h"
#include "quest/cQuest.h"
#include "quest/cQuestRequire.h"
#include "quest/cQuestValue.h"
#include "quest/cResourceCsvQuest.h"
#include "state/cBackupSpecEvent.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "support/FuzzSupport.h"
#include "system/cRandomPool.h"
#include "system/sConfig.h"
#include "system/sTimer.h"

namespace {

// Shared state for all inputs: a game state with four known entries, whose addresses stay in
// mEntries so that requirements can name them by position.
struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        const Vx::sTimer::Clock clock = Vx::sTimer::stoppedClock();
        mTimer = std::make_unique<Vx::sTimer>(clock);
        mPool = std::make_unique<Vx::cRandomPool>(1, 12345);
        mSpec = std::make_unique<sSpec>();
        cSpecDb& db = *mSpec->getDb();
        const struct {
            uint8_t mCategory;
            const char* mCode;
        } entries[] = {{0, "Wood"}, {1, "Fish"}, {2, "Stew"}, {6, "Key"}};
        // The position matters later: addRequirements takes entries 0 to 2 (Wood, Fish, Stew) by
        // index. Key is registered but goes into no requirement list.
        for (uint16_t i = 0; i < std::size(entries); ++i) {
            iDatabase* entry =
                db.registDatabase(makeDatabaseEntry(entries[i].mCategory, entries[i].mCode, i));
            // Every name slot gets the code itself, so an entry has a name whichever slot a text
            // takes.
            for (std::string& name : entry->mName) name = entries[i].mCode;
            mEntries.push_back(entry);
        }
        // Only Wood gets an item object; the other three entries are registered without one.
        db.insertItem(std::make_unique<cDbItem>(mEntries[0], db.newHandle(), 3));
    }
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<sSpec> mSpec;
    Vx::sConfig mConfig;
    std::vector<iDatabase*> mEntries;
};

// Three lists: two items, none, one item with its first entry gone.
void addRequirements(cQuest& quest, const std::vector<iDatabase*>& entries) {
    // This list is filled before getRequire is called again, so nothing here relies on the
    // reference surviving a later call.
    cQuestRequire& first = quest.getRequire(4);
    first.mDatas.push_back(std::make_unique<cQuestRequireDataItem>(*entries[0], 2));
    // 65535 is the largest unsigned 16-bit number, set beside the small amounts 2 and 1.
    first.mDatas.push_back(std::make_unique<cQuestRequireDataItem>(*entries[1], 65535));
    quest.getRequire(0);
    auto orphan = std::make_unique<cQuestRequireDataItem>(*entries[2], 1);
    // The constructor takes a reference, so the entry can only be nulled after the object is
    // built.
    orphan->mpItems[0] = nullptr;
    quest.getRequire(9).mDatas.push_back(std::move(orphan));
}

void readValues(cQuest& quest, const uint8_t* data, size_t size) {
    // The order decides which kind reads which bytes. The objects live through all rounds, so
    // round 6 reads into the bool of round 0 again.
    std::vector<std::unique_ptr<iQuestValue>> values;
    values.push_back(std::make_unique<cQuestValue<bool>>(quest, "b"));
    values.push_back(std::make_unique<cQuestValue<int>>(quest, "Item Wood"));
    values.push_back(std::make_unique<cQuestValue<float>>(quest, ""));
    values.push_back(std::make_unique<cQuestValueEventFlag>(quest, "Flag"));
    values.push_back(std::make_unique<cQuestValueEventInt>(quest, "Int"));
    values.push_back(std::make_unique<cQuestValueEventReceive>(quest, "Receive"));
    const uint8_t* cursor = data;
    size_t left = size;
    // The cap ends the loop even if a read succeeds without moving the cursor, since left would
    // then never fall.
    for (size_t round = 0; round < 64 && left > 0; ++round) {
        iQuestValue& value = *values[round % values.size()];
        const uint8_t* before = cursor;
        if (!value.readBinary(cursor, left)) break;
        // The cursor's advance is what was consumed: with 10 bytes left and a move of 4, 6 remain.
        // A read must not pass left, or this subtraction would wrap.
        left -= static_cast<size_t>(cursor - before);
        (void)value.isComplete();
        (void)value.makeProgressText();
        // Read values go on through the save record and the packed form.
        std::unique_ptr<cBackupSpecEvent_QuestValue> record =
            cBackupSpecEvent_QuestValue::create(value.getType());
        value.capture(*record);
        std::unique_ptr<iQuestValue> again = iQuestValue::create(quest, *record);
        // writeBinary is given no length, so getBinarySize must cover all it writes.
        std::vector<uint8_t> packed(value.getBinarySize());
        uint8_t* write = packed.data();
        value.writeBinary(write);
        // create may return null for a record; the packed bytes are then written but not read
        // back.
        if (again) {
            const uint8_t* read = packed.data();
            (void)again->readBinary(read, packed.size());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;
    if (size > UINT32_MAX) return 0;
    const std::string_view input = yoha::fuzz::asText(data, size);
    const size_t cut = input.find(yoha::fuzz::kFileSeparator);
    // Without a separator cut is npos and substr takes the whole input. The copy is declared
    // before the table, so it outlives it.
    const std::string text(input.substr(0, cut));
    cResourceCsvQuest table(text.data(), static_cast<uint32_t>(text.size()),
                            Vx::cPath("Param/Game/Quest/Zuro.csvq"));
    table.mOwner = cResourceCsvQuest::ownerOfFileName("Zuro.csvq");
    table.initialize();
    cSpecEvent& event = *harness->mSpec->getEvent();
    size_t sum = 0;
    for (const auto& row : table.getQuests()) {
        cQuest quest(*row, -1, "Script/quest/Zuro/" + row->mKey + ".vxs", event);
        // Rows with an odd index keep no lists, so texts are built both with and without
        // requirements.
        if (row->mIndex % 2 == 0) addRequirements(quest, harness->mEntries);
        for (uint8_t language = 0; language < cResourceQuest::kLanguageCount; ++language) {
            // buildText is passed no language, so the choice goes through the shared config before
            // each pass.
            harness->mConfig.mLanguage = language;
            for (const auto& ticket : row->mTickets) {
                sum += ticket->buildText(quest, language % 2 == 0).size();
                sum += row->findTicket(ticket->mStage, ticket->mSubStage, ticket->mName) != nullptr;
            }
        }
    }
    if (cut != std::string_view::npos) {
        // Stands in for the first row when the table yields none, so the values can still be read.
        static const cResourceQuest kNoRow;
        const cResourceQuest& row = table.getQuests().empty() ? kNoRow : *table.getQuests()[0];
        cQuest quest(row, -1, "Script/quest/Zuro/Q.vxs", event);
        // find matched the whole separator, so skip is at most size and the length cannot wrap. A
        // separator at the very end leaves 0 bytes and no round runs.
        const size_t skip = cut + yoha::fuzz::kFileSeparator.size();
        readValues(quest, data + skip, size - skip);
    }
    volatile size_t sink = sum;  // keep the reads
    (void)sink;
    return 0;
}
