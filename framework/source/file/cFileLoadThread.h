#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/Event.h"
#include "platform/RecursiveMutex.h"
#include "platform/Thread.h"

namespace Vx {

class cFileContents;
class sFile;

// A loader: reads and builds the entries queued on it, first in first out. The file
// manager hands asynchronous requests to its loaders in turn.
class cFileLoadThread {
public:
    explicit cFileLoadThread(sFile& owner);
    virtual ~cFileLoadThread();
    cFileLoadThread(const cFileLoadThread&) = delete;
    cFileLoadThread& operator=(const cFileLoadThread&) = delete;

    void enqueue(cFileContents* entry);
    // Busy from the moment a request is queued until the loader finds its queue empty.
    bool isBusy() const { return mBusy.load() != 0; }
    // Takes every entry still queued (the manager's shutdown).
    std::vector<cFileContents*> takeQueued();

private:
    void run();

    sFile& mOwner;
    mutable platform::RecursiveMutex mQueueLock;
    platform::Event mWake{platform::Event::Reset::Auto, false};
    std::atomic<uint8_t> mQuit{0};
    std::atomic<int32_t> mBusy{0};
    std::deque<cFileContents*> mQueue;  // the front entry stays queued while it is read
    platform::Thread mThread;           // last: starts once everything above exists
};

}  // namespace Vx
