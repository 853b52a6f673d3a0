#include <cstdlib>

#include "sMain.h"
#include "system/sMainWindows.h"

int main() {
    // Faults and exceptions nobody catches leave the application error report in the log.
    Vx::sMainWindows::installExceptionFilter();
    sMain::OPTIONS_T options;
    // Runs that must end by themselves (tests, measurements) stop after this many frames.
    if (const char* frames = std::getenv("YOHA_EXIT_AFTER_FRAMES")) {
        options.mExitAfterFrames = std::strtoull(frames, nullptr, 10);
    }
    if (const char* frames = std::getenv("YOHA_FAULT_AFTER_FRAMES")) {
        options.mFaultAfterFrames = std::strtoull(frames, nullptr, 10);
    }
    sMain* app = new sMain(std::move(options));
    if (app->init(sMain::kAppName)) app->run();
    const int status = app->getExitStatus();
    delete app;
    return status;
}
