/*
 * Answers questions about the host by asking the Linux kernel through system calls and /proc:
 * usable processors, machine memory, and this process's resident memory. The functions share no
 * state and query afresh on each call. A failed query gives a fallback value instead of an error.
 */
#include "platform/SystemInfo.h"

#include <sched.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace platform {

uint32_t getProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 means the calling thread. On a 16-processor machine with an affinity mask of 4, this
    // gives 4, while the online count below would give 16.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<uint32_t>(n);
    }
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<uint32_t>(n) : 1u;
}

MemoryStatus getMemoryStatus() {
    MemoryStatus status;
    FILE* file = std::fopen("/proc/meminfo", "re");
    if (!file) return status;
    char line[256];
    bool haveAvailable = false;
    uint64_t freeKiB = 0;
    while (std::fgets(line, sizeof(line), file)) {
        uint64_t kib = 0;
        if (std::sscanf(line, "MemTotal: %" SCNu64, &kib) == 1) {
            status.totalPhysical = kib * 1024;
        } else if (std::sscanf(line, "MemAvailable: %" SCNu64, &kib) == 1) {
            status.availablePhysical = kib * 1024;
            haveAvailable = true;
        } else if (std::sscanf(line, "MemFree: %" SCNu64, &kib) == 1) {
            freeKiB = kib;
        }
    }
    std::fclose(file);
    // Kernels before 3.14 have no MemAvailable; free memory is the closest they report.
    if (!haveAvailable) status.availablePhysical = freeKiB * 1024;
    // Keeps available within total. If no MemTotal line was parsed, total is still 0 and both
    // values end up 0.
    if (status.availablePhysical > status.totalPhysical) status.availablePhysical = status.totalPhysical;
    return status;
}

uint64_t getProcessWorkingSet() {
    FILE* file = std::fopen("/proc/self/statm", "re");
    if (!file) return 0;
    uint64_t sizePages = 0;
    uint64_t residentPages = 0;
    int fields = std::fscanf(file, "%" SCNu64 " %" SCNu64, &sizePages, &residentPages);
    std::fclose(file);
    if (fields != 2) return 0;
    long pageSize = sysconf(_SC_PAGESIZE);
    // statm counts pages, not bytes: 2560 resident pages of 4096 bytes give 10485760.
    return residentPages * static_cast<uint64_t>(pageSize > 0 ? pageSize : 4096);
}

}  // namespace platform
