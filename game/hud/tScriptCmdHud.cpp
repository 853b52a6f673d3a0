#include "hud/tScriptCmdHud.h"

#include "script/ScriptCmdGroups.h"

void tScriptCmdHud::registerCommands() {
    // Every HUD command reports an undefined command until the HUD groups exist.
    for (size_t i = 0; i < kHudGroupCount; ++i) Vx::tScript::addCommandGroup(scriptCmd_undefinedGroup);
}
