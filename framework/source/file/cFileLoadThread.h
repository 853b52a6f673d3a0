#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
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
    // The request the loader is on (being read, else the next queued one): its full path
    // and handle. False when the queue is empty. The path is a copy: an entry may go the
    // moment its read ends, while the overlay still prints.
    bool describeCurrent(std::string& path, int32_t& handle) const;

private:
    void run();

    sFile& mOwner;
    mutable platform::RecursiveMutex mQueueLock;
    platform::Event mWake{platform::Event::Reset::Auto, false};
    std::atomic<uint8_t> mQuit{0};
    std::atomic<int32_t> mBusy{0};
    std::deque<cFileContents*> mQueue;  // the front entry stays queued while it is read
    // The entry being read, copied when it is taken (under mQueueLock); handle -1 between reads.
    std::string mCurrentPath;
    int32_t mCurrentHandle = -1;
    platform::Thread mThread;  // last: starts once everything above exists
};

}  // namespace Vx
