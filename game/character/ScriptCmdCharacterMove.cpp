// Command group 43 from command 54 on: not built yet, each command is undefined.
#include "script/ScriptCmdGroups.h"
void scriptCmd_characterMove(Vx::tScript* script, uint64_t*, const uint8_t*& ip, uint8_t) { script->undefinedCommand(ip); }
