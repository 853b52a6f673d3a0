#pragma once
#include <functional>

namespace Zarnik {

// The thread that owns the GPU context: every GPU call runs there. Objects that other
// threads ask for (loader and finalize threads) keep what they need and make their GPU
// object on this thread before their first use; GPU objects released on other threads
// are freed through runOnMainThread.
void setMainThread();
bool isMainThread();
// True between a successful initialize and shutdown, while a GPU context is current.
bool hasGpuContext();
void setGpuContext(bool present);

// The debug check that every GPU call runs on the main thread: called before each one; off
// the main thread it names the caller on standard error and aborts, since the call would
// reach no context (or another thread's). Release builds check nothing.
[[noreturn]] void failGlThread(const char* where);
inline void checkGlThread(const char* where) {
#ifndef NDEBUG
    if (!isMainThread()) failGlThread(where);
#else
    (void)where;
#endif
}
// Whether an object asked for now can make its GPU object at once; otherwise it keeps what
// it needs and makes it on the main thread at its first use there.
inline bool canMakeGpuObjectNow() {
    return isMainThread() && hasGpuContext();
}

// Queues work for the main thread; on the main thread itself it runs at once. Any thread.
void runOnMainThread(std::function<void()> work);
// Runs the queued work (the frame begin does this). Main thread only.
void runMainThreadWork();
// Forgets queued work without running it (the context is gone).
void dropMainThreadWork();

}  // namespace Zarnik
