#pragma once
#include <cstdint>
#include <vector>

#include "platform/Display.h"

// Where command group 31 asks for the desktop size (resolution stepping and window mode). The
// default is the platform's query; tests put a fixed mode in its place. Null restores the default.
using ScriptCmdDesktopQuery = bool (*)(platform::DisplayMode& out);
void scriptCmdSettings_setDesktopQuery(ScriptCmdDesktopQuery query);

// The frame-rate choices of the option menu, ascending: 30, then 60, 120, 180... below the
// monitor's refresh rate, then the monitor's own rate (a rate of 0 counts as 60 Hz).
std::vector<uint16_t> scriptCmdSettings_makeFpsChoices(int32_t refreshRate);
