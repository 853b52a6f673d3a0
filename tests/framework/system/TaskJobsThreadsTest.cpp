// The job batches of the task scheduler: where they run, the barrier between task
// lists, and that every queued job runs exactly once however many are queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TaskRecorder.h"
#include "platform/SystemInfo.h"
#include "support/TempDir.h"
#include "system/sLogger.h"
#include "system/sTask.h"

using yoha::test::TaskLog;

namespace {

using Clock = std::chrono::steady_clock;

void spinFor(std::chrono::microseconds duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
    }
}

// Records the thread of each updateA; a busy task holds its job for a while first.
class ThreadTask : public Vx::Task {
public:
    explicit ThreadTask(TaskLog& log, std::chrono::microseconds busy = {}) : mLog(log), mBusy(busy) {}
    void updateA() override {
        spinFor(mBusy);
        mLog.add("A");
    }

private:
    TaskLog& mLog;
    std::chrono::microseconds mBusy;
};

TEST(TaskJobs, SerialBatchesRunOnTheMainThread) {
    struct Case {
        const char* mName;
        uint32_t mProcessors;
        int mTasks;
        bool mbParallelList;
        bool mbSingleTask;
    };
    const Case cases[] = {
        {"one job", 4, 1, true, false},
        {"one processor", 1, 16, true, false},
        {"list not parallel", 4, 16, false, false},
        {"single-task flag", 4, 16, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        TaskLog log;
        Vx::sTask scheduler(c.mProcessors);
        scheduler.setSingleTask(c.mbSingleTask);
        scheduler.getTotInfo(2).mbParallel = c.mbParallelList;
        for (int i = 0; i < c.mTasks; ++i) scheduler.add(new ThreadTask(log), 2);
        scheduler.updateFrame();
        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), static_cast<size_t>(c.mTasks));
        for (const auto& e : entries) EXPECT_TRUE(e.mbMainThread);
    }
}

// Queued directly, as a subsystem's parallel loop does: the calling thread runs them in slot
// order whenever the batch is serial.
TEST(TaskJobs, SerialBatchesRunInSlotOrderOnTheCallingThread) {
    struct Case {
        const char* mName;
        uint32_t mProcessors;
        bool mbSerial;
        bool mbSingleTask;
    };
    const Case cases[] = {
        {"serial run", 8, true, false},
        {"single-task flag", 8, false, true},
        {"one processor", 1, false, false},
    };
    struct Order {
        std::vector<uint64_t> mSlots;
        std::thread::id mCaller = std::this_thread::get_id();
        int mElsewhere = 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Vx::sTask scheduler(c.mProcessors);
        scheduler.setSingleTask(c.mbSingleTask);
        Order order;
        constexpr uint64_t kJobs = 300;
        for (uint64_t i = 0; i < kJobs; ++i) {
            scheduler.addJob(
                &order,
                [](void* object, uint64_t slot) {
                    auto* o = static_cast<Order*>(object);
                    if (std::this_thread::get_id() != o->mCaller) ++o->mElsewhere;
                    o->mSlots.push_back(slot);
                },
                i);
        }
        scheduler.runJobs(c.mbSerial);
        EXPECT_EQ(order.mElsewhere, 0);
        ASSERT_EQ(order.mSlots.size(), kJobs);
        for (uint64_t i = 0; i < kJobs; ++i) ASSERT_EQ(order.mSlots[i], i);
    }
}

// Jobs that outlast a wake-up bring the sleeping job threads in, even when the threads have
// gone to sleep long before the batch.
TEST(TaskJobs, ParallelBatchUsesJobThreads) {
    TaskLog log;
    Vx::sTask scheduler(4);
    for (int i = 0; i < 24; ++i) scheduler.add(new ThreadTask(log, std::chrono::microseconds(300)), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // On a loaded machine a woken thread may get no processor before the calling thread has
    // run the whole frame, so a few frames are allowed; threads that never came in fail.
    int onJobThreads = 0;
    for (int frame = 0; frame < 50 && onJobThreads == 0; ++frame) {
        scheduler.updateFrame();
        for (const auto& e : log.entries()) onJobThreads += e.mbMainThread ? 0 : 1;
    }
    EXPECT_GT(onJobThreads, 0);
}

// The calling thread runs a share of every batch it hands to the job threads, so it always
// measures what the batch's jobs cost: a kind of batch whose first run was slow (a cold start)
// comes back to the calling thread once its jobs are quick, however fast the job threads that
// watch for work take the runs.
TEST(TaskJobs, ASlowFirstBatchDoesNotKeepQuickJobsOnTheThreads) {
    struct Batch {
        std::thread::id mMain = std::this_thread::get_id();
        std::chrono::microseconds mBusy{300};
        // Apart, so the main thread's count does not wait on the job threads' line.
        alignas(64) std::atomic<int> mOnMain{0};
        alignas(64) std::atomic<int> mOffMain{0};
    } batch;
    auto job = [](void* object) {
        auto* b = static_cast<Batch*>(object);
        // A quick job reads no clock: on some machines a reading alone costs what the
        // scheduler takes for a job worth a thread.
        if (b->mBusy.count() != 0) spinFor(b->mBusy);
        (std::this_thread::get_id() == b->mMain ? b->mOnMain : b->mOffMain).fetch_add(1);
    };
    constexpr int kJobs = 32;
    // Under a thread sanitizer on a loaded machine quick jobs cost many times their plain cost
    // and runs are preempted often, so the test allows many batches; it stops at the first one
    // that came back whole.
    constexpr int kBatches = 2000;
    Vx::sTask scheduler(4);
    int wholeOnMain = 0;
    for (int round = 0; round <= kBatches && wholeOnMain == 0; ++round) {
        batch.mOnMain = 0;
        batch.mOffMain = 0;
        for (int i = 0; i < kJobs; ++i) scheduler.addJob(&batch, job);
        scheduler.runJobs(false);
        EXPECT_GT(batch.mOnMain.load(), 0) << "batch " << round;
        EXPECT_EQ(batch.mOnMain.load() + batch.mOffMain.load(), kJobs);
        // Any quick batch will do: on a loaded machine a preempted run can look slow again
        // for a while, but a kind of batch never comes back only if it stays on the threads.
        if (round >= 1 && batch.mOffMain.load() == 0) ++wholeOnMain;
        batch.mBusy = {};
    }
    EXPECT_GT(wholeOnMain, 0);
}

// A scheduler with more job threads than the process has processors (a machine shared with
// other work) keeps no more of them running than there are processors: the rest sleep instead of
// taking turns with the main thread. Each job holds its thread for a while, or until more threads
// run jobs at once than the process has processors; a thread put aside mid-job by the system
// counts as running.
TEST(TaskJobs, JobThreadsBeyondTheProcessorsSleep) {
    struct Load {
        int mLimit = static_cast<int>(std::max(platform::getProcessorCount(), 2u));
        std::atomic<int> mRunning{0};
        std::atomic<int> mMost{0};
        std::atomic<int> mRuns{0};
    };
    const auto job = [](void* object) {
        auto* load = static_cast<Load*>(object);
        const int running = load->mRunning.fetch_add(1) + 1;
        int most = load->mMost.load();
        while (running > most && !load->mMost.compare_exchange_weak(most, running)) {
        }
        const auto end = Clock::now() + std::chrono::milliseconds(3);
        while (Clock::now() < end && load->mMost.load() <= load->mLimit) {
        }
        load->mRunning.fetch_sub(1);
        load->mRuns.fetch_add(1);
    };
    Load load;
    Vx::sTask scheduler(static_cast<uint32_t>(load.mLimit) * 2 + 2);
    const int jobs = load.mLimit * 4;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < jobs; ++i) scheduler.addJob(&load, job);
        scheduler.runJobs(false);
        // Every thread falls asleep before the next round, so it wakes them anew.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    EXPECT_EQ(load.mRuns.load(), 3 * jobs);
    // The main thread and one job thread per further processor.
    EXPECT_LE(load.mMost.load(), load.mLimit);
}

// Every slot of a batch runs once with its own arguments, whatever the batch's size against
// the threads, and runJobs returns only after the last job: the last slot sleeps first and
// then raises a flag.
TEST(TaskJobs, EverySlotRunsOnceWithItsArgumentsAndTheCallWaitsForTheLast) {
    struct Batch {
        std::vector<std::atomic<int>> mRuns;
        std::atomic<int> mBadArguments{0};
        std::atomic<bool> mbLastDone{false};
        explicit Batch(uint32_t size) : mRuns(size) {}
    };
    const auto one = [](void* object, uint64_t slot) {
        static_cast<Batch*>(object)->mRuns[slot].fetch_add(1);
    };
    const auto two = [](void* object, uint64_t slot, uint64_t check) {
        auto* batch = static_cast<Batch*>(object);
        if (check != slot * 3 + 1) batch->mBadArguments.fetch_add(1);
        batch->mRuns[slot].fetch_add(1);
    };
    const auto last = [](void* object) {
        auto* batch = static_cast<Batch*>(object);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        batch->mRuns.back().fetch_add(1);
        batch->mbLastDone.store(true);
    };
    for (const uint32_t threads : {1u, 2u, 8u}) {
        Vx::sTask scheduler(threads);
        for (const uint32_t size :
             {1u, 2u, threads - 1, threads, 63u, 64u, 65u, 500u, Vx::sTask::kJobCount}) {
            if (size == 0) continue;
            // Several rounds, so each batch meets threads still busy with or watching the one before.
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE(::testing::Message()
                             << threads << " threads, " << size << " jobs, round " << round);
                Batch batch(size);
                for (uint32_t i = 0; i + 1 < size; ++i) {
                    if (i % 2) {
                        scheduler.addJob(&batch, two, i, i * 3 + 1);
                    } else {
                        scheduler.addJob(&batch, one, i);
                    }
                }
                scheduler.addJob(&batch, last);
                ASSERT_EQ(scheduler.getJobCount(), size);
                scheduler.runJobs(false);
                EXPECT_TRUE(batch.mbLastDone.load());
                EXPECT_EQ(scheduler.getJobCount(), 0u);
                EXPECT_EQ(batch.mBadArguments.load(), 0);
                int wrong = 0;
                for (auto& runs : batch.mRuns) wrong += runs.load() != 1 ? 1 : 0;
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

// Each job checks, as it starts, that every job of the earlier lists has ended and
// that no job of a later list has begun.
class BarrierTask : public Vx::Task {
public:
    static constexpr int kLists = 6;

    struct Shared {
        std::array<std::atomic<int>, kLists> mStarted{};
        std::array<std::atomic<int>, kLists> mEnded{};
        std::array<int, kLists> mSize{};
        std::atomic<int> mViolations{0};
        void reset() {
            for (auto& s : mStarted) s.store(0);
            for (auto& e : mEnded) e.store(0);
        }
    };

    BarrierTask(Shared& shared, int list) : mShared(shared), mList(list) {}
    void updateA() override { step(); }
    void updateC() override { step(); }

private:
    void step() {
        mShared.mStarted[mList].fetch_add(1);
        for (int l = 0; l < mList; ++l) {
            if (mShared.mEnded[l].load() != mShared.mSize[l]) mShared.mViolations.fetch_add(1);
        }
        for (int l = mList + 1; l < kLists; ++l) {
            if (mShared.mStarted[l].load() != 0) mShared.mViolations.fetch_add(1);
        }
        spinFor(std::chrono::microseconds(20));
        mShared.mEnded[mList].fetch_add(1);
    }

    Shared& mShared;
    int mList;
};

TEST(TaskJobs, NoJobOfTheNextListStartsBeforeEveryJobOfThisListHasEnded) {
    BarrierTask::Shared shared;
    Vx::sTask scheduler(4);
    for (int l = 0; l < BarrierTask::kLists; ++l) {
        shared.mSize[l] = 10 + 7 * l;
        for (int i = 0; i < shared.mSize[l]; ++i)
            scheduler.add(new BarrierTask(shared, l), static_cast<uint8_t>(l));
    }
    for (int frame = 0; frame < 10; ++frame) {
        // Phase A, then phase C: each is a separate walk over the lists.
        shared.reset();
        scheduler.updateA();
        scheduler.applyAdds();
        scheduler.updateB();
        for (int l = 0; l < BarrierTask::kLists; ++l) EXPECT_EQ(shared.mEnded[l].load(), shared.mSize[l]);
        shared.reset();
        scheduler.applyAdds();
        scheduler.updateC();
        for (int l = 0; l < BarrierTask::kLists; ++l) EXPECT_EQ(shared.mEnded[l].load(), shared.mSize[l]);
    }
    EXPECT_EQ(shared.mViolations.load(), 0);
}

class CountTask : public Vx::Task {
public:
    void updateA() override { mA.fetch_add(1, std::memory_order_relaxed); }
    void updateC() override { mC.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> mA{0};
    std::atomic<int> mC{0};
};

TEST(TaskJobs, ListLargerThanTheJobArrayRunsEveryTaskOnce) {
    constexpr int kTasks = static_cast<int>(Vx::sTask::kJobCount) * 2 + 123;
    Vx::sTask scheduler(4);
    std::vector<CountTask*> tasks;
    for (int i = 0; i < kTasks; ++i) {
        tasks.push_back(new CountTask);
        scheduler.add(tasks.back(), 0);
    }
    for (int frame = 1; frame <= 2; ++frame) {
        scheduler.updateFrame();
        int wrong = 0;
        for (CountTask* t : tasks) wrong += (t->mA.load() != frame || t->mC.load() != frame) ? 1 : 0;
        EXPECT_EQ(wrong, 0) << "frame " << frame;
    }
}

// A task whose phase B runs its own parallel loop through the scheduler.
class LoopTask : public Vx::Task {
public:
    explicit LoopTask(uint32_t jobs) : mCounts(jobs) {}
    void updateB() override {
        Vx::sTask* scheduler = Vx::sTask::get();
        for (uint32_t i = 0; i < mCounts.size(); ++i) {
            if (i % 2) {
                scheduler->addJob(this, &LoopTask::one, i);
            } else {
                scheduler->addJob(this, &LoopTask::two, i, 3);
            }
        }
        scheduler->runJobs(false);
        EXPECT_EQ(scheduler->getJobCount(), 0u);
    }
    std::vector<std::atomic<int>> mCounts;

private:
    static void one(void* self, uint64_t i) { static_cast<LoopTask*>(self)->mCounts[i].fetch_add(1); }
    static void two(void* self, uint64_t i, uint64_t three) {
        static_cast<LoopTask*>(self)->mCounts[i].fetch_add(static_cast<int>(three) - 2);
    }
};

TEST(TaskJobs, BatchLargerThanTheJobArrayFromPhaseBRunsEveryJobOnce) {
    for (bool parallel : {true, false}) {
        SCOPED_TRACE(parallel ? "parallel list" : "serial list");
        Vx::sTask scheduler(4);
        scheduler.getTotInfo(3).mbParallel = parallel;
        auto* task = new LoopTask(Vx::sTask::kJobCount * 2 + 500);
        scheduler.add(task, 3);
        scheduler.updateFrame();
        int wrong = 0;
        for (auto& c : task->mCounts) wrong += c.load() != 1 ? 1 : 0;
        EXPECT_EQ(wrong, 0);
    }
}

// Queueing from inside a job cannot use the array of the batch that runs it.
class NestingTask : public Vx::Task {
public:
    void updateA() override {
        Vx::sTask::get()->addJob(this,
                                 [](void* self) { static_cast<NestingTask*>(self)->mNested.fetch_add(1); });
    }
    std::atomic<int> mNested{0};
};

TEST(TaskJobs, JobQueuedFromAJobRunsAtOnce) {
    Vx::sTask scheduler(4);
    std::vector<NestingTask*> tasks;
    for (int i = 0; i < 32; ++i) {
        tasks.push_back(new NestingTask);
        scheduler.add(tasks.back(), 1);
    }
    scheduler.updateFrame();
    for (NestingTask* t : tasks) EXPECT_EQ(t->mNested.load(), 1);

    // From another thread the same holds.
    std::atomic<int> ran{0};
    std::thread other(
        [&] { scheduler.addJob(&ran, [](void* r) { static_cast<std::atomic<int>*>(r)->fetch_add(1); }); });
    other.join();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(scheduler.getJobCount(), 0u);
}

}  // namespace

namespace {

class ThrowingTask : public Vx::Task {
public:
    explicit ThrowingTask(std::atomic<int>& runs) : mRuns(runs) {}
    void updateA() override {
        mRuns.fetch_add(1);
        throw std::runtime_error("updateA gave up");
    }

private:
    std::atomic<int>& mRuns;
};

class CountingTask : public Vx::Task {
public:
    explicit CountingTask(std::atomic<int>& runs) : mRuns(runs) {}
    void updateA() override { mRuns.fetch_add(1); }

private:
    std::atomic<int>& mRuns;
};

}  // namespace

TEST(TaskJobs, AThrowingJobFailsAloneAndTheThreadsKeepServing) {
    yoha::test::TempDir dir{true};
    for (const bool parallel : {true, false}) {
        SCOPED_TRACE(parallel ? "job threads" : "main thread");
        const std::string logName = parallel ? "Parallel" : "Serial";
        std::atomic<int> thrown{0};
        std::atomic<int> counted{0};
        {
            Vx::sLogger logger{logName.c_str()};
            Vx::sTask scheduler(4);
            scheduler.getTotInfo(2).mbParallel = parallel;
            for (int i = 0; i < 40; ++i) {
                if (i % 10 == 3) {
                    scheduler.add(new ThrowingTask(thrown), 2);
                } else {
                    scheduler.add(new CountingTask(counted), 2);
                }
            }
            for (int frame = 1; frame <= 3; ++frame) {
                scheduler.updateFrame();
                EXPECT_EQ(thrown.load(), 4 * frame);
                EXPECT_EQ(counted.load(), 36 * frame);
            }
        }
        const std::string log = yoha::test::TempDir::read(dir / (logName + ".log"));
        EXPECT_NE(log.find("exception in a job: updateA gave up"), std::string::npos) << log;
        if (!parallel) {
            EXPECT_NE(log.find("Main Thread: exception in a job"), std::string::npos) << log;
        }
    }
}

namespace {

// A task whose phase B runs its own loop with the serial choice of its list, as the
// subsystems' parallel loops do; each job notes whether it ran on the main thread.
class OwnLoopTask : public Vx::Task {
public:
    static constexpr uint64_t kJobs = 200;
    void updateB() override {
        Vx::sTask* scheduler = Vx::sTask::get();
        mSlots.clear();
        for (auto& r : mRuns) r.store(0);
        for (uint64_t i = 0; i < kJobs; ++i) scheduler->addJob(this, &OwnLoopTask::job, i);
        scheduler->runJobs(!scheduler->getTotInfo(getList()).mbParallel);
    }
    std::array<std::atomic<int>, kJobs> mRuns{};
    std::atomic<int> mOffMain{0};
    std::vector<uint64_t> mSlots;  // written only when the loop is serial
    std::thread::id mMain = std::this_thread::get_id();
    bool mbSerial = false;

private:
    static void job(void* object, uint64_t slot) {
        auto* self = static_cast<OwnLoopTask*>(object);
        self->mRuns[slot].fetch_add(1);
        if (std::this_thread::get_id() != self->mMain) self->mOffMain.fetch_add(1);
        if (self->mbSerial) self->mSlots.push_back(slot);
    }
};

TEST(TaskJobs, PhaseBLoopsFollowTheirListsParallelFlag) {
    for (const bool parallel : {true, false}) {
        SCOPED_TRACE(parallel ? "parallel list" : "serial list");
        Vx::sTask scheduler(8);
        scheduler.getTotInfo(5).mbParallel = parallel;
        auto* task = new OwnLoopTask;
        task->mbSerial = !parallel;
        scheduler.add(task, 5);
        for (int frame = 0; frame < 3; ++frame) {
            scheduler.updateFrame();
            int wrong = 0;
            for (auto& r : task->mRuns) wrong += r.load() != 1 ? 1 : 0;
            EXPECT_EQ(wrong, 0);
        }
        if (!parallel) {
            EXPECT_EQ(task->mOffMain.load(), 0);
            ASSERT_EQ(task->mSlots.size(), OwnLoopTask::kJobs);
            for (uint64_t i = 0; i < OwnLoopTask::kJobs; ++i) ASSERT_EQ(task->mSlots[i], i);
        }
    }
}

// Small tasks and long ones that count their updates in plain fields: a lost or repeated job
// shows in the counts, a missing barrier (phase B reading phase A's count) as a race.
class SmallTask : public Vx::Task {
public:
    void updateA() override { ++mA; }
    void updateB() override {
        // Phase B reads what phase A wrote; the barrier after each list makes this safe.
        mSeenA = mA;
    }
    void updateC() override { ++mC; }
    uint64_t mA = 0;
    uint64_t mC = 0;
    uint64_t mSeenA = 0;
};

class LongTask : public Vx::Task {
public:
    void updateA() override {
        spinFor(std::chrono::microseconds(60));
        ++mA;
    }
    void updateC() override { ++mC; }
    uint64_t mA = 0;
    uint64_t mC = 0;
};

TEST(TaskJobs, ManyFramesOfSmallAndLongJobsLoseNothing) {
    Vx::sTask scheduler(8);
    std::vector<SmallTask*> small;
    std::vector<LongTask*> longTasks;
    const int sizes[] = {300, 7, 120};
    for (uint8_t list = 0; list < 3; ++list) {
        for (int i = 0; i < sizes[list]; ++i) {
            small.push_back(new SmallTask);
            scheduler.add(small.back(), list);
        }
    }
    for (int i = 0; i < 12; ++i) {
        longTasks.push_back(new LongTask);
        scheduler.add(longTasks.back(), 4);
    }
    auto* loop = new OwnLoopTask;
    scheduler.add(loop, 6);
    constexpr uint64_t kFrames = 150;
    int loopWrong = 0;
    for (uint64_t frame = 1; frame <= kFrames; ++frame) {
        scheduler.updateFrame();
        for (auto& r : loop->mRuns) loopWrong += r.load() != 1 ? 1 : 0;
        // Every few frames the threads fall asleep before the next one.
        if (frame % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(loopWrong, 0);
    int wrong = 0;
    for (const SmallTask* t : small)
        wrong += (t->mA != kFrames || t->mC != kFrames || t->mSeenA != kFrames) ? 1 : 0;
    for (const LongTask* t : longTasks) wrong += (t->mA != kFrames || t->mC != kFrames) ? 1 : 0;
    EXPECT_EQ(wrong, 0);
}

}  // namespace
