#pragma once
#include <cstdint>

// The running game process's input block: while it is set, waits for a button (a conversation's
// decide) take no input. It is one bit of a state byte that belongs to the game process: the
// process clears the byte when it is built, and without a process nothing is blocked.
class cGameInputBlock {
public:
    static constexpr uint8_t STATE_INPUT_BLOCK = 1u << 3;

    // False while no game process runs.
    static bool isSet();
    static void set(bool block);
    // Called by the game process when it is built.
    static void clear();
};
