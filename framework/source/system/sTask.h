#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Thread.h"
#include "system/Singleton.h"
#include "system/Task.h"
#include "system/cPerformanceCounterBase.h"

namespace Vx {

using JobFunc0 = void (*)(void* object);
using JobFunc1 = void (*)(void* object, uint64_t a);
using JobFunc2 = void (*)(void* object, uint64_t a, uint64_t b);

// One job slot: a function called with its object and 0, 1 or 2 arguments.
class cJobWork : public Object {
public:
    void* mpObject = nullptr;
    union {
        JobFunc0 mpFunc0;
        JobFunc1 mpFunc1;
        JobFunc2 mpFunc2;
    };
    uint8_t mArgCount = 0;
    uint64_t mArg0 = 0;
    uint64_t mArg1 = 0;

    cJobWork() : mpFunc0(nullptr) {}
    void run() const;
};

// A job thread. It takes runs of job slots while a batch has any unclaimed, watches for the
// next batch for a short while when it runs out, and then sleeps until a batch wakes it. Only
// as many job threads as the machine has processors beside the main thread's are awake at
// once; the others sleep even while a batch has work left.
class cJobThread : public Object {
public:
    platform::Thread mThread;
    std::atomic<bool> mbQuit{false};
};

// Per-list settings and timing.
class cTotInfo : public Object {
public:
    std::string mName;
    bool mbSkip = false;     // phases A, B and C leave the whole list alone
    bool mbParallel = true;  // clear: the list's jobs run on the main thread
    cPerformanceCounterBase mPhaseA;
    cPerformanceCounterBase mPhaseB;
    cPerformanceCounterBase mPhaseC;
    cPerformanceCounterBase mDraw;
};

// The task scheduler: 32 ordered task lists, the three update phases of a frame,
// the draw phase, task messages, and the job threads with their shared job array.
//
// Threads: everything here belongs to the main thread (the one that constructed
// the scheduler) except add and moveToList, which any thread may call.
class sTask : public Singleton, public GlobalInstance<sTask> {
public:
    static constexpr uint32_t kListCount = 32;
    static constexpr uint32_t kJobCount = 4096;
    static constexpr uint8_t kAllLists = 255;

    // processorCount 0 asks the system. One job thread is started per processor
    // beyond the first; the main thread is the other worker.
    explicit sTask(uint32_t processorCount = 0);
    ~sTask() override;

    // Queues the task for its list; it enters the list when the additions are next
    // applied. atBack false puts it at the front. Returns false for a bad task or list.
    bool add(Task* task, uint8_t list, bool atBack = true);
    // Queues a move to another list, applied at the start of the next phase A.
    bool moveToList(Task* task, uint8_t list);
    void applyAdds();
    void applyMoves();

    // One frame of task updates: phase A, the additions made in it, phase B, the
    // additions made in it, phase C. The application's updateTasks calls this once a frame.
    void updateFrame();
    void updateA();
    void updateB();
    void updateC();
    // The draw phase: every live task of lists 0 to 31 in order.
    void draw();

    // Queues a job. When the array is full, the jobs already queued run first (with
    // the serial choice of the list being walked), so no job is ever dropped. Called
    // from a job or from another thread than the main one, the job runs at once on the
    // calling thread instead, because the array belongs to the main thread's batch.
    void addJob(void* object, JobFunc0 func);
    void addJob(void* object, JobFunc1 func, uint64_t a);
    void addJob(void* object, JobFunc2 func, uint64_t a, uint64_t b);
    // Runs the queued jobs and empties the array; returns when every one has ended. Serial,
    // the single-task flag, one job or no job threads: in slot order on the calling thread.
    // Otherwise the threads that are free share the batch, unless the jobs of this list and
    // phase have proved too small to gain from it (then the calling thread runs them in order).
    void runJobs(bool serial);
    uint32_t getJobCount() const { return mJobCount; }

    // list 255 addresses every list. Main thread only; task states are not tested.
    void sendMessage(const TASK_MESSAGE_T& message, uint8_t list);
    void killAll();

    uint32_t getProcessorCount() const { return mProcessorCount; }
    uint32_t getJobThreadCount() const { return static_cast<uint32_t>(mJobThreads.size()); }
    const std::deque<Task*>& getList(uint8_t list) const { return mLists[list]; }
    cTotInfo& getTotInfo(uint8_t list) { return mTotInfo[list]; }
    const cTotInfo& getTotInfo(uint8_t list) const { return mTotInfo[list]; }

    float getTimeScale() const { return mTimeScale; }
    void setTimeScale(float scale) { mTimeScale = scale; }
    bool isPause() const { return mbPause; }
    void setPause(bool pause) { mbPause = pause; }
    bool isSingleTask() const { return mbSingleTask; }
    void setSingleTask(bool single) { mbSingleTask = single; }
    bool isTiming() const { return mbTiming; }
    void setTiming(bool timing) { mbTiming = timing; }

    bool isMainThread() const { return std::this_thread::get_id() == mMainThreadId; }

private:
    struct PendingAdd {
        Task* mpTask;
        bool mbAtBack;
    };
    struct PendingMove {
        Task* mpTask;
        uint8_t mList;
    };

    bool isHeld(const Task* task) const;
    bool prepareSlot();
    void queueUpdate(Task* task, JobFunc0 func);
    void startOnMainThread(Task* task);
    // The main-thread walk of phases B and C: every list in order (timed with the given
    // counter), each task not held back handed to step; with runBatches the list's queued
    // jobs run before the next list starts.
    template <class Step>
    void walkLists(cPerformanceCounterBase cTotInfo::*counter, bool runBatches, Step step);
    // Slots a claim takes in a batch of count jobs expected to cost nsPerJob each (0: not
    // known yet): several claims per worker, so the workers even out, but each worth a
    // stretch of work, so tiny jobs do not queue on the shared index.
    uint32_t runLength(uint32_t count, float nsPerJob) const;
    // Claims the next run of the published batch (at most maxLength slots; 0: the batch's run
    // length); false when none is left. first is the run's first slot, end one past its last,
    // count the batch's job count.
    bool claimRun(uint32_t maxLength, uint32_t& first, uint32_t& end, uint32_t& count);
    // The kind of the batch being run, for its cost estimate: per phase and list, or the
    // batches run outside the phases.
    uint32_t jobKind() const;
    // Runs slots [first, end) and counts them done.
    void runRun(uint32_t first, uint32_t end, uint32_t count);
    bool hasUnclaimedJobs() const;
    // Wakes up to wanted sleeping job threads.
    void wakeSleepers(uint32_t wanted);
    // Runs the batch on every thread that comes; the cost per job of the batch's first run,
    // which the main thread runs.
    float runBatchOnThreads(float nsPerJob);
    void runSerial();
    void waitForBatch(uint32_t count);
    void threadMain(cJobThread* thread);
    // Watches for a batch for a short while; true when one came.
    bool watchForBatch(const cJobThread* thread) const;
    // Takes one of the places for an awake job thread; false when all are taken.
    bool takeAwakePlace();
    // Sleeps until woken with a place free, or until the scheduler quits; true with a place.
    bool sleepForPlace(const cJobThread* thread);

    uint32_t mProcessorCount = 1;
    std::thread::id mMainThreadId;
    std::unique_ptr<cJobThread> mMainJobThread;
    std::vector<std::unique_ptr<cJobThread>> mJobThreads;
    std::unique_ptr<std::array<cJobWork, kJobCount>> mJobs;
    uint32_t mJobCount = 0;
    // The published batch: the next unclaimed slot in bits 0-15, the job count in bits 16-31,
    // the run length in bits 32-47. One word, so a claim checks all in one compare-and-swap: a
    // thread that read it in an earlier batch can only claim what the word holds now, never a
    // slot of a batch gone by.
    alignas(64) std::atomic<uint64_t> mBatch{0};
    // Jobs of the published batch that have ended; the batch is over when it reaches the count.
    alignas(64) std::atomic<uint32_t> mJobsDone{0};
    std::atomic<uint32_t> mCallerAsleep{0};
    // Job threads sleep on this word; a wake-up changes it first, so none misses one.
    alignas(64) std::atomic<uint32_t> mWakeWord{0};
    std::atomic<uint32_t> mSleepers{0};
    // Job threads awake (running a batch or watching for one), and how many may be: one fewer
    // than the processors this process may use, at least one. More awake threads than
    // processors would take the main thread's processor while they watch for work.
    std::atomic<uint32_t> mAwake{0};
    uint32_t mMaxAwake = 1;
    std::array<std::deque<Task*>, kListCount> mLists;
    std::vector<PendingAdd> mPendingAdds;
    std::vector<PendingMove> mPendingMoves;
    std::array<cTotInfo, kListCount> mTotInfo;
    float mTimeScale = 1.0f;
    bool mbPause = false;
    bool mbSingleTask = false;
    bool mbTiming = false;
    bool mbInBatch = false;  // the main thread is running a batch
    uint8_t mWalkList = 0;   // list whose jobs are being queued, for a full-array run
    uint8_t mPhase = 0;      // 0, 1, 2: phase A, B, C being walked
    // Nanoseconds per job as the main thread measured them, per phase and list, and for the
    // batches run outside the phases (last entry); 0 until a batch of that kind has run.
    std::array<float, 3 * kListCount + 1> mJobCost{};
    // Batches of each kind run on the calling thread by their estimate, for timing some of them.
    std::array<uint32_t, 3 * kListCount + 1> mSerialRuns{};
    bool mbWalking = false;
};

}  // namespace Vx
