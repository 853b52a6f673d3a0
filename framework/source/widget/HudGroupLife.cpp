/*
 * Holds one process-wide atomic count, created on first use so that constructors of static objects
 * can already raise it.
 */
#include "widget/HudGroupLife.h"

#include <atomic>

namespace Vx::hudGroupLife {

namespace {

std::atomic<uint32_t>& counter() {
    static std::atomic<uint32_t> count{0};
    return count;
}

}  // namespace

uint32_t generation() {
    return counter().load(std::memory_order_acquire);
}

void touch() {
    counter().fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace Vx::hudGroupLife
