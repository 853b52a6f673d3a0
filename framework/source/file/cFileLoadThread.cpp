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

bool cFileLoadThread::describeCurrent(std::string& path, int32_t& handle) const {
    platform::ScopedLock lock(mQueueLock);
    if (mCurrentHandle >= 0) {
        path = mCurrentPath;
        handle = mCurrentHandle;
        return true;
    }
    if (mQueue.empty()) return false;
    // Not taken yet: a queued entry is only deleted by its loader or by the shutdown, which
    // takes the queue under this lock.
    path = mQueue.front()->getPath().getFullPath();
    handle = mQueue.front()->getHandle();
    return true;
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
                mCurrentPath = current->getPath().getFullPath();
                mCurrentHandle = current->getHandle();
            }
            // readEntry fails the entry itself and keeps a callback's exception in; the
            // guard is for the rest. Whatever happens, the read is counted as finished
            // or the manager would never be idle again.
            runGuarded("a file read", [&] { mOwner.readEntry(current); });
            runGuarded("finishing a file read", [&] { mOwner.finishOutstandingRead(); });

            platform::ScopedLock lock(mQueueLock);
            if (!mQueue.empty()) mQueue.pop_front();
            mCurrentPath.clear();
            mCurrentHandle = -1;
            if (mQueue.empty() || mOwner.isShuttingDown()) {
                mBusy.store(0);
                break;
            }
            if (mQuit.load()) break;
        }
    }
}

}  // namespace Vx
