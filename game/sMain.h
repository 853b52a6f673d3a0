#pragma once
#include <memory>

#include "system/sMainWindows.h"

namespace Vx {
class sLogger;
class sTimer;
class sTask;
class cRandomPool;
class sPause;
class sProcess;
}  // namespace Vx

// The game's application object: start-up in its fixed order, the frame loop, and the
// orderly shutdown in its destructor.
class sMain : public Vx::sMainWindows {
public:
    // The name of the application: it names the log file and the single-instance lock.
    static constexpr const char* kAppName = "Yoha";

    sMain();
    ~sMain() override;

    bool init(const char* appName) override;
    void run() override;

private:
    // Owned managers, created by init in start-up order and deleted by the destructor
    // in the reverse of it.
    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::sTask> mTask;
    std::unique_ptr<Vx::cRandomPool> mRandomPool;
    std::unique_ptr<Vx::sPause> mPause;
    std::unique_ptr<Vx::sProcess> mProcess;
};
