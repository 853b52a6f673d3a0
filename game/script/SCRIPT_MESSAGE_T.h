#pragma once

#include <cstdint>
#include "system/Task.h"

// The message record scripts read (group 3): target id (register 33), kind (register 34) and
// up to four 32-bit parameters, read by commands 3/8-12 while the message handler runs.
struct SCRIPT_MESSAGE_T : Vx::TASK_MESSAGE_T {
    static constexpr uint32_t kMaxParams = 4;
    uint32_t mParams[kMaxParams] = {};

    SCRIPT_MESSAGE_T() { mSize = sizeof(SCRIPT_MESSAGE_T); }
};
