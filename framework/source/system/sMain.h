#pragma once
#include <cstdint>
#include <string>

#include "system/Singleton.h"

namespace Vx {

// The framework base of the application object: the first object made and the last
// deleted. The desktop application (sMainWindows) and then the game's own application
// object build on it; the game supplies start-up, the frame loop and shutdown.
class sMain : public Singleton, public GlobalInstance<sMain> {
public:
    static constexpr uint32_t kHistoryCount = 8;

    sMain() = default;
    ~sMain() override = default;

    // Stores the application name. The derived start-ups return false only when the
    // program must not run.
    virtual bool init(const char* appName);
    virtual void initWindow() {}
    // The frame loop.
    virtual void run() = 0;
    // The display size: the device layer's client size here, the desktop's on the desktop.
    virtual int32_t getDisplayWidth();
    virtual int32_t getDisplayHeight();
    // Called by the title process when it begins.
    virtual void notifyTitle() {}
    // Whether the window is active; the desktop application tracks its window.
    virtual bool isActive() { return true; }
    // Once a frame: the memory figures, and a pending resolution handed to the configuration.
    virtual void updateSystemStatus();
    virtual void endFrame() {}
    // Once a frame, for the window's own bookkeeping.
    virtual void updateWindow() {}
    // Whether the mouse turns the game's view while the keyboard plays; the game's
    // application object keeps the setting.
    virtual bool isMouseView() const { return false; }

    // The frame-rate and memory overlay: the frame-time and load histories move on by one
    // frame, then the bars and text are queued for the renderer.
    void drawPerformance();
    // Moves both histories on by one frame from the timer's and the device's figures and
    // recomputes their averages.
    void updatePerformanceHistory();

    // A resolution to hand to the configuration at the next status update; a pair with a 0
    // waits until both values are set.
    void setPendingResolution(uint16_t width, uint16_t height) {
        mPendingResolutionW = width;
        mPendingResolutionH = height;
    }

    // Cleared when start-up refuses to run; the game's shutdown runs only while it is set.
    bool isRunning() const { return mbRunning; }
    const std::string& getAppName() const { return mAppName; }
    const std::string& getExecutablePath() const { return mExecutablePath; }
    const std::string& getExecutableFolder() const { return mExecutableFolder; }

    // Newest first.
    const double* getFrameTimeHistory() const { return mFrameTimeHistory; }
    const float* getLoadHistory() const { return mLoadHistory; }
    double getFrameTimeAverage() const { return mFrameTimeAverage; }
    float getLoadAverage() const { return mLoadAverage; }
    uint64_t getTotalPhysicalMemory() const { return mTotalPhysicalMemory; }
    uint64_t getWorkingSetSize() const { return mWorkingSetSize; }

    // Development builds only: the base speed of every frame.
    float mDebugTimeScale = 1.0f;

protected:
    bool mbRunning = true;
    std::string mExecutablePath;
    std::string mExecutableFolder;
    std::string mAppName;
    double mFrameTimeHistory[kHistoryCount] = {};  // milliseconds
    float mLoadHistory[kHistoryCount] = {};        // per cent
    double mFrameTimeAverage = 0.0;
    float mLoadAverage = 0.0f;
    uint64_t mTotalPhysicalMemory = 0;
    uint64_t mWorkingSetSize = 0;
    uint16_t mPendingResolutionW = 0;
    uint16_t mPendingResolutionH = 0;
};

// The application's window counts as active while no application object exists.
inline bool isApplicationActive() {
    sMain* main = sMain::get();
    return main == nullptr || main->isActive();
}

}  // namespace Vx
