/*
 * Remembers which thread is the main one and whether a GPU context is present, and passes work
 * from other threads to the main thread through a queue guarded by a mutex. Work handed over on
 * the main thread skips the queue, so it can run before items queued earlier.
 */
#include "device/MainThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace Zarnik {

namespace {
std::atomic<std::thread::id> gMainThread{std::this_thread::get_id()};
std::atomic<bool> gGpuContext{false};
std::mutex gWorkMutex;
std::vector<std::function<void()>> gWork;
}  // namespace

void setMainThread() {
    gMainThread.store(std::this_thread::get_id());
}

bool isMainThread() {
    return gMainThread.load() == std::this_thread::get_id();
}

bool hasGpuContext() {
    return gGpuContext.load();
}

void setGpuContext(bool present) {
    gGpuContext.store(present);
}

void failGlThread(const char* where) {
    std::fprintf(stderr, "Zarnik: GPU call off the main thread in %s\n", where ? where : "?");
    std::fflush(stderr);
    std::abort();
}

void runOnMainThread(std::function<void()> work) {
    if (!work) return;
    if (isMainThread()) {
        work();
        return;
    }
    std::lock_guard<std::mutex> lock(gWorkMutex);
    gWork.push_back(std::move(work));
}

void runMainThreadWork() {
    std::vector<std::function<void()>> work;
    {
        // The lock covers only the swap. Items run unlocked, so other threads can queue meanwhile;
        // their work waits for the next call.
        std::lock_guard<std::mutex> lock(gWorkMutex);
        work.swap(gWork);
    }
    for (auto& item : work) item();
}

void dropMainThreadWork() {
    std::lock_guard<std::mutex> lock(gWorkMutex);
    gWork.clear();
}

}  // namespace Zarnik
