// Command group 42 from command 64 on: not built yet, each command is undefined.
#include "script/ScriptCmdGroups.h"

void scriptCmd_characterActionMore(Vx::tScript* script, uint64_t*, const uint8_t*& ip, uint8_t) {
    script->undefinedCommand(ip);
}
