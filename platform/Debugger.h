#pragma once

namespace platform {

// True when a debugger (any tracer) is attached to this process: the TracerPid line of
// /proc/self/status names one.
bool isDebuggerAttached();

}  // namespace platform
