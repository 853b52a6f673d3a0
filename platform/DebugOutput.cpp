#include "platform/DebugOutput.h"

#include <cstdio>

namespace platform {

void writeDebugLine(const char* text) {
    // stdio locks the stream for the whole call, so the line stays in one piece.
    std::fprintf(stdout, "%s\n", text ? text : "");
    std::fflush(stdout);
}

}  // namespace platform
