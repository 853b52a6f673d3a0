#include "platform/FastRecursiveMutex.h"

#include "platform/Futex.h"

namespace platform {

void FastRecursiveMutex::lockContended() {
    // A short spin first: holders keep it for a few hundred instructions.
    for (int i = 0; i < 100; ++i) {
        uint32_t expected = kFree;
        if (mWord.load(std::memory_order_relaxed) == kFree &&
            mWord.compare_exchange_weak(expected, kHeld, std::memory_order_acquire,
                                        std::memory_order_relaxed))
            return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    // From here on the word says a thread may sleep on it, so the holder's unlock wakes one; a
    // thread that takes it this way keeps it marked, as it cannot tell whether others sleep too.
    while (mWord.exchange(kWaiting, std::memory_order_acquire) != kFree) futexWait(mWord, kWaiting);
}

void FastRecursiveMutex::wakeOne() {
    futexWake(mWord, 1);
}

}  // namespace platform
