#pragma once
#include <atomic>
#include <cstdint>

namespace platform {

// Sleeping on a 32-bit word: the cheapest way to park a thread and to wake several at once.
// Waking takes one system call whatever the count; a waiter returns at once when the word no
// longer holds the value it expected, so a wake that comes between its last look and its
// sleep is never lost. Waits may also end spuriously: callers look again.
void futexWait(std::atomic<uint32_t>& word, uint32_t expected);
// Wakes up to count threads sleeping on the word.
void futexWake(std::atomic<uint32_t>& word, int count);

}  // namespace platform
