/*
 * Looks for a nonzero TracerPid in Linux's /proc/self/status; a file that cannot be read counts as
 * no debugger.
 */
#include "platform/Debugger.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

bool isDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    }
    return false;
}

}  // namespace platform
