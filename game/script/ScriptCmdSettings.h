#pragma once
#include <cstdint>
#include <vector>

#include "platform/Display.h"

// Where command group 31 asks for the desktop size (resolution stepping and window mode). The
// default is the platform's query; tests put a fixed mode in its place. Null restores the default.
using ScriptCmdDesktopQuery = bool (*)(platform::DisplayMode& out);
void scriptCmdSettings_setDesktopQuery(ScriptCmdDesktopQuery query);
