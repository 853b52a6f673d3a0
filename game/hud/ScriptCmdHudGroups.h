#pragma once
#include <cstdint>

#include "script/tScript.h"

// The HUD command groups of the command table, by group number. Each takes its command from
// byte 1 of the instruction word.

// Group 58: HUD groups and HUD scripts.
void scriptCmdHudGroup(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 59: widgets.
void scriptCmdHudWidget(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 60: menus.
void scriptCmdHudMenu(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 61: transforms.
void scriptCmdHudTransform(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 62: colours.
void scriptCmdHudColor(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
