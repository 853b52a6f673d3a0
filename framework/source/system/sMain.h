#pragma once
#include <string>

#include "system/Singleton.h"

namespace Vx {

// The framework base of the application object: the first object made and the last
// deleted. The desktop application (sMainWindows) and then the game's own application
// object build on it; the game supplies start-up, the frame loop and shutdown.
class sMain : public Singleton, public GlobalInstance<sMain> {
public:
    sMain() = default;
    ~sMain() override = default;

    // Stores the application name. The derived start-ups return false only when the
    // program must not run (a second instance).
    virtual bool init(const char* appName);
    virtual void initWindow() {}
    // The frame loop.
    virtual void run() = 0;
    // Whether the window is active; the desktop application tracks its window.
    virtual bool isActive() { return true; }

    // Cleared when start-up refuses to run; the game's shutdown runs only while it is set.
    bool isRunning() const { return mbRunning; }
    const std::string& getAppName() const { return mAppName; }
    const std::string& getExecutablePath() const { return mExecutablePath; }
    const std::string& getExecutableFolder() const { return mExecutableFolder; }

protected:
    bool mbRunning = true;
    std::string mExecutablePath;
    std::string mExecutableFolder;
    std::string mAppName;
};

// The application's window counts as active while no application object exists.
inline bool isApplicationActive() {
    sMain* main = sMain::get();
    return main == nullptr || main->isActive();
}

}  // namespace Vx
