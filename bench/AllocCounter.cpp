/*
 * Replaces the global allocation functions with malloc-backed ones that add to a counter while a
 * flag is set, and lets a benchmark start and stop that count. Flag and counter are shared by the
 * whole process, so another thread's allocations count too.
 */
#include "AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<uint64_t> gNews{0};

}  // namespace

void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gNews.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like failure here.
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
// The no-throw form too, so that everything the replaced delete frees came from malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gCounting.load(std::memory_order_relaxed)) gNews.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace yoha::bench {

void startCountingAllocs() {
    gNews = 0;
    gCounting = true;
}

uint64_t stopCountingAllocs() {
    gCounting = false;
    return gNews.load();
}

}  // namespace yoha::bench
