#pragma once
#include <cstdint>

namespace platform {

// Number of processors this process may run on; at least 1.
uint32_t getProcessorCount();

// Physical memory of the machine, in bytes.
struct MemoryStatus {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
};

// Both values are 0 when the kernel's memory report cannot be read.
MemoryStatus getMemoryStatus();

// Bytes of this process's memory currently resident in physical memory (its working set);
// 0 when it cannot be read.
uint64_t getProcessWorkingSet();

}  // namespace platform
