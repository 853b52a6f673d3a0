#include "system/LogConsole.h"

#include <atomic>

namespace Vx {

namespace {

// Constant-initialised, so a setter running in another file's static initialiser finds it ready.
std::atomic<FILE*> gConsoleStream{nullptr};

}  // namespace

void setLogConsoleStream(FILE* stream) {
    gConsoleStream.store(stream);
}

FILE* getLogConsoleStream() {
    FILE* stream = gConsoleStream.load();
    return stream ? stream : stdout;
}

}  // namespace Vx
