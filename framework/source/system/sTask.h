#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Event.h"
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

// A job thread: it signals done, sleeps on its start event and then takes jobs
// from the shared array until none is left.
//
// The flags beside the events carry the actual start and done signals; the events
// only put the waiting side to sleep. A waiter first watches its flag for up to 150
// microseconds, because the batches of one frame follow each other closely and waking a
// sleeping thread costs more than that; then it sleeps on the event.
class cJobThread : public Object {
public:
    // The start flag (a watching thread starts on it alone), then signalStart the events.
    void raiseStart();
    void signalStart();
    void signalDone();
    // Returns once the start signal came, consuming it.
    void waitStart();
    // Returns once the done signal came.
    void waitDone();

    platform::Thread mThread;
    platform::Event mStartEvent{platform::Event::Reset::Auto};
    platform::Event mDoneEvent{platform::Event::Reset::Auto};
    std::atomic<bool> mbQuit{false};
    std::atomic<bool> mbStart{false};
    std::atomic<bool> mbDone{false};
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
    // Runs the queued jobs and empties the array; returns when every one has ended.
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
    void workerLoop();
    void threadMain(cJobThread* thread);

    uint32_t mProcessorCount = 1;
    std::thread::id mMainThreadId;
    std::unique_ptr<cJobThread> mMainJobThread;
    std::vector<std::unique_ptr<cJobThread>> mJobThreads;
    std::unique_ptr<std::array<cJobWork, kJobCount>> mJobs;
    uint32_t mJobCount = 0;
    std::atomic<uint32_t> mNextJob{0};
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
    bool mbWalking = false;
};

}  // namespace Vx
