// One whole frame of the application in the sample village (stage, heroine, camera, HUD, draw
// lists; headless GL at 1280 x 720, pacing off), against the same application on the same data
// whose title loads no stage.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchHeadlessApp.h"
#include "flow/sAction.h"
#include "make-data/MakeData.h"
#include "sMain.h"
#include "stage/sBg.h"
#include "stage/tBg.h"

namespace {

// The title scripts of the two worlds: straight into the village with the heroine in her
// farming form, as the sample's New Game does, or nothing at all.
constexpr const char* kVillageTitle =
    ".script 1 0 4\n"
    "        18.19 $1, $0, \"Yorune\"\n"
    "        18.15 \"Village\"\n"
    "        18.12\n"
    "stay:   1.0 n16=60\n"
    "        2.0 @stay\n";
constexpr const char* kEmptyTitle =
    ".script 1 0 4\n"
    "stay:   1.0 n16=60\n"
    "        2.0 @stay\n";

// The application on the sample data made from the project's sample tree with the given title
// script.
class SampleApp : public BenchHeadlessApp {
public:
    explicit SampleApp(const char* title)
        : BenchHeadlessApp("En", [title](const std::filesystem::path& folder) {
              const std::filesystem::path source = folder / "src";
              std::filesystem::copy(YOHA_SAMPLE_DATA, source, std::filesystem::copy_options::recursive);
              std::ofstream(source / "Title.arc/Script/title/Title.vxs.txt") << title;
              yoha::tools::makeDataFolder(source, folder / "dataWin");
          }) {}

    static bool inVillage() {
        const sBg* stages = sBg::get();
        const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
        return sAction::getAction() && stage && stage->getName() == "Village";
    }
};

void BM_SampleVillageFrame(benchmark::State& state) {
    SampleApp sample(kVillageTitle);
    if (!sample.isStarted()) {
        state.SkipWithError("the application did not start headless");
        return;
    }
    int frames = 0;
    while (!SampleApp::inVillage() && frames < 20000) {
        sample.app().frame();
        ++frames;
    }
    if (!SampleApp::inVillage()) {
        state.SkipWithError("the village did not load");
        return;
    }
    // The arrival's fade, save and first stage frames are behind.
    for (int i = 0; i < 120; ++i) sample.app().frame();
    for (auto _ : state) sample.app().frame();
}
BENCHMARK(BM_SampleVillageFrame)->Unit(benchmark::kMicrosecond);

void BM_SampleVillageFrame_Empty(benchmark::State& state) {
    SampleApp sample(kEmptyTitle);
    if (!sample.isStarted()) {
        state.SkipWithError("the application did not start headless");
        return;
    }
    for (int i = 0; i < 120; ++i) sample.app().frame();
    for (auto _ : state) sample.app().frame();
}
BENCHMARK(BM_SampleVillageFrame_Empty)->Unit(benchmark::kMicrosecond);

}  // namespace
