#pragma once
#include <cstdint>

namespace Vx {

// Where the calling thread stands in the scheduler's one-thread order, for subsystems that
// hold what jobs and the draw phase hand them per thread (no lock per call) and merge it later
// in that order, so that the result does not depend on which thread ran which job.
//
// The scheduler sets the position: the slot of the job a thread runs, kDrawPhase on its own
// thread during the draw phase, kNone everywhere else (other threads, phase B, between
// batches). When nothing runs on the job threads it calls flush, and the subsystem that
// installed the hook merges what it holds: positions ascending, equal positions in the order
// one thread made them.
namespace JobScope {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kDrawPhase = 0;

// Constant-initialised, so reading it is one load.
inline constinit thread_local uint32_t tPosition = kNone;

inline uint32_t position() {
    return tPosition;
}
// Returns the position it replaces, for the caller to put back.
inline uint32_t exchange(uint32_t position) {
    const uint32_t before = tPosition;
    tPosition = position;
    return before;
}

using FlushHook = void (*)(void* context);
// One subsystem holds the hook; null removes it. Set from the scheduler's thread.
void setFlushHook(FlushHook hook, void* context);
// Removes the hook only when context still holds it.
void clearFlushHook(const void* context);
// Scheduler's thread, with no job running.
void flush();

}  // namespace JobScope

}  // namespace Vx
