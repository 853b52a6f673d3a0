#pragma once
#include <cstdint>

namespace yoha::bench {

// The program's global operator new counts its calls while counting is on (outside, one
// relaxed load per call). Benchmarks switch it on around the measured loop only.
void setAllocationCounting(bool on);
uint64_t allocationCount();

}  // namespace yoha::bench
