#include "file/cDearchiveThread.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "device/threadEntry.h"
#include "file/cFileContents.h"
#include "file/sFile.h"
#include "system/Hash.h"
#include "system/ThreadGuard.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

struct PendingTable {
    std::mutex mMutex;
    std::condition_variable mGone;
    std::unordered_map<uint32_t, int32_t> mRows;
};

PendingTable& pendingTable() {
    static PendingTable table;
    return table;
}

thread_local bool tOnWorker = false;

}  // namespace

cDearchiveThread::cDearchiveThread(sFile& owner) : mOwner(owner) {
    mThread = Zarnik::startThread([this] {
        tOnWorker = true;
        setThreadName("Dearchive Thread");
        run();
    });
}

cDearchiveThread::~cDearchiveThread() {
    mQuit.store(1);
    mWake.set();
    mThread.join();
}

void cDearchiveThread::addPending(uint32_t archiveHandle) {
    PendingTable& table = pendingTable();
    std::lock_guard<std::mutex> lock(table.mMutex);
    ++table.mRows[archiveHandle];
}

void cDearchiveThread::finishPending(uint32_t archiveHandle) {
    PendingTable& table = pendingTable();
    std::lock_guard<std::mutex> lock(table.mMutex);
    auto row = table.mRows.find(archiveHandle);
    if (row == table.mRows.end()) return;
    if (--row->second <= 0) {
        table.mRows.erase(row);
        table.mGone.notify_all();
    }
}

void cDearchiveThread::waitMembers(uint32_t archiveHandle) {
    PendingTable& table = pendingTable();
    std::unique_lock<std::mutex> lock(table.mMutex);
    table.mGone.wait(lock, [&] { return table.mRows.find(archiveHandle) == table.mRows.end(); });
}

bool cDearchiveThread::hasPending(uint32_t archiveHandle) {
    PendingTable& table = pendingTable();
    std::lock_guard<std::mutex> lock(table.mMutex);
    return table.mRows.find(archiveHandle) != table.mRows.end();
}

bool cDearchiveThread::isWorkerThread() {
    return tOnWorker;
}

void cDearchiveThread::add(const JOB_T& job) {
    // Counted before it is queued, so a worker can never finish a member whose row
    // does not exist yet.
    addPending(job.mpArchive->getHandle());
    {
        platform::ScopedLock lock(mQueueLock);
        mQueue.push_back(job);
    }
    mWake.set();
}

int32_t cDearchiveThread::registerMember(sFile& owner, const JOB_T& job) {
    const cPath path(job.mpEntry->mName);
    if (job.mSize == 0) {
        VX_WARNING("File Size is 0 [%s]", path.getFullPath().c_str());
        return -1;
    }
    if (path.empty()) return -1;  // a name that climbs out of the data root (logged by cPath)

    const sFile::REGIST_T regist = owner.registerEntry(path, hashPath(path.getFullPath()), 1, job.mSize);
    // Another archive (or a plain read) registered the path first: this archive shares
    // its entry, by handle only, since that reader may still fail and drop it.
    if (!regist.mbNew) return regist.mHandle;

    cFileContents* entry = regist.mpEntry;
    entry->mbFromArchive = 1;
    bool made = false;
    runGuarded("an archive member", [&] { made = entry->createBuffer(); });
    if (!made) {
        owner.failEntry(entry);
        return -1;
    }
    std::memcpy(entry->mpBuffer, job.mpData, std::min<uint64_t>(job.mSize, entry->mSize));
    return owner.buildResource(entry) ? regist.mHandle : -1;
}

void cDearchiveThread::run() {
    for (;;) {
        mWake.wait();
        if (mQuit.load()) return;
        for (;;) {
            JOB_T job;
            {
                platform::ScopedLock lock(mQueueLock);
                if (mQueue.empty()) break;
                job = mQueue.front();
            }
            const uint32_t archiveHandle = job.mpArchive->getHandle();
            runGuarded("an archive member", [&] {
                const int32_t handle = registerMember(mOwner, job);
                if (handle != -1) job.mpArchive->addMember(static_cast<uint32_t>(handle));
            });
            // The last touch of the archive: once its row is gone the reader moves on.
            finishPending(archiveHandle);

            platform::ScopedLock lock(mQueueLock);
            mQueue.pop_front();
            if (mQueue.empty() || mQuit.load()) break;
        }
    }
}

}  // namespace Vx
