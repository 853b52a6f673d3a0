#pragma once
#include <cstdint>

#include "script/tScript.h"

// The command-group handlers of the game's command table, by group number.

// Group 0: ending threads and routines, printing, image base.
void scriptCmd_system(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 1: threads, waits and virtual values.
void scriptCmd_thread(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 2: jumps, calls, switch tables and random branches.
void scriptCmd_jump(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 3: child scripts and task messages.
void scriptCmd_task(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Stands in a place of the table whose group is not built yet: every command of it is undefined.
void scriptCmd_undefinedGroup(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);

// The handler at a game group's place (0-57).
Vx::ScriptCommandGroup scriptCmd_getGameGroup(uint8_t group);

// The pair a weighted random branch takes for the draw r (1-100): r less each pair's weight
// in turn until it is no longer above 0 or the last pair is reached. weights holds n values.
int32_t scriptCmd_pickWeighted(const int32_t* weights, int32_t n, int32_t r);

// The message record of group 3: target id, kind and up to four 32-bit parameters.
struct SCRIPT_MESSAGE_T : Vx::TASK_MESSAGE_T {
    static constexpr uint32_t kMaxParams = 4;
    uint32_t mParams[kMaxParams] = {};

    SCRIPT_MESSAGE_T() { mSize = sizeof(SCRIPT_MESSAGE_T); }
};
