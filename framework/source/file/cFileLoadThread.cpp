#include "file/cFileLoadThread.h"

#include "device/threadEntry.h"
#include "file/cFileContents.h"
#include "file/sFile.h"

namespace Vx {

cFileLoadThread::cFileLoadThread(sFile& owner) : mOwner(owner) {
    mThread = Zarnik::startThread([this] { run(); });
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
    mpCurrent = nullptr;
    return taken;
}

const cFileContents* cFileLoadThread::peekFront() const {
    platform::ScopedLock lock(mQueueLock);
    return mQueue.empty() ? nullptr : mQueue.front();
}

void cFileLoadThread::run() {
    for (;;) {
        mWake.wait();
        if (mQuit.load()) return;
        for (;;) {
            {
                platform::ScopedLock lock(mQueueLock);
                mpCurrent = nullptr;
                if (mQueue.empty() || mOwner.isShuttingDown()) {
                    mBusy.store(0);
                    break;
                }
                mpCurrent = mQueue.front();
            }
            cFileContents* current = mpCurrent;
            mbLastResult = mOwner.readEntry(current);
            mOwner.finishOutstandingRead();
            // A failed entry was unregistered by readEntry; nobody else can reach it.
            if (!mbLastResult) delete current;

            platform::ScopedLock lock(mQueueLock);
            if (!mQueue.empty()) mQueue.pop_front();
            mpCurrent = nullptr;
            if (mQueue.empty() || mOwner.isShuttingDown()) {
                mBusy.store(0);
                break;
            }
            if (mQuit.load()) break;
        }
    }
}

}  // namespace Vx
