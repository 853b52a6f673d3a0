/*
 * Counts calls to the global operator new while a flag is set. Switching does not clear the total,
 * so a caller reads it before and after and takes the difference, say 130 - 100 = 30.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<uint64_t> gNews{0};

}  // namespace

namespace yoha::bench {

void setAllocationCounting(bool on) {
    gCounting.store(on);
}

uint64_t allocationCount() {
    return gNews.load();
}

}  // namespace yoha::bench

void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
