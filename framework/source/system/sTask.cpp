#include "system/sTask.h"

#include <algorithm>

#include "device/threadEntry.h"
#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "system/ThreadGuard.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

void callUpdateA(void* object) {
    static_cast<Task*>(object)->updateA();
}
void callUpdateC(void* object) {
    static_cast<Task*>(object)->updateC();
}

// How long a waiter watches its flag before it sleeps on the event. It spans the main
// thread's work between the batches of one frame (a phase-B walk, the draw phase's queueing,
// copying vertices out), so the job threads stay awake from one batch to the next: waking a
// sleeping thread costs the main thread a system call and the batch tens of microseconds.
constexpr int64_t kSpinNanoseconds = 150000;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Watches the flag for a short while; true when it came up meanwhile.
bool spinFor(const std::atomic<bool>& flag) {
    const int64_t end = platform::getCounter() + kSpinNanoseconds;
    for (uint32_t i = 1;; ++i) {
        if (flag.load(std::memory_order_acquire)) return true;
        cpuRelax();
        if ((i & 63) == 0) {
            if (platform::getCounter() >= end) return false;
            std::this_thread::yield();
        }
    }
}

}  // namespace

void cJobWork::run() const {
    switch (mArgCount) {
        case 0:
            if (mpFunc0) mpFunc0(mpObject);
            break;
        case 1:
            if (mpFunc1) mpFunc1(mpObject, mArg0);
            break;
        case 2:
            if (mpFunc2) mpFunc2(mpObject, mArg0, mArg1);
            break;
        default:
            break;
    }
}

void cJobThread::raiseStart() {
    mbDone.store(false, std::memory_order_relaxed);
    mbStart.store(true, std::memory_order_release);
}

void cJobThread::signalStart() {
    // A thread that took the raised flag and finished already may have set its done event:
    // clearing it here loses nothing, because waitDone reads the flag first.
    mDoneEvent.reset();
    mStartEvent.set();
}

void cJobThread::signalDone() {
    mbDone.store(true, std::memory_order_release);
    mDoneEvent.set();
}

void cJobThread::waitStart() {
    // An event left set by a signal the spin already took only wakes the loop once more.
    if (!spinFor(mbStart)) {
        while (!mbStart.load(std::memory_order_acquire)) mStartEvent.wait();
    }
    mbStart.store(false, std::memory_order_relaxed);
}

void cJobThread::waitDone() {
    if (spinFor(mbDone)) return;
    while (!mbDone.load(std::memory_order_acquire)) mDoneEvent.wait();
}

sTask::sTask(uint32_t processorCount)
    : mMainThreadId(std::this_thread::get_id()), mJobs(std::make_unique<std::array<cJobWork, kJobCount>>()) {
    // A machine that reports no processor still has the one running this code.
    mProcessorCount = processorCount != 0 ? processorCount : platform::getProcessorCount();
    if (mProcessorCount == 0) mProcessorCount = 1;

    mMainJobThread = std::make_unique<cJobThread>();
    mJobThreads.reserve(mProcessorCount - 1);
    for (uint32_t i = 1; i < mProcessorCount; ++i) {
        auto thread = std::make_unique<cJobThread>();
        cJobThread* raw = thread.get();
        raw->mThread = Zarnik::startThread([this, raw] {
            setThreadName("Job Thread");
            threadMain(raw);
        });
        mJobThreads.push_back(std::move(thread));
    }
    // Each thread signals done once as it begins. Taken here, that first signal
    // cannot be mistaken later for the end of a batch the thread has not run.
    for (auto& thread : mJobThreads) thread->waitDone();
    VX_LOG("Job Thread Count %d", static_cast<int>(mProcessorCount));
}

sTask::~sTask() {
    mMainJobThread.reset();
    for (auto& thread : mJobThreads) {
        thread->mbQuit.store(true);
        thread->raiseStart();
        thread->signalStart();
        thread->mThread.join();
    }
    mJobThreads.clear();
    mJobCount = 0;
    killAll();
    for (auto& list : mLists) {
        for (Task* task : list) delete task;
        list.clear();
    }
    // Tasks added but never taken into a list are owned here too.
    for (const PendingAdd& add : mPendingAdds) delete add.mpTask;
    mPendingAdds.clear();
    mPendingMoves.clear();
}

bool sTask::add(Task* task, uint8_t list, bool atBack) {
    if (!task) {
        VX_ERROR("sTask::add: null task");
        return false;
    }
    if (list >= kListCount) {
        VX_ERROR("sTask::add: task list %d out of range", static_cast<int>(list));
        return false;
    }
    cScopedLock lock(this);
    task->mList = list;
    mPendingAdds.push_back({task, atBack});
    return true;
}

bool sTask::moveToList(Task* task, uint8_t list) {
    if (!task || list >= kListCount) {
        VX_ERROR("sTask::moveToList: bad task or task list %d", static_cast<int>(list));
        return false;
    }
    cScopedLock lock(this);
    mPendingMoves.push_back({task, list});
    return true;
}

void sTask::applyAdds() {
    cScopedLock lock(this);
    for (const PendingAdd& add : mPendingAdds) {
        std::deque<Task*>& list = mLists[add.mpTask->mList];
        if (add.mbAtBack) {
            list.push_back(add.mpTask);
        } else {
            list.push_front(add.mpTask);
        }
    }
    mPendingAdds.clear();
}

void sTask::applyMoves() {
    // Moves are queued under the lock by any thread; take them out under it too.
    std::vector<PendingMove> moves;
    {
        cScopedLock lock(this);
        moves.swap(mPendingMoves);
    }
    for (const PendingMove& move : moves) {
        Task* task = move.mpTask;
        // A task still waiting in the additions has no list entry yet; its move is dropped.
        if (task->mList >= kListCount) continue;
        std::deque<Task*>& from = mLists[task->mList];
        auto it = std::find(from.begin(), from.end(), task);
        if (it == from.end()) continue;
        from.erase(it);
        task->mList = move.mList;
        mLists[move.mList].push_back(task);
    }
    // Hand the emptied buffer back so queueing moves does not allocate every frame.
    moves.clear();
    cScopedLock lock(this);
    if (mPendingMoves.empty()) mPendingMoves.swap(moves);
}

bool sTask::isHeld(const Task* task) const {
    return task->mbSuspended || (task->mbPausable && mbPause);
}

void sTask::startOnMainThread(Task* task) {
    // A task reaching phase B or C new has missed phase A: it catches up here.
    task->mDeltaTime = task->getDeltaTime();
    task->mState.store(Task::STATE_LIVE, std::memory_order_relaxed);
    task->start();
    task->updateA();
    task->updateB();
}

void sTask::updateFrame() {
    updateA();
    applyAdds();
    updateB();
    applyAdds();
    updateC();
}

void sTask::updateA() {
    applyMoves();
    applyAdds();
    mJobCount = 0;
    mbWalking = true;
    for (uint8_t l = 0; l < kListCount; ++l) {
        cTotInfo& info = mTotInfo[l];
        std::deque<Task*>& list = mLists[l];
        mWalkList = l;
        if (mbTiming) info.mPhaseA.begin();
        if (!info.mbSkip) {
            // Dead tasks are deleted as the walk passes them, closing the gap in place. Tasks
            // added meanwhile wait in the queue, so the iterators stay valid.
            auto kept = list.begin();
            for (auto it = list.begin(); it != list.end(); ++it) {
                Task* task = *it;
                const uint8_t state = task->getState();
                if (state == Task::STATE_DEAD) {
                    delete task;
                    continue;
                }
                if (!isHeld(task)) {
                    task->mDeltaTime = task->getDeltaTime();
                    if (state == Task::STATE_NEW) {
                        task->mState.store(Task::STATE_LIVE, std::memory_order_relaxed);
                        task->start();
                        queueUpdate(task, callUpdateA);
                    } else if (state == Task::STATE_LIVE) {
                        queueUpdate(task, callUpdateA);
                    }
                }
                // Read again: start may have killed the task.
                if (task->getState() == Task::STATE_DYING) {
                    task->mState.store(Task::STATE_DEAD, std::memory_order_relaxed);
                }
                if (kept != it) *kept = task;
                ++kept;
            }
            list.erase(kept, list.end());
        }
        runJobs(!info.mbParallel);
        if (mbTiming) {
            info.mPhaseA.stop(static_cast<uint16_t>(list.size()));
            info.mPhaseA.closeFrame();
        }
    }
    mbWalking = false;
}

template <class Step>
void sTask::walkLists(cPerformanceCounterBase cTotInfo::*counter, bool runBatches, Step step) {
    mbWalking = true;
    for (uint8_t l = 0; l < kListCount; ++l) {
        cTotInfo& info = mTotInfo[l];
        std::deque<Task*>& list = mLists[l];
        mWalkList = l;
        if (mbTiming) (info.*counter).begin();
        if (!info.mbSkip) {
            // Tasks added meanwhile wait in the queue, so the list keeps its size and its
            // iterators.
            for (Task* task : list) {
                if (!isHeld(task)) step(task);
            }
        }
        if (runBatches) runJobs(!info.mbParallel);
        if (mbTiming) {
            (info.*counter).stop(static_cast<uint16_t>(list.size()));
            (info.*counter).closeFrame();
        }
    }
    mbWalking = false;
}

void sTask::updateB() {
    walkLists(&cTotInfo::mPhaseB, false, [this](Task* task) {
        const uint8_t state = task->getState();
        if (state == Task::STATE_NEW) {
            startOnMainThread(task);
        } else if (state == Task::STATE_LIVE) {
            task->updateB();
        }
    });
}

void sTask::updateC() {
    mJobCount = 0;
    walkLists(&cTotInfo::mPhaseC, true, [this](Task* task) {
        const uint8_t state = task->getState();
        if (state == Task::STATE_NEW) startOnMainThread(task);
        if (state == Task::STATE_NEW || state == Task::STATE_LIVE) queueUpdate(task, callUpdateC);
    });
}

void sTask::draw() {
    for (auto& list : mLists) {
        for (Task* task : list) {
            if (task->getState() == Task::STATE_LIVE) task->draw();
        }
    }
}

void sTask::queueUpdate(Task* task, JobFunc0 func) {
    if (mJobCount >= kJobCount) runJobs(!mTotInfo[mWalkList].mbParallel);
    cJobWork& job = (*mJobs)[mJobCount++];
    job.mpObject = task;
    job.mpFunc0 = func;
    job.mArgCount = 0;
}

bool sTask::prepareSlot() {
    if (!isMainThread() || mbInBatch) return false;
    if (mJobCount >= kJobCount) runJobs(mbWalking && !mTotInfo[mWalkList].mbParallel);
    return true;
}

void sTask::addJob(void* object, JobFunc0 func) {
    if (!prepareSlot()) {
        if (func) func(object);
        return;
    }
    cJobWork& job = (*mJobs)[mJobCount++];
    job.mpObject = object;
    job.mpFunc0 = func;
    job.mArgCount = 0;
}

void sTask::addJob(void* object, JobFunc1 func, uint64_t a) {
    if (!prepareSlot()) {
        if (func) func(object, a);
        return;
    }
    cJobWork& job = (*mJobs)[mJobCount++];
    job.mpObject = object;
    job.mpFunc1 = func;
    job.mArgCount = 1;
    job.mArg0 = a;
}

void sTask::addJob(void* object, JobFunc2 func, uint64_t a, uint64_t b) {
    if (!prepareSlot()) {
        if (func) func(object, a, b);
        return;
    }
    cJobWork& job = (*mJobs)[mJobCount++];
    job.mpObject = object;
    job.mpFunc2 = func;
    job.mArgCount = 2;
    job.mArg0 = a;
    job.mArg1 = b;
}

void sTask::runJobs(bool serial) {
    if (mJobCount == 0) return;
    if (!isMainThread() || mbInBatch) {
        // The batch in progress runs what is queued; a nested run would restart its index.
        VX_ERROR("sTask::runJobs: called from a job or another thread than the main one");
        return;
    }
    mbInBatch = true;
    mNextJob.exchange(0);
    if (mJobCount == 1 || mJobThreads.empty() || serial || mbSingleTask) {
        workerLoop();
    } else {
        const size_t woken = std::min<size_t>(mJobThreads.size(), mJobCount - 1);
        // Every flag first, so the threads still watching theirs start at once instead of
        // after the events of the sleeping ones before them.
        for (size_t i = 0; i < woken; ++i) mJobThreads[i]->raiseStart();
        for (size_t i = 0; i < woken; ++i) mJobThreads[i]->signalStart();
        workerLoop();
        for (size_t i = 0; i < woken; ++i) mJobThreads[i]->waitDone();
    }
    mJobCount = 0;
    mbInBatch = false;
}

void sTask::workerLoop() {
    const uint32_t count = mJobCount;
    const std::array<cJobWork, kJobCount>& jobs = *mJobs;
    for (;;) {
        const uint32_t i = mNextJob.fetch_add(1);
        if (i >= count) break;
        // A job that throws is that job's failure alone: the batch and the thread go on.
        runGuarded("a job", [&] { jobs[i].run(); });
    }
}

void sTask::threadMain(cJobThread* thread) {
    for (;;) {
        thread->signalDone();
        if (thread->mbQuit.load()) break;
        thread->waitStart();
        workerLoop();
    }
}

void sTask::sendMessage(const TASK_MESSAGE_T& message, uint8_t list) {
    if (list != kAllLists && list >= kListCount) {
        VX_ERROR("sTask::sendMessage: task list %d out of range", static_cast<int>(list));
        return;
    }
    const uint8_t first = list == kAllLists ? 0 : list;
    const uint8_t last = list == kAllLists ? kListCount - 1 : list;
    for (uint32_t l = first; l <= last; ++l) {
        // Indexed, because a receiver may add tasks (they wait in the queue) but not remove any.
        std::deque<Task*>& tasks = mLists[l];
        for (size_t i = 0; i < tasks.size(); ++i) Task::sendMessage(tasks[i], message);
    }
}

void sTask::killAll() {
    for (auto& list : mLists) {
        for (Task* task : list) {
            if (task->getState() < Task::STATE_DYING) task->kill();
        }
    }
}

}  // namespace Vx
