#include "file/cFileFinalizeThread.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "device/threadEntry.h"
#include "system/ThreadGuard.h"

namespace Vx {

cFileFinalizeThread::cFileFinalizeThread() {
    mThread = Zarnik::startThread([this] {
        setThreadName("File Finalize Thread");
        run();
    });
}

cFileFinalizeThread::~cFileFinalizeThread() {
    mQuit.store(1);
    mStart.set();
    mThread.join();
}

void cFileFinalizeThread::addJob(uint8_t priority, std::function<void()> work) {
    // Never wait for the done event while holding the lock: the thread needs the lock
    // to take its batch and signal it. A job adding a job must not wait at all, since
    // only its own thread can take the pending batch.
    if (std::this_thread::get_id() != mThreadId.load()) mDone.wait();
    platform::ScopedLock lock(mLock);
    mJobs.push_back(JOB_T{priority, std::move(work)});
}

void cFileFinalizeThread::trigger() {
    platform::ScopedLock lock(mLock);
    if (mJobs.empty() || mbTriggered) return;
    mRunning.store(1);
    mbTriggered = true;
    mDone.reset();
    mStart.set();
}

size_t cFileFinalizeThread::getJobCount() const {
    platform::ScopedLock lock(mLock);
    return mJobs.size();
}

void cFileFinalizeThread::run() {
    mThreadId.store(std::this_thread::get_id());
    if (mQuit.load()) return;
    for (;;) {
        mStart.wait();
        while (!mQuit.load()) {
            std::vector<JOB_T> batch;
            {
                platform::ScopedLock lock(mLock);
                batch.swap(mJobs);
                mbTriggered = false;
                mDone.set();
            }
            std::sort(batch.begin(), batch.end(),
                      [](const JOB_T& a, const JOB_T& b) { return a.mPriority < b.mPriority; });
            for (JOB_T& job : batch) {
                if (job.mWork) runGuarded("an after-load job", job.mWork);
            }
            platform::ScopedLock lock(mLock);
            if (!mbTriggered) {
                mRunning.store(0);
                break;
            }
        }
        mDone.set();
        if (mQuit.load()) return;
    }
}

}  // namespace Vx
