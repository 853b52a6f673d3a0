#pragma once
#include <atomic>
#include <cstdint>

#include "platform/RecursiveMutex.h"
#include "system/Singleton.h"

namespace Vx {

// The file manager. So far it holds only the bookkeeping that tells whether loading
// is still going on: the outstanding asynchronous reads with their generation, and
// whether the after-load jobs are running. Processes wait on isIdle before they begin.
class sFile : public Singleton, public GlobalInstance<sFile> {
public:
    sFile() = default;
    ~sFile() override = default;

    // True when no read is outstanding and no after-load batch is running.
    bool isIdle() const;

    // An asynchronous request was queued: one more outstanding read, a new generation.
    void addOutstandingRead();
    // A loader has read and built an entry (or given up on it).
    void finishOutstandingRead();
    // The after-load batch starts (true) or has run its last job (false).
    void setFinalizeRunning(bool running) { mFinalizeRunning.store(running ? 1 : 0); }

    uint32_t getOutstandingReads() const;
    uint32_t getReadGeneration() const;

private:
    uint32_t mOutstandingReads = 0;
    uint32_t mReadGeneration = 0;
    mutable platform::RecursiveMutex mCountLock;  // guards the two counters together
    std::atomic<int32_t> mFinalizeRunning{0};
};

}  // namespace Vx
