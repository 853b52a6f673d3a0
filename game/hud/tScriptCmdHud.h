#pragma once
#include "script/tScriptCmd.h"

// The script task of HUD screens. So far it only owns its place in the command table:
// the five HUD command groups, appended after the game's groups.
class tScriptCmdHud : public tScriptCmd {
public:
    static constexpr size_t kHudGroupCount = 5;

    using tScriptCmd::tScriptCmd;

    // Appends the HUD groups 58-62 to the command table (called by tScriptCmd::registerCommands).
    static void registerCommands();
};
