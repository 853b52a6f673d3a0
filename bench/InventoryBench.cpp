/*
 * Times four inventory operations on 2,000 material entries, through cSpecDb and then through a
 * sorted vector of plain records: adding 3 of each, finding them by handle, counting them by entry
 * and taking the 3 away again. Both benchmarks walk the same shuffled entry list from one shared
 * Inventory. The cSpecDb run keeps its items in that shared database, so it must remove all it
 * added before the next iteration, while the baseline starts each iteration with an empty vector.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "items/cSpecDb.h"
#include "state/sSpec.h"

namespace {

constexpr uint32_t kEntries = 2000;

// A game state whose databases hold 2,000 material entries, and the order in which the
// benchmark adds them (shuffled with a fixed seed, so each add lands somewhere inside the
// inventory).
struct Inventory {
    Inventory() {
        mSpec = std::make_unique<sSpec>();
        cSpecDb& db = *mSpec->getDb();
        for (uint32_t i = 0; i < kEntries; ++i) {
            // The index serves as name suffix and as number, so entry 5 is Mat_5 with 5.
            mEntries.push_back(db.registDatabase(
                makeDatabaseEntry(0, "Mat_" + std::to_string(i), static_cast<uint16_t>(i))));
        }
        std::shuffle(mEntries.begin(), mEntries.end(), std::mt19937(7));
    }
    std::unique_ptr<sSpec> mSpec;
    std::vector<const iDatabase*> mEntries;
};

Inventory& inventory() {
    // Built on the first call and then shared; both benchmarks call this before their timed loop,
    // so registering the entries is not measured.
    static Inventory inventory;
    return inventory;
}

// No got-item line, no messages, not new, not recorded: the inventory's own work.
constexpr uint32_t kQuiet = 0x3D;

void BM_InventoryAddFind(benchmark::State& state) {
    Inventory& inv = inventory();
    cSpecDb& db = *inv.mSpec->getDb();
    for (auto _ : state) {
        std::vector<uint32_t> handles;
        handles.reserve(kEntries);
        for (const iDatabase* entry : inv.mEntries) {
            cSpecDb::ITEM_ADD_T request;
            request.mpDatabase = entry;
            request.mCount = 3;
            request.mFlags = kQuiet;
            handles.push_back(db.addItem(request)->getHandle());
        }
        uint64_t sum = 0;
        for (uint32_t handle : handles) sum += db.findItemByHandle(handle)->getCount();
        for (const iDatabase* entry : inv.mEntries) sum += db.getItemCount(entry);
        // Undoes the adds above. Without it the counts would carry over into the next iteration,
        // since the database outlives the loop.
        for (const iDatabase* entry : inv.mEntries)
            sum += static_cast<uint64_t>(db.removeItemByDatabase(entry, 3, false));
        benchmark::DoNotOptimize(sum);
    }
    // One item is an entry taken through all four steps, not a single call.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kEntries));
}
BENCHMARK(BM_InventoryAddFind)->Unit(benchmark::kMicrosecond);

// The same on a plain vector of records kept in key order with std::lower_bound; handles are
// found by a linear walk.
void BM_InventoryAddFind_Baseline(benchmark::State& state) {
    Inventory& inv = inventory();
    struct RECORD_T {
        uint32_t mKey;
        const iDatabase* mpEntry;
        uint32_t mHandle;
        int32_t mCount;
    };
    const auto byKey = [](const RECORD_T& record, uint32_t key) { return record.mKey < key; };
    // Lives outside the timed loop, so handles keep rising from 1 across iterations.
    uint32_t counter = 0;
    for (auto _ : state) {
        std::vector<RECORD_T> items;
        std::vector<uint32_t> handles;
        handles.reserve(kEntries);
        for (const iDatabase* entry : inv.mEntries) {
            const uint32_t key = entry->getOrderKey();
            // Finds the first record whose key is not below this one, so inserting there keeps the
            // vector sorted, as the later searches require.
            auto at = std::lower_bound(items.begin(), items.end(), key, byKey);
            if (at != items.end() && at->mpEntry == entry) {
                // The count stops at 999: 998 + 3 gives 999, not 1,001.
                at->mCount = std::min(at->mCount + 3, 999);
            } else {
                at = items.insert(at, RECORD_T{key, entry, ++counter, 3});
            }
            handles.push_back(at->mHandle);
        }
        uint64_t sum = 0;
        for (uint32_t handle : handles) {
            // Handles are not in key order, so each lookup walks from the front; finding all 2,000
            // once costs about two million comparisons.
            const auto it = std::find_if(items.begin(), items.end(),
                                         [handle](const RECORD_T& r) { return r.mHandle == handle; });
            sum += static_cast<uint64_t>(it->mCount);
        }
        for (const iDatabase* entry : inv.mEntries) {
            const auto it = std::lower_bound(items.begin(), items.end(), entry->getOrderKey(), byKey);
            sum += it != items.end() && it->mpEntry == entry ? static_cast<uint64_t>(it->mCount) : 0;
        }
        for (const iDatabase* entry : inv.mEntries) {
            const auto it = std::lower_bound(items.begin(), items.end(), entry->getOrderKey(), byKey);
            int32_t left = 3;
            if (it != items.end() && it->mpEntry == entry) {
                // With 3 in the record, left drops from 3 to 0, so a complete removal adds nothing
                // to the sum.
                left -= std::min(left, it->mCount);
                items.erase(it);
            }
            sum += static_cast<uint64_t>(left);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kEntries));
}
BENCHMARK(BM_InventoryAddFind_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
