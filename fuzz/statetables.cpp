// The tables the game state's set-up reads: event flags, chapters, one-time events, scenario
// limits, the paddy level table, the day's time ranges, a villager's schedule and the tower's
// two files. The input holds the tables one after another, split at the separator line
// kSeparator; a table the input does not reach is missing from the data folder. The state is
// then set up from them, moved through scenario numbers and run for a few frames, and the
// tower's floors are entered and left.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "character/sCharacter.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "state/cSpecDate.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "support/FuzzSupport.h"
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
};
constexpr uint16_t kScenarios[] = {0, 201, 304, 503, 600, 899, 9999};

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        const Vx::sTimer::Clock clock = Vx::sTimer::stoppedClock();
        mTimer = std::make_unique<Vx::sTimer>(clock);
        mFile = std::make_unique<Vx::sFile>(1);
        mFile->addReadCallback(new cFileReadCbCsvNpcSchedule());
    }
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::sFile> mFile;
};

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
    {
        sSpec spec;
        spec.setup();
        cSpecDate::loadTimeRanges();
        for (const uint16_t scenario : kScenarios) {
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
    }
    for (const int32_t handle : handles) file.release(handle);
    return 0;
}
