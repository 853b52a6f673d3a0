#include "file/cFileLoadThread.h"

#include "device/threadEntry.h"
#include "file/cFileContents.h"
#include "file/sFile.h"
#include "system/ThreadGuard.h"

namespace Vx {

cFileLoadThread::cFileLoadThread(sFile& owner) : mOwner(owner) {
    mThread = Zarnik::startThread([this] {
        setThreadName("File Load Thread");
        run();
    });
}

cFileLoadThread::~cFileLoadThread() {
    mQuit.store(1);
    mWake.set();
    mThread.join();
}

void cFileLoadThread::enqueue(cFileContents* entry) {
    {
        platform::ScopedLock lock(mQueueLock);
        mQueue.push_back(entry);
        mBusy.store(1);
    }
    mWake.set();
}

std::vector<cFileContents*> cFileLoadThread::takeQueued() {
    platform::ScopedLock lock(mQueueLock);
    std::vector<cFileContents*> taken(mQueue.begin(), mQueue.end());
    mQueue.clear();
    return taken;
}

void cFileLoadThread::run() {
    for (;;) {
        mWake.wait();
        if (mQuit.load()) return;
        for (;;) {
            cFileContents* current;
            {
                platform::ScopedLock lock(mQueueLock);
                if (mQueue.empty() || mOwner.isShuttingDown()) {
                    mBusy.store(0);
                    break;
                }
                current = mQueue.front();
            }
            // readEntry fails the entry itself and keeps a callback's exception in; the
            // guard is for the rest. Whatever happens, the read is counted as finished
            // or the manager would never be idle again.
            runGuarded("a file read", [&] { mOwner.readEntry(current); });
            runGuarded("finishing a file read", [&] { mOwner.finishOutstandingRead(); });

            platform::ScopedLock lock(mQueueLock);
            if (!mQueue.empty()) mQueue.pop_front();
            if (mQueue.empty() || mOwner.isShuttingDown()) {
                mBusy.store(0);
                break;
            }
            if (mQuit.load()) break;
        }
    }
}

}  // namespace Vx
