#include "system/ThreadGuard.h"

#include <exception>
#include <new>

#include "system/sLogger.h"

namespace Vx {

namespace {

thread_local const char* tThreadName = "Main Thread";

}  // namespace

void setThreadName(const char* name) {
    tThreadName = name ? name : "Thread";
}

const char* getThreadName() {
    return tThreadName;
}

void logThreadException(const char* doing) {
    const char* what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    // Logging itself may fail (no memory for the line): the thread goes on regardless.
    try {
        VX_ERROR("%s: exception in %s: %s", tThreadName, doing ? doing : "work", what);
    } catch (...) {
    }
}

}  // namespace Vx
