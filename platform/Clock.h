#pragma once
#include <cstdint>

namespace platform {

// The high-resolution counter: CLOCK_MONOTONIC in nanosecond ticks.
int64_t getCounter();
// Ticks per second of getCounter (1,000,000,000).
int64_t getCounterFrequency();
// Sleeps for at least the given number of milliseconds (0 yields the processor).
void sleepMs(uint32_t milliseconds);

}  // namespace platform
