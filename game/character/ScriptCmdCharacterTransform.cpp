// Command group 43 below command 54: not built yet, each command is undefined; 54 on are the move commands.
#include "script/ScriptCmdGroups.h"
void scriptCmd_characterTransform(Vx::tScript* script, uint64_t* regs, const uint8_t*& ip, uint8_t cmd) { if (ip[1] >= 54) { scriptCmd_characterMove(script, regs, ip, cmd); return; } script->undefinedCommand(ip); }
