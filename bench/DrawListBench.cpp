// One frame of draw entries: 20,000 entries added from four threads over ten layers, sorted
// and run for two cameras with the mask test, against the same threads pushing into one
// vector under one mutex, a std::sort by key and a plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "graphics/cDrawList.h"
#include "graphics/sRenderer.h"

namespace {

constexpr int kThreads = 4;
constexpr int kEntries = 20000;
constexpr int kLayers = 10;

// Never reset, so it adds up over all frames and gives the callbacks an effect the compiler must
// keep.
uint64_t gCalls = 0;

void count(void*) {
    ++gCalls;
}

template <class AddFn>
void addFromThreads(AddFn add) {
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop goes on changing it, while add can be
        // captured by reference since the threads are joined before it goes away. Thread 1 takes
        // entries 1, 5, 9 and so on, 5000 in all.
        threads.emplace_back([&add, t] {
            for (int i = t; i < kEntries; i += kThreads) {
                // The product scatters the priorities: entry 1 gets 7919 & 0xFFF = 3823 and entry
                // 2 gets 3550. Odd entries are for camera 0 only and even ones for both, so a
                // frame makes 30,000 calls.
                add(static_cast<uint8_t>(i % kLayers), static_cast<uint16_t>((i * 7919) & 0xFFF),
                    (i & 1) ? 1u : 3u);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
}

void BM_DrawListFrame(benchmark::State& state) {
    Vx::sRenderer renderer;
    for (auto _ : state) {
        addFromThreads([&renderer](uint8_t layer, uint16_t priority, uint32_t mask) {
            renderer.addDraw(layer, priority, mask, &count, nullptr);
        });
        // Sorting starts only after every adding thread has been joined.
        for (uint8_t layer = 0; layer < kLayers; ++layer) renderer.getDrawList(layer).sort();
        for (uint32_t camera = 0; camera < 2; ++camera) {
            for (uint8_t layer = 0; layer < kLayers; ++layer) renderer.getDrawList(layer).run(1u << camera);
        }
        for (uint8_t layer = 0; layer < kLayers; ++layer) renderer.getDrawList(layer).clear();
    }
    benchmark::DoNotOptimize(gCalls);
}
// Real time is used because the main thread's processor time would leave out the work of the
// adding threads.
BENCHMARK(BM_DrawListFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

struct Entry {
    uint32_t key;
    uint32_t mask;
    uint8_t layer;
    void (*callback)(void*);
    void* object;
};

void BM_DrawListFrame_Baseline(benchmark::State& state) {
    std::vector<Entry> entries;
    entries.reserve(kEntries);
    std::mutex mutex;
    for (auto _ : state) {
        addFromThreads([&](uint8_t layer, uint16_t priority, uint32_t mask) {
            // The lock covers both reading the size and the push, because the size becomes part of
            // the key.
            std::lock_guard<std::mutex> lock(mutex);
            entries.push_back(
                Entry{static_cast<uint32_t>(priority) * 2048u + static_cast<uint32_t>(entries.size() & 2047),
                      mask, layer, &count, nullptr});
        });
        // The layer is compared first because all layers share this one vector.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.layer != b.layer ? a.layer < b.layer : a.key < b.key;
        });
        for (uint32_t camera = 0; camera < 2; ++camera) {
            for (const Entry& entry : entries) {
                if ((entry.mask & (1u << camera)) != 0) entry.callback(entry.object);
            }
        }
        // The capacity stays, so later frames push without allocating.
        entries.clear();
    }
    benchmark::DoNotOptimize(gCalls);
}
BENCHMARK(BM_DrawListFrame_Baseline)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
