#include "file/cSaveThread.h"

#include <cstring>
#include <exception>
#include <utility>

#include "device/threadEntry.h"
#include "system/ThreadGuard.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace Vx {

// ---------------------------------------------------------------------------------
// The thread

cSaveThread::cSaveThread(sSave& owner) : mOwner(owner) {}

cSaveThread::~cSaveThread() {
    stop();
}

void cSaveThread::stop() {
    {
        std::lock_guard<std::mutex> lock(mSleepMutex);
        mbQuit.store(true);
    }
    mSleepCond.notify_all();
    mEvent.set();
    if (mThread.isRunning()) mThread.join();
}

bool cSaveThread::start() {
    try {
        mThread = Zarnik::startThread([this] {
            setThreadName("Save Thread");
            run();
        });
    } catch (const std::exception& e) {
        VX_ERROR("cSaveThread: Thread Create Failed. %s", e.what());
        return false;
    }
    return true;
}

void cSaveThread::push(std::unique_ptr<iSaveThreadData> request) {
    if (!request) return;
    platform::ScopedLock lock(mMutex);
    mQueue.push_back(std::move(request));
    mEvent.set();
}

bool cSaveThread::isEmpty() const {
    platform::ScopedLock lock(mMutex);
    return mQueue.empty();
}

bool cSaveThread::showsIndicator() const {
    platform::ScopedLock lock(mMutex);
    for (const auto& request : mQueue) {
        if (request->showsIndicator()) return true;
    }
    return false;
}

void cSaveThread::deliver() {
    std::vector<std::unique_ptr<iSaveThreadData>> finished;
    {
        platform::ScopedLock lock(mMutex);
        finished.swap(mFinished);
    }
    // Outside the lock: the save thread has let go of these requests.
    for (auto& request : finished) request->deliver();
}

void cSaveThread::sleepUntil(std::chrono::steady_clock::time_point until) {
    std::unique_lock<std::mutex> lock(mSleepMutex);
    mSleepCond.wait_until(lock, until, [this] { return mbQuit.load(); });
}

void cSaveThread::run() {
    for (;;) {
        mEvent.wait();
        for (;;) {
            // The flag may come before this thread has even seen a request pushed just
            // before it: what is queued is still looked at, whenever the flag came.
            if (mbQuit.load()) {
                finishQueue();
                return;
            }
            iSaveThreadData* request = nullptr;
            {
                platform::ScopedLock lock(mMutex);
                if (mQueue.empty()) break;
                request = mQueue.front().get();
            }
            // Only this thread removes requests, so the front stays put meanwhile. A
            // request that throws fails alone; the ones after it still run.
            if (!runGuarded("a save request", [request] { request->execute(); })) {
                runGuarded("failing a save request", [request] { request->fail(); });
            }
            platform::ScopedLock lock(mMutex);
            mFinished.push_back(std::move(mQueue.front()));
            mQueue.erase(mQueue.begin());
            if (mQueue.empty()) break;
        }
    }
}

void cSaveThread::finishQueue() {
    for (;;) {
        iSaveThreadData* request = nullptr;
        {
            platform::ScopedLock lock(mMutex);
            if (mQueue.empty()) return;
            request = mQueue.front().get();
        }
        const uint8_t mode = request->getMode();
        // A due time is cut short: sleepUntil returns at once with the flag set.
        if ((mode == iSaveThreadData::MODE_WRITE || mode == iSaveThreadData::MODE_DELETE) &&
            !runGuarded("a save request", [request] { request->execute(); })) {
            runGuarded("failing a save request", [request] { request->fail(); });
        }
        platform::ScopedLock lock(mMutex);
        mFinished.push_back(std::move(mQueue.front()));
        mQueue.erase(mQueue.begin());
    }
}

// ---------------------------------------------------------------------------------
// Requests

cSaveThreadDataWrite::cSaveThreadDataWrite(sSave& save, const std::shared_ptr<sSave::WRITEINFO_T>& record)
    : mSave(save), mpRecord(record), mbRecord(record != nullptr) {
    if (!record) return;
    mWork = *record;
    if (record->mpData && record->mSize > 0) {
        const auto* bytes = static_cast<const uint8_t*>(record->mpData);
        mBody.assign(bytes, bytes + record->mSize);
    }
    mWork.mpData = mBody.data();
    mWork.mSize = static_cast<uint32_t>(mBody.size());

    // The delay counts game frames from now; at the base rate they become clock time.
    // (The running time is in base frames, whatever the frame-rate limit.)
    if (!std::isnan(mWork.mDueTime)) {
        if (const sTimer* timer = sTimer::get()) {
            const double fps = timer->mBaseFps > 0 ? timer->mBaseFps : 60;
            const double ms = (static_cast<double>(mWork.mDueTime) - timer->mTotalTime) / fps * 1000.0;
            if (ms > 1.0) {
                mbDeadline = true;
                mDeadline =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(ms));
            }
        }
    }
}

void cSaveThreadDataWrite::execute() {
    // A request made without a record has nothing to write. A record dropped since is
    // still written: only its result has nowhere to go.
    if (!mbRecord) return;
    if (mbDeadline) {
        if (cSaveThread* thread = mSave.getSaveThread()) thread->sleepUntil(mDeadline);
    }
    mSave.write(mWork);
}

void cSaveThreadDataWrite::deliver() {
    if (auto record = mpRecord.lock()) record->mStatus = mWork.mStatus;
}

void cSaveThreadDataWrite::fail() {
    mWork.mStatus = sSave::STATUS_WRITE;
}

cSaveThreadDataRead::cSaveThreadDataRead(sSave& save,
                                         const std::vector<std::shared_ptr<sSave::READINFO_T>>& records)
    : mSave(save) {
    for (const auto& record : records) {
        if (!record) continue;
        mRecords.push_back(record);
        sSave::READINFO_T work;
        work.mVersion = record->mVersion;
        work.mFileName = record->mFileName;
        work.mIdentifier = record->mIdentifier;
        mWork.push_back(std::move(work));
    }
}

void cSaveThreadDataRead::execute() {
    std::vector<sSave::READINFO_T*> list;
    list.reserve(mWork.size());
    for (auto& work : mWork) list.push_back(&work);
    mSave.readAll(list);
}

void cSaveThreadDataRead::deliver() {
    for (size_t i = 0; i < mRecords.size(); ++i) {
        auto record = mRecords[i].lock();
        if (!record) continue;
        record->mStatus = mWork[i].mStatus;
        // A read that failed before unpacking leaves the previous bytes in place.
        if (!mWork[i].mData.empty()) record->mData = std::move(mWork[i].mData);
    }
}

void cSaveThreadDataRead::fail() {
    // The file being read when it failed and those after it were not read. Their
    // bytes are dropped: a file is delivered whole and checked, or not at all.
    for (auto& work : mWork) {
        if (work.mStatus == sSave::STATUS_SUCCESS) continue;
        if (work.mStatus == sSave::STATUS_NOT_DONE) {
            work.mStatus = sSave::STATUS_READ;
            work.mData.clear();
        }
    }
}

cSaveThreadDataDelete::cSaveThreadDataDelete(sSave& save, const std::shared_ptr<sSave::DELETEINFO_T>& record)
    : mSave(save), mpRecord(record) {
    if (record) mWork.mFileName = record->mFileName;
}

void cSaveThreadDataDelete::execute() {
    mSave.delete_(mWork);
}

void cSaveThreadDataDelete::deliver() {
    if (auto record = mpRecord.lock()) record->mStatus = mWork.mStatus;
}

void cSaveThreadDataDelete::fail() {
    mWork.mStatus = sSave::STATUS_DELETE;
}

cSaveThreadDataFind::cSaveThreadDataFind(sSave& save, const std::shared_ptr<sSave::FINDINFO_T>& record)
    : mSave(save), mpRecord(record) {
    if (!record) return;
    mWork.mMode = record->mMode;
    mWork.mFilter = record->mFilter;
}

void cSaveThreadDataFind::execute() {
    mSave.find(mWork);
}

void cSaveThreadDataFind::deliver() {
    auto record = mpRecord.lock();
    if (!record) return;
    record->mFoundName = mWork.mFoundName;
    record->mTimeStamp = mWork.mTimeStamp;
    record->mStatus = mWork.mStatus;
}

void cSaveThreadDataFind::fail() {
    mWork.mFoundName.clear();
    mWork.mTimeStamp = TIME_STAMP_T{};
    mWork.mStatus = sSave::STATUS_READ;
}

}  // namespace Vx
