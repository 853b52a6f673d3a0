/*
 * Checks processor and memory figures against sysconf, and the process's working set against
 * memory the test itself fills. Exact values vary by machine, so the checks use bounds and
 * tolerances.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/SystemInfo.h"

namespace {

TEST(SystemInfo, ProcessorCountIsAtLeastOne) {
    uint32_t count = platform::getProcessorCount();
    EXPECT_GE(count, 1u);
    // Configured processors are the upper limit, as some may be offline.
    EXPECT_LE(count, static_cast<uint32_t>(sysconf(_SC_NPROCESSORS_CONF)));
}

TEST(SystemInfo, MemoryStatusIsInBytes) {
    platform::MemoryStatus status = platform::getMemoryStatus();
    uint64_t physical =
        static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    // Both come from the same kernel figure, in different units.
    EXPECT_NEAR(static_cast<double>(status.totalPhysical), static_cast<double>(physical), physical * 0.01);
    EXPECT_GT(status.availablePhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
}

TEST(SystemInfo, WorkingSetGrowsWithTouchedMemory) {
    constexpr size_t kBytes = 64u << 20;
    uint64_t before = platform::getProcessWorkingSet();
    EXPECT_GT(before, 0u);
    std::unique_ptr<char[]> block(new char[kBytes]);
    // Fresh pages usually become resident when first written, so allocating alone might not raise
    // the figure.
    std::memset(block.get(), 1, kBytes);
    uint64_t after = platform::getProcessWorkingSet();
    // Of the 64 MiB filled, 48 must show up; the slack allows for other pages leaving meanwhile.
    EXPECT_GE(after, before + kBytes * 3 / 4);
    // Reading the block afterwards gives the fill a visible use.
    EXPECT_EQ(block[kBytes - 1], 1);
}

}  // namespace
