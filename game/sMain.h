#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "system/sMainWindows.h"
#include "system/sTimer.h"

// The game's application object: start-up in its fixed order, the frame loop, and the
// orderly shutdown in its destructor.
class sMain : public Vx::sMainWindows {
public:
    // The name of the application: it names the log file and the single-instance lock.
    static constexpr const char* kAppName = "Yoha";

    struct OPTIONS_T {
        // Empty: the executable's folder.
        std::string mWorkingFolder;
        // The timer's clock; the platform's counter and sleep when none is given.
        std::optional<Vx::sTimer::Clock> mClock;
        // When not 0, the loop ends after this many frames as if the window had been closed.
        uint64_t mExitAfterFrames = 0;
        // When not 0, the main thread faults after this many frames (the crash report's test).
        uint64_t mFaultAfterFrames = 0;
        // When set, called before each frame with the number of frames run so far.
        std::function<void(uint64_t frame)> mBeforeFrame;
        // A development run: the developer keys, debug-menu trees, console and debug time scale.
        bool mbDevelop = false;
    };

    sMain();
    explicit sMain(OPTIONS_T options);
    ~sMain() override;

    // The whole start-up. False when the program must not run: another instance holds the
    // lock (exit status 0), or there is no display to open the window on (exit status 1;
    // what was made up to then is shut down by the destructor).
    bool init(const char* appName) override;
    // The frame loop: frames until the quit flag is set or no process is left.
    void run() override;
    // One frame of the loop, pacing included.
    void frame();
    // The loop goes on: the quit flag is clear and a process is left.
    bool isLoopRunning() const;
    // The title of the configured language, shown on the window.
    void setWindowTitle();

    bool isMouseView() const override { return mbMouseView != 0; }

    int getExitStatus() const { return mExitStatus; }
    uint64_t getFramesRun() const { return mFramesRun; }

    // The mouse turns the view while the keyboard plays.
    uint8_t mbMouseView = 0;

private:
    bool startDevice();
    // The update block: input, processes, physics, effects, audio, HUD and task phases.
    void updateFrame();
    void updateTasks();
    void drawFrame();
    void shutdown();

    OPTIONS_T mOptions;
    int mExitStatus = 0;
    uint64_t mFramesRun = 0;
};
