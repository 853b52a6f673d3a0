// One frame of the application with nothing to do and pacing off, against the device
// layer's own part of it: clearing the back buffer and presenting it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "device/Device.h"
#include "device/Draw.h"
#include "sMain.h"
#include "system/sTimer.h"

namespace {

// The application started headless in a scratch folder, shut down and removed at scope exit.
class HeadlessApp {
public:
    HeadlessApp() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("YOHA_NO_DIALOGS", "1", 0);
        std::string pattern = (std::filesystem::temp_directory_path() / "yoha-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) mFolder = pattern;
        setenv("XDG_RUNTIME_DIR", mFolder.c_str(), 1);
        std::ofstream(mFolder / "YohaConfig.json")
            << R"({"-":[{"uVersion":"0x10004","mResolutionW":"1280","mResolutionH":"720","mWindowMode":"0"}]})";
        mPrevious = std::filesystem::current_path();
        sMain::OPTIONS_T options;
        options.mWorkingFolder = mFolder.string();
        mApp = std::make_unique<sMain>(std::move(options));
        mbStarted = mApp->init(sMain::kAppName);
        if (mbStarted) Vx::sTimer::get()->mWaitMode = 2;
    }
    ~HeadlessApp() {
        mApp.reset();
        std::filesystem::current_path(mPrevious);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    bool isStarted() const { return mbStarted; }
    sMain& app() { return *mApp; }

private:
    std::filesystem::path mFolder;
    std::filesystem::path mPrevious;
    std::unique_ptr<sMain> mApp;
    bool mbStarted = false;
};

void BM_EmptyFrame(benchmark::State& state) {
    HeadlessApp headless;
    if (!headless.isStarted()) {
        state.SkipWithError("the application did not start headless");
        return;
    }
    for (auto _ : state) headless.app().frame();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrameDeviceOnly(benchmark::State& state) {
    HeadlessApp headless;
    if (!headless.isStarted()) {
        state.SkipWithError("the application did not start headless");
        return;
    }
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (auto _ : state) {
        Zarnik::clearRenderTarget(black);
        Zarnik::frameEnd(0);
        Zarnik::frameBegin();
    }
}
BENCHMARK(BM_EmptyFrameDeviceOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
