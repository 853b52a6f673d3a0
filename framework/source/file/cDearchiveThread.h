#pragma once
#include <atomic>
#include <cstdint>
#include <deque>

#include "file/cResourceArchive.h"
#include "platform/Event.h"
#include "platform/RecursiveMutex.h"
#include "platform/Thread.h"

namespace Vx {

class sFile;

// A dearchive worker: registers and builds archive members handed to it by the
// archive reader. All workers build at once, each member on the worker it was given to.
//
// A process-wide pending table counts, per archive handle, the members handed out and
// not finished; the reader waits until its archive's row is gone. A worker finishes a
// member only after its last use of the archive, so the reader may delete it at once.
class cDearchiveThread {
public:
    struct JOB_T {
        cResourceArchive* mpArchive = nullptr;
        const cResourceArchive::ENTRY_T* mpEntry = nullptr;
        const uint8_t* mpData = nullptr;
        uint32_t mSize = 0;
    };

    explicit cDearchiveThread(sFile& owner);
    virtual ~cDearchiveThread();
    cDearchiveThread(const cDearchiveThread&) = delete;
    cDearchiveThread& operator=(const cDearchiveThread&) = delete;

    // Counts the member as pending for its archive, then queues it.
    void add(const JOB_T& job);

    // Registers one member under the path of its name and builds it on the calling
    // thread; an existing entry of that path gets one more reference instead. The
    // member's handle, or -1 when it was skipped.
    static int32_t registerMember(sFile& owner, const JOB_T& job);

    // Blocks until no member of the archive is pending.
    static void waitMembers(uint32_t archiveHandle);
    static bool hasPending(uint32_t archiveHandle);
    // Whether the calling thread is a dearchive worker (an archive inside an archive is
    // then registered inline, since waiting for the workers could wait for itself).
    static bool isWorkerThread();

private:
    void run();
    static void addPending(uint32_t archiveHandle);
    static void finishPending(uint32_t archiveHandle);

    sFile& mOwner;
    platform::Event mWake{platform::Event::Reset::Auto, false};
    std::atomic<uint8_t> mQuit{0};
    std::deque<JOB_T> mQueue;  // the front job stays queued while it is worked on
    platform::RecursiveMutex mQueueLock;
    platform::Thread mThread;  // last: starts once everything above exists
};

}  // namespace Vx
