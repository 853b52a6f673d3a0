#pragma once
#include <cstdint>

namespace platform {

// Number of processors this process may run on; at least 1.
uint32_t getProcessorCount();

}  // namespace platform
