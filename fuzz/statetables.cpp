// The tables the game state's set-up reads: event flags, chapters, one-time events, scenario
// limits, the paddy level table, the day's time ranges, a villager's schedule, the tower's two
// files, the quest rewards, a quest table, the natural resources and their zones, the world
// map's landmark table and a travel table. The input
// holds the tables one after another, split at the separator line kSeparator; a table the
// input does not reach is missing from the data folder. The state is then set up from them,
// moved through scenario numbers (flags and state), given every quest reward, dealt from the
// veranda deck and run for a few frames; the tower's floors are entered and left; every ticket
// group takes a message of each kind, landmarks open and tickets save and restore their texts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "character/sCharacter.h"
#include "file/cPath.h"
#include "file/cResourceCsvNaturalResource.h"
#include "file/sFile.h"
#include "flow/cResourceCsvWMLandmark.h"
#include "quest/cResourceCsvQuest.h"
#include "quest/cResourceCsvTravel.h"
#include "quest/cTravel.h"
#include "stage/sBg.h"
#include "state/cNaturalResource.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"
#include "village/cResourceCsvNpcSchedule.h"
#include "village/cSpecNpc.h"

namespace {

constexpr std::string_view kSeparator = "\n--next--\n";

struct TABLE_T {
    const char* mPath;
    bool mbResident;  // read into the file manager before set-up (tables); JSON files are read by set-up
};
const TABLE_T kTables[] = {
    {"Param/Game/EventFlag.csv", true},
    {"Param/Game/ChapterInfo.csv", true},
    {"Param/Game/EventOnce.json", false},
    {"Param/Game/ScenarioLimitTime.json", false},
    {"Param/Game/XpTable.json", false},
    {"Param/Game/Other.json", false},
    {"Param/Game/Schedule/Yohamon.csvns", true},
    {"Param/Game/Amagaeshi/Data.json", false},
    {"Param/Game/Amagaeshi/FloorEnemy.json", false},
    {"Param/Game/QuestReward.csv", true},
    {"Param/Game/Quest/Main.csvq", true},
    {"Param/Game/NaturalResource.csvnr", true},
    {"Param/Game/NaturalResourceZone.json", false},
    {"Param/Game/WorldmapLandmark.csvwl", true},
    {"Param/Game/Travel/Kin_Main.csvtr", true},
};
constexpr uint16_t kScenarios[] = {0, 201, 304, 503, 600, 899, 9999};

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        const Vx::sTimer::Clock clock = Vx::sTimer::stoppedClock();
        mTimer = std::make_unique<Vx::sTimer>(clock);
        mFile = std::make_unique<Vx::sFile>(1);
        mFile->addReadCallback(new cFileReadCbCsvNpcSchedule());
        mFile->addReadCallback(new cFileReadCbCsvQuest());
        mFile->addReadCallback(new cFileReadCbCsvNaturalResource());
        mFile->addReadCallback(new cFileReadCbCsvWMLandmark());
        mFile->addReadCallback(new cFileReadCbCsvTravel());
        mBg = std::make_unique<sBg>();
        for (const char* name : {"Home", "Kin_Main", "Kin_Main_01", "Cove_01"}) {
            auto stage = std::make_unique<cBgDatabase>();
            stage->mName = name;
            stage->mNameHash = Vx::hashString(name);
            mBg->addDatabase(std::move(stage));
        }
    }
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::sFile> mFile;
    std::unique_ptr<sBg> mBg;
};

// The in-game process runs, so opened landmarks are announced.
class PlayingWorld : public iSpecWorld {
public:
    bool hasGameProcess() const override { return true; }
};

// One message of every kind to the current ticket group.
void sendEveryKind(cSpecEvent& event, uint8_t n) {
    event.dispatchMessage(cRTTicketReach::cMessage(Vx::Vec3(n, 0.0f, -static_cast<float>(n))));
    event.dispatchMessage(cRTTicketAction::cMessage(n % 5, n));
    event.dispatchMessage(cRTTicketEnemyDestroy::cMessage(nullptr));
    event.dispatchMessage(cRTTicketEnemyDamage::cMessage(nullptr, n));
    event.dispatchMessage(cRTTicketEnemyDebuff::cMessage(nullptr, nullptr));
    event.dispatchMessage(cRTTicketGetItem::cMessage(nullptr, n));
    event.dispatchMessage(cRTTicketGetKohaku::cMessage(n * 1000));
    event.dispatchMessage(cRTTicketBgGimmick::cMessage(n % 5, n));
    event.dispatchMessage(cRTTicketMinePoint::cMessage(n % 3, n));
    event.dispatchMessage(cRTTicketEventFlag::cMessage(Vx::hashString("201_InasakuComplete")));
    event.dispatchMessage(cRTTicketPlayerEnchant::cMessage());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;
    Vx::sFile& file = *harness->mFile;

    std::string_view rest = yoha::fuzz::asText(data, size);
    std::vector<int32_t> handles;
    for (const TABLE_T& table : kTables) {
        if (rest.data() == nullptr) {
            yoha::fuzz::removeDataFile(table.mPath);
            continue;
        }
        const size_t cut = rest.find(kSeparator);
        const std::string_view part = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + kSeparator.size());
        yoha::fuzz::writeDataFile(table.mPath, part);
        if (!table.mbResident) continue;
        Vx::sFile::READ_PARAM_T sync;
        sync.mSync = 1;
        const int32_t handle = file.read(Vx::cPath(table.mPath), sync);
        if (handle >= 0) handles.push_back(handle);
    }

    Vx::cRandomPool pool(1, 12345);
    cSpecNpc::sWatchedVariables.clear();
    cNaturalResource::setupStaticData();
    harness->mBg->setupWorldmapLandmarks();
    PlayingWorld world;
    sSpec::setWorld(&world);
    {
        sSpec spec;
        spec.setup();
        cSpecDate::loadTimeRanges();
        cSpecEvent& event = *spec.getEvent();
        for (const uint16_t scenario : kScenarios) {
            event.applyScenarioToFlags(scenario);
            spec.applyScenario(scenario);
            spec.update();
        }
        sCharacter characters;
        cPD_Amagaeshi& tower = spec.getPlayData()->mAmagaeshi;
        for (const uint8_t floor : {uint8_t{0}, uint8_t{1}, uint8_t{99}, uint8_t{100}}) {
            tower.setFloor(floor);
            tower.loadFloor("Amagaeshi_01_Battle", "Omake_Amagaeshi", false);
            tower.loadFloor("Amagaeshi_01_Battle", "Omake_Amagaeshi", true);
        }
        event.applyScenarioToFlags(cSpecEvent::kNoScenario);
        for (const auto& [hash, reward] : event.mQuestRewards) event.giveQuestReward(hash);
        // Sizes from the input's length, positions past the deck included.
        event.setupEngawaDemoTable(static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), 7);
        for (int i = 0; i < 600; ++i) event.mEngawaDemoDeck.next(i % 2 == 0);
        // With every ticket reset, every ticket group takes messages; landmarks open and are
        // looked up; tickets save their progress and read it back.
        event.applyScenarioToWorldMap(-1);
        for (const auto& travel : event.getTravels()) {
            for (const auto& stage : travel->getStages()) {
                event.setCurrentTravelArea(travel->getStageHash(), stage->getAreaHash());
                for (uint8_t n = 0; n < 40; n += 7) sendEveryKind(event, n);
                for (const auto& ticket : stage->mTickets) {
                    std::vector<std::string> parts;
                    std::string text = ticket->makeSaveText();
                    for (size_t at = 0;;) {
                        const size_t colon = text.find(':', at);
                        parts.push_back(text.substr(at, colon - at));
                        if (colon == std::string::npos) break;
                        at = colon + 1;
                    }
                    ticket->loadSaveText(parts);
                }
            }
        }
        event.setCurrentTravelArea(0, 0);
        event.updateTravelProgress(true);
        for (uint8_t state = 0; state < 3; ++state) event.findWMLandmark(state);
        event.resetWMLandmarks();
        event.sendTravelMessage(true, true);
        // Day changes through the seasons: resources leave and spawn again.
        for (int day = 0; day < 12; ++day) {
            spec.getDate()->mDate.addDays(1);
            event.updateDayChange();
        }
    }
    sSpec::setWorld(nullptr);
    harness->mBg->setWorldmapLandmarks(nullptr);  // the table goes with its file
    cNaturalResource::clearStaticData();
    for (const int32_t handle : handles) file.release(handle);
    return 0;
}
