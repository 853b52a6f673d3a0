#include "hud/ScriptCmdHudGroups.h"

// No command of these groups is built yet: each reports the command as undefined, which ends
// the thread's run for the frame. Group 58 lives in ScriptCmdHudGroup.cpp.

void scriptCmdHudWidget(Vx::tScript* script, uint64_t*, const uint8_t*& ip, uint8_t) {
    switch (ip[1]) {
        default:
            script->undefinedCommand(ip);
            return;
    }
}
