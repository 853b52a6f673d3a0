#pragma once
#include <cstdint>

namespace Zarnik {

// Ticks per second of the high-resolution counter (platform::getCounter), read once.
int64_t getTicksPerSecond();
// Seconds in a tick count. The count is taken as unsigned, so it must not be negative.
double ticksToSeconds(int64_t ticks);

}  // namespace Zarnik
