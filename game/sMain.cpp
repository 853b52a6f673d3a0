#include "sMain.h"

#include "system/APP_SETUP_T.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sPause.h"
#include "system/sProcess.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

// Names of the task lists shown by the timing overlay; lists 12 to 31 stay unnamed.
constexpr const char* kTaskListNames[] = {"Process",  "ChrPre",   "Chr0",     "Chr1", "ChrPost", "Bg",
                                          "Shot/Hud", "Phy/Hud0", "Phy/Hud1", "Hud2", "Hud3",    "Eft/Cam"};

void printRule() {
    VX_PRINT("=========================================================\n");
}

}  // namespace

sMain::sMain() = default;

bool sMain::init(const char* appName) {
    if (!Vx::sMainWindows::init(appName)) return false;

    Vx::gAppSetup = Vx::APP_SETUP_T{mAppName.c_str(), 1, false, false, false};
    mLogger = std::make_unique<Vx::sLogger>(mAppName.c_str());
    mTimer = std::make_unique<Vx::sTimer>();
    mTask = std::make_unique<Vx::sTask>();
    mRandomPool = std::make_unique<Vx::cRandomPool>();
    mPause = std::make_unique<Vx::sPause>();
    mProcess = std::make_unique<Vx::sProcess>();

    uint8_t list = 0;
    for (const char* name : kTaskListNames) mTask->getTotInfo(list++).mName = name;

    printRule();
    VX_PRINT("\tApplication Start\n");
    printRule();
    return true;
}

void sMain::run() {
    // The frame loop arrives with the window and the GPU device; until then the program
    // starts, logs and ends.
}

sMain::~sMain() {
    if (!isRunning()) return;
    mProcess.reset();
    if (mTask) mTask->killAll();
    mPause.reset();
    mRandomPool.reset();
    mTask.reset();
    mTimer.reset();
    mLogger.reset();
}
