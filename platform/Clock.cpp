/*
 * Monotonic time in nanoseconds and a sleep that signals do not cut short.
 */
#include "platform/Clock.h"

#include <sched.h>
#include <cerrno>
#include <ctime>

namespace platform {

int64_t getCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t getCounterFrequency() {
    return 1000000000LL;
}

void sleepMs(uint32_t milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // nanosleep needs the nanoseconds below one second, so 1500 ms is split into 1 s and 500000000
    // ns.
    timespec req{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

}  // namespace platform
