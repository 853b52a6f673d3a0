#pragma once
// The application started headless (offscreen video, dummy audio, no dialogs) at 1280 x 720 with
// pacing off, in a scratch folder of its own; shut down and the folder removed at scope exit.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "sMain.h"
#include "system/sTimer.h"

class BenchHeadlessApp {
public:
    // language, when given, goes into the configuration; prepare fills the scratch folder (its
    // data folder, say) before the application starts.
    explicit BenchHeadlessApp(const char* language = nullptr,
                              const std::function<void(const std::filesystem::path&)>& prepare = {}) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("YOHA_NO_DIALOGS", "1", 0);
        std::string pattern = (std::filesystem::temp_directory_path() / "yoha-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        mFolder = pattern;
        setenv("XDG_RUNTIME_DIR", mFolder.c_str(), 1);
        if (prepare) prepare(mFolder);
        std::string config =
            R"({"-":[{"uVersion":"0x10004","mResolutionW":"1280","mResolutionH":"720","mWindowMode":"0")";
        if (language) config += std::string(R"(,"Language":")") + language + "\"";
        std::ofstream(mFolder / "YohaConfig.json") << config << "}]}";
        mPrevious = std::filesystem::current_path();
        sMain::OPTIONS_T options;
        options.mWorkingFolder = mFolder.string();
        mApp = std::make_unique<sMain>(std::move(options));
        mbStarted = mApp->init(sMain::kAppName);
        if (mbStarted) Vx::sTimer::get()->mWaitMode = 2;
    }
    ~BenchHeadlessApp() {
        mApp.reset();
        if (!mPrevious.empty()) std::filesystem::current_path(mPrevious);
        std::error_code ignored;
        if (!mFolder.empty()) std::filesystem::remove_all(mFolder, ignored);
    }
    BenchHeadlessApp(const BenchHeadlessApp&) = delete;
    BenchHeadlessApp& operator=(const BenchHeadlessApp&) = delete;

    bool isStarted() const { return mbStarted; }
    sMain& app() { return *mApp; }

private:
    std::filesystem::path mFolder;
    std::filesystem::path mPrevious;
    std::unique_ptr<sMain> mApp;
    bool mbStarted = false;
};
