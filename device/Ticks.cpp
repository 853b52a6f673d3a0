/*
 * Converts counts of the high-resolution counter to seconds, dividing by a frequency that is
 * fetched on first use and kept afterwards.
 */
#include "device/Ticks.h"

#include "platform/Clock.h"

namespace Zarnik {

int64_t getTicksPerSecond() {
    static const int64_t sTicksPerSecond = platform::getCounterFrequency();
    return sTicksPerSecond;
}

double ticksToSeconds(int64_t ticks) {
    static const double sTicksPerSecond = static_cast<double>(static_cast<uint64_t>(getTicksPerSecond()));
    return static_cast<double>(static_cast<uint64_t>(ticks)) / sTicksPerSecond;
}

}  // namespace Zarnik
