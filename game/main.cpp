#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "sMain.h"
#include "system/sMainWindows.h"
#ifdef YOHA_TEST_HOOKS
#include "cKeyScript.h"
#endif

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
    // A development run (debug keys F2, Shift+F3, Alt+F and the debug-menu trees): YOHA_DEVELOP=1.
    if (const char* develop = std::getenv("YOHA_DEVELOP")) options.mbDevelop = std::string(develop) == "1";
#ifdef YOHA_TEST_HOOKS
    // Builds with the tests play keys by frame number (see cKeyScript), so the program's own
    // tests can walk through a game without a person at the keyboard.
    auto keys = std::make_shared<cKeyScript>();
    if (const char* script = std::getenv("YOHA_TEST_KEYS")) {
        std::string error;
        if (!keys->parse(script, &error)) {
            std::fprintf(stderr, "Yoha: YOHA_TEST_KEYS: cannot read \"%s\"\n", error.c_str());
            return 2;
        }
        keys->install();
        options.mBeforeFrame = [keys](uint64_t frame) { keys->runFrame(frame); };
    }
#endif
    sMain* app = new sMain(std::move(options));
    if (app->init(sMain::kAppName)) app->run();
    const int status = app->getExitStatus();
    delete app;
    return status;
}
