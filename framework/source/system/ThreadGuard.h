#pragma once
#include <exception>
#include <utility>

namespace Vx {

// The name the calling thread goes by in error lines ("Main Thread" until a worker
// names itself). Worker threads name themselves first thing.
void setThreadName(const char* name);
const char* getThreadName();

// Logs the exception being handled (call it from a catch block) with the calling
// thread's name and what the thread was doing.
void logThreadException(const char* doing);

// Runs one unit of a worker's work (a request, a job). An exception leaving it is
// logged with the thread's name and swallowed, so the thread keeps serving; false
// then. Every worker loop runs its units through this: an exception escaping a
// thread's entry would end the program.
template <class Work>
bool runGuarded(const char* doing, Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (...) {
        logThreadException(doing);
    }
    return false;
}

}  // namespace Vx
