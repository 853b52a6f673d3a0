#pragma once
#include <cstdint>

namespace yoha::bench {

// The benchmark program replaces the global operator new with one that counts calls while
// counting is on; otherwise it costs one relaxed load. Counting is not nested.
void startCountingAllocs();
// Stops counting and returns the calls since the start.
uint64_t stopCountingAllocs();

// Runs `frame` once per benchmark iteration while counting, and reports the allocations per
// frame in the counter "allocs_per_frame".
template <class State, class Frame>
void runFramesCountingAllocs(State& state, Frame&& frame) {
    uint64_t frames = 0;
    startCountingAllocs();
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const uint64_t allocs = stopCountingAllocs();
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1);
}

}  // namespace yoha::bench
