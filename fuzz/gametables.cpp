// The game's CSV tables: the first byte picks the table kind, the rest is the table's text,
// built as its file-kind callback builds it; then every operation of the table runs on it
// against a small game state (a few database entries, event variables, an owned item).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/cPath.h"
#include "file/cResourceCsvCredits.h"
#include "file/cResourceCsvEnemyDrop.h"
#include "file/cResourceCsvFootSound.h"
#include "file/cResourceCsvNaturalResource.h"
#include "file/cResourceCsvRandomReward.h"
#include "file/cResourceCsvTrade.h"
#include "file/sResource.h"
#include "flow/cCollectPlaceData.h"
#include "flow/cResourceCsvWMLandmark.h"
#include "items/cSpecDb.h"
#include "quest/cResourceCsvQuest.h"
#include "quest/cResourceCsvTravel.h"
#include "quest/cTravel.h"
#include "stage/cResourceCsvBgScene.h"
#include "stage/sBg.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "support/FuzzSupport.h"
#include "system/cRandomPool.h"
#include "system/sConfig.h"
#include "system/sTimer.h"
#include "village/cResourceCsvNpcSchedule.h"
#include "village/cSpecNpc.h"
#include "widget/tHudVScroll.h"

namespace {

// The position of a value decides which input bytes reach it, since the first byte is taken modulo
// KIND_COUNT. Inserting or reordering values makes saved inputs run a different table; even
// appending one changes the divisor and so remaps bytes.
enum KIND : uint8_t {
    KIND_CREDITS,
    KIND_FOOT_SOUND,
    KIND_ENEMY_DROP,
    KIND_NATURAL_RESOURCE,
    KIND_RANDOM_REWARD,
    KIND_TRADE,
    KIND_SCHEDULE,
    KIND_QUEST,
    KIND_TRAVEL,
    KIND_LANDMARK,
    KIND_BG_SCENE,
    KIND_COLLECT,
    KIND_COUNT,
};

// The game state the tables run against. It is built once, on the first call, and never destroyed,
// so whatever a table's operations change in it carries over to later inputs.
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
        } entries[] = {{0, "Wood"}, {0, "Stone"}, {1, "Fish"}, {3, "Sword"}, {6, "Key"}, {6, "LinkedKey"}};
        // The index doubles as the third argument, so Wood is registered with 0 and LinkedKey with
        // 5.
        for (uint16_t i = 0; i < std::size(entries); ++i) {
            db.registDatabase(makeDatabaseEntry(entries[i].mCategory, entries[i].mCode, i));
        }
        // Ties LinkedKey to Wood through a one-element container list. Both entries have to be
        // registered by the loop above before they are looked up here.
        const cItemData link = {0, Vx::hashString("Wood"), 1};
        db.getDatabase(6, Vx::hashString("LinkedKey"), true)->setContainer(&link, 1);
        db.insertItem(std::make_unique<cDbItem>(db.getDatabase(0, Vx::hashString("Wood"), true), 1));
        // One header row and three variables, one each of type bool, s32 and f32, with rows ended
        // by a carriage return alone. The string is a named local because the table is given only
        // its pointer and length.
        const std::string flags =
            "Name,Type,Default,Target,Scenario\rV_True,bool,1,1,-\rV_Int2,s32,2,0,-\r"
            "V_Float,f32,1,0,-\r";
        const Vx::cResourceCsv table(flags.data(), static_cast<uint32_t>(flags.size()),
                                     Vx::cPath("Flags.csv"));
        mSpec->getEvent()->setupEventFlags(table);
        mSpec->getDate()->mDate.set(0, 1, 0, 4.0f);
    }
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<sSpec> mSpec;
    // As plain members, this and mConfig are constructed before the constructor body runs, so
    // before the temporary folder is entered and the timer, pool and spec exist.
    sResource mResource;
    Vx::sConfig mConfig;
};

// Constructs a table from the text and initializes it at once. A table that needs a field set
// between those two steps can't use this; see the quest case.
template <class T>
std::unique_ptr<T> build(const std::string& text, const char* path) {
    auto table = std::make_unique<T>(text.data(), static_cast<uint32_t>(text.size()), Vx::cPath(path));
    table->initialize();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;
    // The first byte is read unconditionally below, so an empty input has to stop here. The upper
    // bound keeps the casts of the text's size to uint32_t from cutting it short.
    if (size == 0 || size > UINT32_MAX) return 0;
    // The whole byte takes part, including the top bit tested below, and every kind can be reached
    // with that bit set or clear: 0x04 gives 4, the random reward with loaded 0, and 0x88 (136)
    // also gives 4, with loaded 1.
    const uint8_t kind = data[0] % KIND_COUNT;
    // Half the inputs check reward items against the databases, as after the common resources.
    harness->mResource.setLoaded(data[0] & 0x80 ? 1 : 0);
    // Declared outside the switch so that it outlives every table built over its characters. A
    // one-byte input gives an empty text, which is still built and run.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t sum = 0;
    switch (kind) {
        case KIND_CREDITS: {
            const auto table = build<cResourceCsvCredits>(text, "Param/Game/Credits.csvcr");
            Vx::tHudVScroll widget;
            table->setupHud(widget);
            sum += widget.getRows().size();
            break;
        }
        case KIND_FOOT_SOUND: {
            const auto table = build<cResourceCsvFootSound>(text, "Param/Game/FootSound.csvfs");
            sum += table->getSound(2, 1, 0, 1);
            break;
        }
        case KIND_ENEMY_DROP: {
            const auto table = build<cResourceCsvEnemyDrop>(text, "Param/Game/EnemyDrop.csved");
            // The keys come from the table itself, so find has to return an entry for each; the
            // result is dereferenced without a null test.
            for (const auto& [key, rules] : table->getDatas()) sum += table->find(key)->size() + rules.size();
            break;
        }
        case KIND_NATURAL_RESOURCE: {
            const auto table = build<cResourceCsvNaturalResource>(text, "Param/Game/NaturalResource.csvnr");
            for (const cRCNR_Data& row : table->getDatas()) sum += table->find(row.mNameHash).size();
            break;
        }
        case KIND_RANDOM_REWARD: {
            const auto table = build<cResourceCsvRandomReward>(text, "Param/Game/Hanasaka/Reward001.csvrw");
            for (int i = 0; i < 4; ++i) sum += table->selecton().size();
            table->testSelecton(3, "Wave:1");
            break;
        }
        case KIND_TRADE: {
            const auto table = build<cResourceCsvTrade>(text, "Param/Game/Trade/TradeCommon.csvtrd");
            std::vector<cResourceCsvTrade::TRADE_OFFER_T> offers;
            for (int i = 0; i < 4; ++i) table->makeOffers(offers);
            sum += offers.size();
            break;
        }
        case KIND_SCHEDULE: {
            const auto table = build<cResourceCsvNpcSchedule>(text, "Param/Game/Schedule/Dud.csvns");
            const cSpecNpcPeople& villager = harness->mSpec->getNpc()->mPeoples[3];
            for (const cResourceCsvNpcScheduleData& row : table->getDatas()) {
                // Tries the row at time values 0 to 5 against one fixed villager.
                for (uint8_t time = 0; time < 6; ++time) sum += row.isValid(villager, time, 0x1FF) ? 1 : 0;
                sum += row.mPlaces.size();
            }
            break;
        }
        case KIND_QUEST: {
            // Built by hand instead of through build, because mOwner has to be set from the file
            // name after construction and before initialize.
            auto table = std::make_unique<cResourceCsvQuest>(text.data(), static_cast<uint32_t>(text.size()),
                                                             Vx::cPath("Param/Game/Quest/Other.csvq"));
            table->mOwner = cResourceCsvQuest::ownerOfFileName("Other.csvq");
            table->initialize();
            // Each quest must be found again by its own key hash, as the result is dereferenced
            // directly.
            for (const auto& quest : table->getQuests()) sum += table->findQuest(quest->mKeyHash)->mIndex;
            break;
        }
        case KIND_TRAVEL: {
            const auto table = build<cResourceCsvTravel>(text, "Param/Game/Travel/Kin.csvtr");
            sum += table->getRows().size();
            // Every ticket's texts in every text variant and item language.
            const cTravel travel(*table);
            // Both settings are moved together through 0 to 5 before the texts are made. The
            // config is shared, so it stays at 5 for the inputs that follow.
            for (uint8_t language = 0; language < 6; ++language) {
                harness->mConfig.mTextVariant = language;
                harness->mConfig.mLanguage = language;
                for (const auto& stage : travel.getStages()) {
                    for (const auto& ticket : stage->mTickets)
                        sum += ticket->makeTextBody().size() + ticket->makeProgressText().size();
                }
            }
            break;
        }
        case KIND_LANDMARK:
            // The temporary table lives until the end of the full expression, so its rows are
            // still there when their size is read.
            sum += build<cResourceCsvWMLandmark>(text, "Param/Game/WM.csvwl")->getRows().size();
            break;
        case KIND_COLLECT: {
            // The collecting table through the stage manager's loader, then every place's
            // yields rolled in each mode for each kind of collector.
            static sBg* stages = new sBg();
            const Vx::cResourceCsv table(text.data(), static_cast<uint32_t>(text.size()),
                                         Vx::cPath(sBg::kCollectPath));
            stages->readCollectPlaces(table);
            std::vector<cItemData> got;
            for (const Vx::cResourceCsv::ROW_T& row : table.getRows()) {
                // A row whose first cell leads to no stored place gives null and is skipped.
                const cCollectPlaceData* place = stages->findCollectPlace(Vx::hashString(row.getCell(0)));
                if (!place) continue;
                // The bound is inclusive, so the last pass hands collect a mode one past the valid
                // range; the collector list likewise ends with the outlying value 255.
                for (uint8_t mode = 0; mode <= cCollectPlaceData::kModeCount; ++mode) {
                    for (uint8_t collector : {0, 1, 2, 3, 4, 5, 255}) place->collect(got, mode, collector);
                }
                sum += place->mValue1 + place->mValue2;
            }
            sum += got.size();
            break;
        }
        // Unlike the kinds that go through build, this one has no initialize call: the rows are
        // read straight after construction.
        case KIND_BG_SCENE: {
            const cResourceCsvBgScene scene(text.data(), static_cast<uint32_t>(text.size()),
                                            Vx::cPath("Bg/A.csvbs"));
            sum += scene.getRowList().size();
            break;
        }
        // Not reached: the modulo keeps kind below KIND_COUNT, and each value below it has its own
        // case.
        default:
            break;
    }
    // The list is static and would outlast this call, so it is emptied after every kind to keep
    // one input's entries from reaching the next.
    cSpecNpc::sWatchedVariables.clear();
    volatile auto sink = sum;  // keep the reads
    (void)sink;
    return 0;
}
