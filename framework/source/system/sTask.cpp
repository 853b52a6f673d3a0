#include "system/sTask.h"

#include <algorithm>
#include <limits>

#include "device/threadEntry.h"
#include "platform/Clock.h"
#include "platform/Futex.h"
#include "platform/SystemInfo.h"
#include "system/JobCost.h"
#include "system/JobScope.h"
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

// A job thread that runs out of work watches for the next batch before it sleeps: the batches
// of one frame often follow each other within microseconds (a list's walk, the ground jobs and
// the ground step), and a thread that is awake joins a batch at no cost to the main thread. The
// watch is a short spin and nothing more: a thread that yields in a loop instead holds its core
// just the same on a machine with nothing else to run, and every microsecond it watches counts
// as the process's processor time. Past the spin it sleeps, and batches worth a wake-up wake it.
// The main thread waits for a batch's last runs the same way.
constexpr int64_t kIdleSpinNanoseconds = 6000;

// What waking a sleeping job thread costs: from the wake call to the thread's first claim.
// Measured with BM_JobThreadWake on this 8-core machine while other builds kept it loaded (load
// average about 25): median 49 us, mean 103 us, and the wake call itself about 10 us of the
// waking thread. The main thread wakes sleepers only for work well beyond this: a batch that
// ends sooner gains nothing from a wake-up, so it never pays for one.
constexpr float kWakeUpNanoseconds = 50000.0f;

// The job threads worth waking for a batch of this much work: the main thread and each thread
// woken should have two wake-ups' worth of it. A woken thread comes in about a wake-up after the
// call, and the jobs it takes run on a core that holds none of their data; with less work it
// costs the process more processor time (the wake-up, the cold jobs, its watch and its sleep)
// than it takes off the main thread. BM_CharacterFrameLoaded, a frame of 100 characters, spent
// 1.9 times the processor time of the same frame on one thread when threads were woken for one
// wake-up's worth each, 1.1 times with two.
uint32_t threadsWorthWaking(float work) {
    const float shares = work / (2.0f * kWakeUpNanoseconds);
    return shares >= 2.0f ? static_cast<uint32_t>(std::min(shares, 4096.0f)) - 1 : 0;
}

// Claims per worker and batch; see runLength.
constexpr uint32_t kRunsPerWorker = 4;
// The least work a claim should carry: below a microsecond or so a claim's share of the
// contended index costs as much as the work, so tiny jobs are taken many to a claim.
constexpr float kRunNanoseconds = 1500.0f;
// A job that runs on another core than the one that queued it takes its slot and its object's
// cache lines there, and the main thread takes them back when it queues or draws next: about
// 10 ns a job for the slot alone (BM_TaskJobs_Tiny against _OneThread, 18 against 6 ns a job)
// and 50-100 ns with a widget's lines (BM_HudWidgetFrame, 160 against 60 us a frame for 1,000
// jobs of 30 ns). Jobs cheaper than this run faster on the calling thread however many threads
// are free.
constexpr float kParallelJobNanoseconds = 150.0f;
// A batch expected to take less than this runs on the calling thread alone: a job thread
// joining it costs about this much (its claims, the batch's lines, the wait for its last run).
constexpr float kParallelNanoseconds = 3000.0f;
// Batches kept on the calling thread are timed one in this many per kind: a clock read costs
// 55 ns on this machine's virtual clock (kvm-clock), as much as a few of the jobs such a batch
// holds, and two per batch were 3 % of BM_HudWidgetFrame. A kind that grows heavier still
// reaches the threads, a few batches later.
constexpr uint32_t kTimedSerialRuns = 8;

constexpr uint64_t kNextMask = 0xFFFF;
constexpr uint32_t kCountShift = 16;
constexpr uint32_t kLengthShift = 32;
// Bits 48-63 of the batch word beside sTask::mBatch's three fields: the least run a claim takes.
constexpr uint32_t kLeastShift = 48;
static_assert(sTask::kJobCount <= kNextMask, "a batch's count and next slot share one word");

// What reading the clock twice adds to a timed stretch, taken once as the least of a few
// back-to-back readings. A run of one or two quick jobs is mostly this: on a machine whose clock
// is slow to read it would make quick jobs look dear and keep them on the threads for good.
int64_t clockReadNanoseconds() {
    static const int64_t cost = [] {
        int64_t least = std::numeric_limits<int64_t>::max();
        for (int i = 0; i < 32; ++i) {
            const int64_t a = platform::getCounter();
            least = std::min(least, platform::getCounter() - a);
        }
        return std::max<int64_t>(least, 0);
    }();
    return cost;
}

// Nanoseconds a job of `jobs` timed from `start`, without the clock's own cost; never zero, so
// the estimate always takes it (a zero reads as "not measured").
float timedPerJob(int64_t start, uint32_t jobs) {
    const int64_t spent = platform::getCounter() - start - clockReadNanoseconds();
    return std::max(static_cast<float>(spent), 1.0f) / static_cast<float>(std::max(jobs, 1u));
}

inline uint32_t wordNext(uint64_t word) {
    return static_cast<uint32_t>(word & kNextMask);
}
inline uint32_t wordCount(uint64_t word) {
    return static_cast<uint32_t>((word >> kCountShift) & kNextMask);
}
inline uint32_t wordLength(uint64_t word) {
    return static_cast<uint32_t>((word >> kLengthShift) & kNextMask);
}
inline uint32_t wordLeast(uint64_t word) {
    return static_cast<uint32_t>((word >> kLeastShift) & kNextMask);
}

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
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

sTask::sTask(uint32_t processorCount)
    : mMainThreadId(std::this_thread::get_id()), mJobs(std::make_unique<std::array<cJobWork, kJobCount>>()) {
    // A machine that reports no processor still has the one running this code.
    mProcessorCount = processorCount != 0 ? processorCount : platform::getProcessorCount();
    if (mProcessorCount == 0) mProcessorCount = 1;

    // A scheduler may be given more processors than this process can use (a machine shared with
    // other work): its extra job threads take turns instead of crowding the processors.
    const uint32_t usable = platform::getProcessorCount();
    mMaxAwake = std::max<uint32_t>(1, std::min(mProcessorCount, usable) - 1);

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
    VX_LOG("Job Thread Count %d", static_cast<int>(mProcessorCount));
}

sTask::~sTask() {
    mMainJobThread.reset();
    for (auto& thread : mJobThreads) thread->mbQuit.store(true);
    mWakeWord.fetch_add(1);
    platform::futexWake(mWakeWord, static_cast<int>(mJobThreads.size()));
    for (auto& thread : mJobThreads) thread->mThread.join();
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
    mPhase = 0;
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
    mPhase = 1;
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
    mPhase = 2;
    walkLists(&cTotInfo::mPhaseC, true, [this](Task* task) {
        const uint8_t state = task->getState();
        if (state == Task::STATE_NEW) startOnMainThread(task);
        if (state == Task::STATE_NEW || state == Task::STATE_LIVE) queueUpdate(task, callUpdateC);
    });
}

void sTask::draw() {
    // Draw registrations are held per thread through the phase and merged once at its end.
    const uint32_t outer = JobScope::exchange(JobScope::kDrawPhase);
    for (auto& list : mLists) {
        for (Task* task : list) {
            if (task->getState() == Task::STATE_LIVE) task->draw();
        }
    }
    JobScope::exchange(outer);
    JobScope::flush();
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
    // What this thread registered before the batch goes ahead of the batch's jobs.
    JobScope::flush();
    mbInBatch = true;
    if (mJobCount == 1 || mJobThreads.empty() || serial || mbSingleTask) {
        runSerial();
    } else {
        const uint32_t kind = jobKind();
        float& cost = mJobCost[kind];
        float measured = 0.0f;
        if (cost > 0.0f &&
            (cost < kParallelJobNanoseconds || cost * static_cast<float>(mJobCount) < kParallelNanoseconds)) {
            // Measured now and then, so that a kind of batch that grows heavier goes back to the
            // threads.
            if (++mSerialRuns[kind] % kTimedSerialRuns != 0) {
                runSerial();
            } else {
                const int64_t start = platform::getCounter();
                runSerial();
                measured = timedPerJob(start, mJobCount);
            }
        } else {
            measured = runBatchOnThreads(cost);
        }
        cost = nextJobCost(cost, measured);
    }
    mJobCount = 0;
    mbInBatch = false;
    // Every job has ended: their registrations merge in slot order, as one thread would have
    // made them.
    JobScope::flush();
}

uint32_t sTask::jobKind() const {
    return mbWalking ? mPhase * kListCount + mWalkList : 3 * kListCount;
}

void sTask::runSerial() {
    const std::array<cJobWork, kJobCount>& jobs = *mJobs;
    const uint32_t outer = JobScope::position();
    for (uint32_t i = 0; i < mJobCount; ++i) {
        JobScope::exchange(i);
        // A job that throws is that job's failure alone: the batch and the thread go on.
        runGuarded("a job", [&] { jobs[i].run(); });
    }
    JobScope::exchange(outer);
}

uint32_t sTask::runLength(uint32_t count, float nsPerJob) const {
    const uint32_t workers = static_cast<uint32_t>(mJobThreads.size()) + 1;
    uint32_t length = count / (workers * kRunsPerWorker);
    if (nsPerJob > 0.0f) length = std::max(length, static_cast<uint32_t>(kRunNanoseconds / nsPerJob));
    return std::clamp<uint32_t>(length, 1, count);
}

bool sTask::claimRun(uint32_t maxLength, uint32_t& first, uint32_t& end, uint32_t& count) {
    // Two claims per worker of what is left: the threads that may run at once and the main one.
    // Read from values set before the first job thread started (the thread list grows while
    // the first threads already run).
    const uint32_t divisor = 2 * (std::min(mProcessorCount - 1, mMaxAwake) + 1);
    uint64_t word = mBatch.load(std::memory_order_acquire);
    for (;;) {
        count = wordCount(word);
        const uint32_t next = wordNext(word);
        if (next >= count) return false;
        const uint32_t left = count - next;
        // Runs shrink as the batch empties, down to the least worth a claim, so the workers end
        // together instead of waiting out one long last run.
        const uint32_t guided =
            std::clamp(left / divisor, std::max(wordLeast(word), 1u), std::max(wordLength(word), 1u));
        const uint32_t length = std::min(maxLength != 0 ? maxLength : guided, left);
        // Acquire: a successful claim sees the slots the main thread wrote before it published
        // the batch (every claim continues the release sequence of that store).
        if (mBatch.compare_exchange_weak(word, word + length, std::memory_order_acq_rel,
                                         std::memory_order_acquire)) {
            first = next;
            end = next + length;
            return true;
        }
    }
}

void sTask::runRun(uint32_t first, uint32_t end, uint32_t count) {
    const std::array<cJobWork, kJobCount>& jobs = *mJobs;
    const uint32_t outer = JobScope::position();
    for (uint32_t i = first; i < end; ++i) {
        JobScope::exchange(i);
        runGuarded("a job", [&] { jobs[i].run(); });
    }
    JobScope::exchange(outer);
    // The run that completes the batch wakes the main thread if it went to sleep waiting.
    // Sequentially consistent with the main thread's flag and second look (waitForBatch):
    // either it sees this count or this sees its flag.
    if (mJobsDone.fetch_add(end - first) + (end - first) == count && mCallerAsleep.load() != 0) {
        platform::futexWake(mJobsDone, 1);
    }
}

bool sTask::hasUnclaimedJobs() const {
    // Sequentially consistent for the sleeper's last look (threadMain).
    const uint64_t word = mBatch.load();
    return wordNext(word) < wordCount(word);
}

void sTask::wakeSleepers(uint32_t wanted) {
    // The threads that are awake watch for batches and join this one by themselves; sleepers
    // are woken only into the places left, so no more job threads run than there are
    // processors beside this one.
    const uint32_t sleepers = mSleepers.load();
    const uint32_t awake = std::min(mAwake.load(), mMaxAwake);
    if (wanted <= awake || sleepers == 0) return;
    const uint32_t wake = std::min({wanted - awake, sleepers, mMaxAwake - awake});
    if (wake == 0) return;
    mWakeWord.fetch_add(1);
    platform::futexWake(mWakeWord, static_cast<int>(wake));
}

float sTask::runBatchOnThreads(float nsPerJob) {
    const uint32_t count = mJobCount;
    const uint32_t length = runLength(count, nsPerJob);
    // The batch is published with its first run already the main thread's, so the main thread
    // times some of every batch's jobs. Job threads watching for work would otherwise take every
    // run of a small batch before the main thread claims one, leave the estimate as it was, and
    // a kind whose first batch ran slow (a cold start) would stay on the threads for good. With
    // no estimate yet that run is one slot: a batch of a few long jobs then wakes the sleepers
    // after one job instead of after a whole run.
    const uint32_t own = nsPerJob > 0.0f ? length : 1;
    // The least run worth a claim, for the claims' shrinking lengths.
    const uint32_t least =
        nsPerJob > 0.0f ? std::clamp<uint32_t>(static_cast<uint32_t>(kRunNanoseconds / nsPerJob), 1, length)
                        : 1;
    mJobsDone.store(0, std::memory_order_relaxed);
    // Sequentially consistent, and before the sleeper count is read: a job thread about to
    // sleep counts itself first and then looks for a batch (threadMain), so either it sees
    // this one or it is counted here.
    mBatch.store(static_cast<uint64_t>(least) << kLeastShift | static_cast<uint64_t>(length) << kLengthShift |
                 static_cast<uint64_t>(count) << kCountShift | own);

    // Sleeping job threads are woken for work well beyond a wake-up, only as many as the work is
    // worth (threadsWorthWaking).
    const uint32_t runs = (count + length - 1) / length;
    bool decided = mSleepers.load() == 0 || runs < 2;
    if (!decided && nsPerJob > 0.0f) {
        decided = true;
        // The main thread takes one of the runs itself.
        wakeSleepers(std::min(runs - 1, threadsWorthWaking(nsPerJob * static_cast<float>(count))));
    }
    // The jobs' own cost, as a serial batch measures it: the claims that follow, contended by
    // the job threads, and the wake-ups are the hand-off's cost, not the jobs'.
    const int64_t start = platform::getCounter();
    runRun(0, own, count);
    const float perJob = timedPerJob(start, own);
    if (!decided) {
        const uint32_t left = count - std::min(wordNext(mBatch.load(std::memory_order_relaxed)), count);
        const uint32_t runsLeft = (left + length - 1) / length;
        if (runsLeft > 1)
            wakeSleepers(std::min(runsLeft - 1, threadsWorthWaking(perJob * static_cast<float>(left))));
    }
    uint32_t first = 0;
    uint32_t end = 0;
    uint32_t batchCount = 0;
    while (claimRun(0, first, end, batchCount)) runRun(first, end, batchCount);
    waitForBatch(count);
    return perJob;
}

void sTask::waitForBatch(uint32_t count) {
    // Runs still in progress on job threads: usually a fraction of a microsecond away. A run
    // that takes longer (or a job thread the system has put aside) is waited for asleep.
    const int64_t start = platform::getCounter();
    for (uint32_t i = 1;; ++i) {
        if (mJobsDone.load(std::memory_order_acquire) == count) return;
        cpuRelax();
        if ((i & 15) == 0 && platform::getCounter() - start >= kIdleSpinNanoseconds) break;
    }
    for (;;) {
        mCallerAsleep.store(1);
        const uint32_t done = mJobsDone.load();
        if (done == count) break;
        platform::futexWait(mJobsDone, done);
    }
    mCallerAsleep.store(0, std::memory_order_relaxed);
    // Pairs with the release of every run's count, so the jobs' writes are visible here.
    (void)mJobsDone.load(std::memory_order_acquire);
}

bool sTask::watchForBatch(const cJobThread* thread) const {
    const int64_t start = platform::getCounter();
    for (uint32_t i = 1;; ++i) {
        if (hasUnclaimedJobs() || thread->mbQuit.load(std::memory_order_relaxed)) return true;
        cpuRelax();
        if ((i & 15) == 0 && platform::getCounter() - start >= kIdleSpinNanoseconds) return false;
    }
}

bool sTask::takeAwakePlace() {
    uint32_t awake = mAwake.load();
    while (awake < mMaxAwake) {
        if (mAwake.compare_exchange_weak(awake, awake + 1)) return true;
    }
    return false;
}

bool sTask::sleepForPlace(const cJobThread* thread) {
    for (;;) {
        // Counted before the last look (see runBatchOnThreads); the word is read before it too,
        // so a wake-up that comes after the look makes the sleep return at once. A batch with
        // work left keeps the thread up only when there is a place for it: the threads awake
        // and the main thread take every run without it.
        mSleepers.fetch_add(1);
        const uint32_t word = mWakeWord.load();
        const bool wanted = hasUnclaimedJobs() && mAwake.load() < mMaxAwake;
        if (!wanted && !thread->mbQuit.load()) platform::futexWait(mWakeWord, word);
        mSleepers.fetch_sub(1);
        if (thread->mbQuit.load()) return false;
        if (takeAwakePlace()) return true;
    }
}

void sTask::threadMain(cJobThread* thread) {
    uint32_t first = 0;
    uint32_t end = 0;
    uint32_t count = 0;
    bool awake = takeAwakePlace() || sleepForPlace(thread);
    while (awake) {
        while (claimRun(0, first, end, count)) runRun(first, end, count);
        if (thread->mbQuit.load()) break;
        if (watchForBatch(thread)) continue;
        mAwake.fetch_sub(1);
        awake = sleepForPlace(thread);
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
