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

// Queues work for the main thread; on the main thread itself it runs at once. Any thread.
void runOnMainThread(std::function<void()> work);
// Runs the queued work (the frame begin does this). Main thread only.
void runMainThreadWork();
// Forgets queued work without running it (the context is gone).
void dropMainThreadWork();

}  // namespace Zarnik
