#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/LocalTime.h"
#include "platform/RecursiveMutex.h"
#include "system/Singleton.h"
#include "system/cRandom.h"

namespace Vx {

// The shared generators behind randomInt and randomFloat: one per processor, taken
// in turn, so that jobs running in parallel rarely wait on the same lock.
class cRandomPool : public GlobalInstance<cRandomPool> {
public:
    // The size held in 8 bits, never below one entry.
    static constexpr uint32_t kMaxEntries = 255;

    // One entry per processor (kept within 1..kMaxEntries), seeded from the local time.
    // One entry per processor of the task scheduler (of the machine when none exists).
    cRandomPool();
    explicit cRandomPool(uint32_t processorCount);
    // The same with a given base seed: entry i is seeded with baseSeed × (i + 1).
    cRandomPool(uint32_t processorCount, uint32_t baseSeed);
    ~cRandomPool();
    cRandomPool(const cRandomPool&) = delete;
    cRandomPool& operator=(const cRandomPool&) = delete;

    // The sum of the time's fields, the seed base of a pool made at that time.
    static uint32_t makeBaseSeed(const platform::LocalTime& time);

    int32_t randomInt(int32_t a, int32_t b);
    float randomFloat(float a, float b);

    uint32_t getEntryCount() const { return static_cast<uint32_t>(mEntries.size()); }
    // Draws made from one entry since it was seeded (taken under its lock).
    uint32_t getDrawCount(uint32_t index);

private:
    // Each entry on cache lines of its own: neighbouring entries are locked by
    // different threads at the same moment.
    struct alignas(64) Entry {
        Entry() : mRandom(cRandom::TYPE_XOROSHIRO128) {}
        cRandom mRandom;
        platform::RecursiveMutex mMutex;
    };

    Entry& takeEntry();

    std::vector<std::unique_ptr<Entry>> mEntries;
    alignas(64) std::atomic<uint32_t> mCounter{0};
};

// [a, b] from the global pool; any thread may call them.
int32_t randomInt(int32_t a, int32_t b);
// [a, b) from the global pool.
float randomFloat(float a, float b);

}  // namespace Vx
