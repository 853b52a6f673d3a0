#pragma once
#include <atomic>
#include <cstdint>

namespace platform {

// A re-entrant lock for data that one thread takes every frame and others take now and then.
// Taking it free is one compare-exchange and giving it back one exchange, inline, with no call
// into the C library; a thread that finds it held by another sleeps on its word until it is
// given back. The owner is told by the address of a per-thread byte, so re-entry costs a load.
class FastRecursiveMutex {
public:
    FastRecursiveMutex() = default;
    FastRecursiveMutex(const FastRecursiveMutex&) = delete;
    FastRecursiveMutex& operator=(const FastRecursiveMutex&) = delete;

    void lock() {
        const uintptr_t self = threadToken();
        if (mOwner.load(std::memory_order_relaxed) == self) {
            ++mDepth;
            return;
        }
        uint32_t expected = kFree;
        if (!mWord.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            lockContended();
        mOwner.store(self, std::memory_order_relaxed);
        mDepth = 1;
    }

    void unlock() {
        if (--mDepth != 0) return;
        mOwner.store(0, std::memory_order_relaxed);
        if (mWord.exchange(kFree, std::memory_order_release) == kWaiting) wakeOne();
    }

    bool tryLock() {
        const uintptr_t self = threadToken();
        if (mOwner.load(std::memory_order_relaxed) == self) {
            ++mDepth;
            return true;
        }
        uint32_t expected = kFree;
        if (!mWord.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        mOwner.store(self, std::memory_order_relaxed);
        mDepth = 1;
        return true;
    }

    // Lockable names, so std::lock_guard, std::scoped_lock and std::unique_lock work too.
    bool try_lock() { return tryLock(); }

private:
    // The word: free, held, or held with a thread (perhaps) asleep on it.
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;
    static constexpr uint32_t kWaiting = 2;

    static uintptr_t threadToken() {
        // Only its address matters: it differs between live threads and is never 0.
        static thread_local char token;
        return reinterpret_cast<uintptr_t>(&token);
    }
    // Marks the word waited on and sleeps until it can be taken.
    void lockContended();
    void wakeOne();

    std::atomic<uint32_t> mWord{kFree};
    // Read and written by the holder only.
    uint32_t mDepth = 0;
    // The holder's token; another thread reading it never finds its own there.
    std::atomic<uintptr_t> mOwner{0};
};

}  // namespace platform
