#include "system/cRandomPool.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/LocalTime.h"
#include "platform/SystemInfo.h"
#include "system/sTask.h"
#include "system/sLogger.h"

namespace Vx {

cRandomPool::cRandomPool()
    : cRandomPool(sTask::get() ? sTask::get()->getProcessorCount() : platform::getProcessorCount()) {}

cRandomPool::cRandomPool(uint32_t processorCount)
    : cRandomPool(processorCount, makeBaseSeed(platform::getLocalTime())) {}

cRandomPool::cRandomPool(uint32_t processorCount, uint32_t baseSeed) {
    // An empty pool would divide by zero on the first draw, and a count of 256 or
    // more would wrap in 8 bits to a tiny (or empty) pool.
    const uint32_t count = std::clamp<uint32_t>(processorCount, 1, kMaxEntries);
    mEntries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<Entry>();
        entry->mRandom.setSeed(baseSeed * (i + 1));
        mEntries.push_back(std::move(entry));
    }
}

cRandomPool::~cRandomPool() = default;

uint32_t cRandomPool::makeBaseSeed(const platform::LocalTime& time) {
    return static_cast<uint32_t>(time.year) + time.month + time.dayOfWeek + time.day + time.hour +
           time.minute + time.second + time.milliseconds;
}

cRandomPool::Entry& cRandomPool::takeEntry() {
    const uint32_t k = mCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    return *mEntries[k % mEntries.size()];
}

int32_t cRandomPool::randomInt(int32_t a, int32_t b) {
    Entry& entry = takeEntry();
    platform::ScopedLock lock(entry.mMutex);
    return entry.mRandom.range(a, b);
}

float cRandomPool::randomFloat(float a, float b) {
    Entry& entry = takeEntry();
    platform::ScopedLock lock(entry.mMutex);
    return entry.mRandom.rangeFloat(a, b);
}

uint32_t cRandomPool::getDrawCount(uint32_t index) {
    if (index >= mEntries.size()) return 0;
    Entry& entry = *mEntries[index];
    platform::ScopedLock lock(entry.mMutex);
    return entry.mRandom.getGenerator()->getCount();
}

namespace {

// Draws made before the pool exists (or after it is gone) come from a generator
// of the calling thread's own, seeded from the clock on its first use: no lock,
// no shared state, and no crash in code that runs outside the application.
cRandom& fallbackRandom() {
    static std::atomic<bool> sWarned{false};
    thread_local cRandom tRandom(cRandom::TYPE_XOROSHIRO128);
    thread_local bool tSeeded = false;
    if (!tSeeded) {
        // Each thread's generator has its own address, which keeps threads started in the same tick apart.
        const uint64_t mix = static_cast<uint64_t>(platform::getCounter()) ^
                             static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&tRandom));
        tRandom.setSeed(static_cast<uint32_t>(mix ^ (mix >> 32)));
        tSeeded = true;
    }
    // Read first, so that steady fallback draws do not all write one shared line.
    if (!sWarned.load(std::memory_order_relaxed) && !sWarned.exchange(true, std::memory_order_relaxed)) {
        VX_WARNING("random drawn without a random pool; using a per-thread generator");
    }
    return tRandom;
}

}  // namespace

int32_t randomInt(int32_t a, int32_t b) {
    if (cRandomPool* pool = cRandomPool::get()) return pool->randomInt(a, b);
    return fallbackRandom().range(a, b);
}

float randomFloat(float a, float b) {
    if (cRandomPool* pool = cRandomPool::get()) return pool->randomFloat(a, b);
    return fallbackRandom().rangeFloat(a, b);
}

}  // namespace Vx
