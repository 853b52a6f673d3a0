#pragma once
#include <cstdint>

namespace yoha::bench {

// The benchmark program replaces the global operator new with one that counts calls while
// counting is on; otherwise it costs one relaxed load. Counting is not nested.
void startCountingAllocs();
// Stops counting and returns the calls since the start.
uint64_t stopCountingAllocs();

}  // namespace yoha::bench
