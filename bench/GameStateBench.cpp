#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "file/sFile.h"
#include "state/GAMEDATE_T.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"

namespace {

// A data folder with a year of calendar data: a time limit for every day of a year
// (each behind a story flag that is set, so the limit walk goes through all of them
// every frame), the time-range table and a flag table of 1,200 flags. The game state
// is built and set up from it as at start-up.
class GameStateData {
public:
    GameStateData() {
        char pattern[] = "/tmp/yoha-bench-spec-XXXXXX";
        mDir = mkdtemp(pattern);
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mDir);
        std::filesystem::create_directories("dataWin/Param/Game");

        std::string flags = "Name,Type,Default,Target,Scenario\r";
        std::string limits = "{\"-\":[";
        const char* seasons[4] = {"Spring", "Summer", "Autumn", "Winter"};
        for (int i = 0; i < 1200; ++i) {
            flags += Vx::formatString("%03d_Flag_%d,bool,0,1,%d\r", 100 + i % 800, i, 100 + i % 800);
        }
        for (int day = 0; day < 12; ++day) {
            limits +=
                Vx::formatString("%s{\"EventFlag\":\"%03d_Flag_%d\",\"Date\":\"1/%s/%d\",\"Hour\":\"18\"}",
                                 day ? "," : "", 100 + day, day, seasons[day / 3], day % 3);
        }
        limits += "]}";
        write("dataWin/Param/Game/EventFlag.csv", flags);
        write("dataWin/Param/Game/ScenarioLimitTime.json", limits);
        write(
            "dataWin/Param/Game/Other.json",
            R"({"World_TimeRange":[{"Dawn":"-20,-10","Sunrise":"-5,0","Morning":"10,20","Afternoon":"90,100",)"
            R"("SunsetY":"150,160","SunsetR":"175,180","Dusk":"185,190","Night":"200,210"}]})");
        write("dataWin/Param/Game/XpTable.json", R"({"LevelData":[{"mParameter":"150"}]})");

        Vx::setDataRoot("dataWin");
        mPool = std::make_unique<Vx::cRandomPool>(1, 7);
        mFile = std::make_unique<Vx::sFile>(1);
        Vx::sFile::READ_PARAM_T sync;
        sync.mSync = 1;
        mFile->read(Vx::cPath("Param/Game/EventFlag.csv"), sync);
        cSpecDate::loadTimeRanges();
        mSpec = std::make_unique<sSpec>();
        mSpec->setup();
        for (int day = 0; day < 12; ++day)
            mSpec->getEvent()->setFlagByName(Vx::formatString("%03d_Flag_%d", 100 + day, day), true);
        mSpec->getDate()->mFlags &= ~cSpecDate::FLAG_STOP;
        mSpec->update();
    }
    ~GameStateData() {
        mSpec.reset();
        mFile.reset();
        mPool.reset();
        std::filesystem::current_path(mPrevious);
        std::filesystem::remove_all(mDir);
    }

    sSpec& spec() { return *mSpec; }

private:
    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path mDir;
    std::filesystem::path mPrevious;
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<Vx::sFile> mFile;
    std::unique_ptr<sSpec> mSpec;
};

// One frame of the game state at the normal day length (a game day every 18,000
// frames).
void BM_GameStateUpdate(benchmark::State& state) {
    GameStateData data;
    sSpec& spec = data.spec();
    for (auto _ : state) spec.update();
    benchmark::DoNotOptimize(spec.getDate()->mDate.mTime);
}
BENCHMARK(BM_GameStateUpdate);

// The same with a game day every 180 frames, so phase and day changes (weather rolls,
// forecasts, tendencies, day-change steps) fall inside the measured frames.
void BM_GameStateUpdate_FastDays(benchmark::State& state) {
    GameStateData data;
    sSpec& spec = data.spec();
    spec.getDate()->mDayLength = 0.05f;
    spec.getDate()->mLimitTime = -1.0f;
    for (auto _ : state) spec.update();
    benchmark::DoNotOptimize(spec.getDate()->mDate.mTime);
}
BENCHMARK(BM_GameStateUpdate_FastDays);

// Baseline: the bare date arithmetic of a frame in a plain loop (hours added and the
// date normalised), without the sun, weather, wind, limits or parts.
void BM_GameStateUpdate_BaselineDateOnly(benchmark::State& state) {
    GAMEDATE_T date;
    date.set(1, 0, 0, 7.0f);
    for (auto _ : state) {
        date.addHours(24.0f / 18000.0f);
        benchmark::DoNotOptimize(date);
    }
}
BENCHMARK(BM_GameStateUpdate_BaselineDateOnly);

}  // namespace
