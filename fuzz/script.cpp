// Script images: a game script task set up on the bytes and run for a few frames of the task
// scheduler with the game's command table (child scripts and messages included). Every game
// command group is registered behind a counter that ends a thread's run once the input's
// instruction budget is spent, so a loop in the input cannot hang the target; the HUD groups
// behind them cannot jump and need no counter. A run of quick commands (scriptCmd_quickRun)
// counts once: it hands back within a bounded number of jumps, so a loop still spends the budget.
// The commands the interpreter does from their decoded form are declared too; the interpreter
// hands every sixteenth of their jumps to the handler, which counts it.
// The paddy commands (group 28) act on a game state's paddy, set back before each input to a new
// year with a step of every type, so that the step, basin and treadle commands reach a step.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "farming/cSpecTanbo.h"
#include "hud/tScriptCmdHud.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"
#include "state/sSpec.h"
#include "support/FuzzSupport.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

constexpr uint32_t kFrames = 4;
constexpr uint32_t kInstructionBudget = 2000;

Vx::ScriptCommandGroup gGameGroups[tScriptCmd::kGameGroupCount];
uint32_t gBudget = 0;

void budgetedGroup(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    if (gBudget == 0) {
        ip = nullptr;  // the thread resumes here next frame, when there is budget again
        return;
    }
    --gBudget;
    gGameGroups[group](script, record, ip, group);
}

void registerBudgetedCommands() {
    for (size_t group = 0; group < tScriptCmd::kGameGroupCount; ++group) {
        gGameGroups[group] = scriptCmd_getGameGroup(static_cast<uint8_t>(group));
        Vx::tScript::addCommandGroup(budgetedGroup);
    }
    scriptCmd_declareQuickCommands();
    tScriptCmdHud::registerCommands();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    static const bool registered = [] {
        registerBudgetedCommands();
        return true;
    }();
    (void)registered;
    static Vx::sTimer* timer = [] {
        const Vx::sTimer::Clock clock = Vx::sTimer::stoppedClock();
        return new Vx::sTimer(clock);
    }();
    (void)timer;
    Vx::cRandomPool pool(1, 12345);

    static sSpec* spec = new sSpec();
    cSpecTanbo& paddy = *spec->getTanbo();
    paddy.reset(false);
    for (uint8_t type = iSoilwork::TYPE_TAOKOSHI; type < iSoilwork::TYPE_COUNT; ++type)
        paddy.addSoilwork(type);

    gBudget = kInstructionBudget;
    {
        Vx::sTask tasks(1);
        auto* script = new tScriptCmd(std::vector<uint8_t>(data, data + size), "fuzz.vxs", nullptr);
        tasks.add(script, 0, true);
        for (uint32_t frame = 0; frame < kFrames; ++frame) tasks.updateFrame();
        // The scheduler deletes the script, its children and anything still queued.
    }
    paddy.clearSoilworks();
    return 0;
}
