// The job batches of the task scheduler: where they run, the barrier between task
// lists, and that every queued job runs exactly once however many are queued.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TaskRecorder.h"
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

// Records the thread of each updateA.
class ThreadTask : public Vx::Task {
public:
    explicit ThreadTask(TaskLog& log, std::atomic<int>* started = nullptr) : mLog(log), mpStarted(started) {}
    void updateA() override {
        mLog.add("A");
        if (mpStarted) {
            // Hold the job until a second worker has begun one (or give up after 2 s),
            // so a batch that can run in parallel is seen doing so.
            mpStarted->fetch_add(1);
            const auto limit = Clock::now() + std::chrono::seconds(2);
            while (mpStarted->load() < 2 && Clock::now() < limit) std::this_thread::yield();
        }
    }

private:
    TaskLog& mLog;
    std::atomic<int>* mpStarted;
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

TEST(TaskJobs, ParallelBatchUsesJobThreads) {
    TaskLog log;
    std::atomic<int> started{0};
    Vx::sTask scheduler(4);
    for (int i = 0; i < 8; ++i) scheduler.add(new ThreadTask(log, &started), 0);
    scheduler.updateFrame();
    int onJobThreads = 0;
    for (const auto& e : log.entries()) onJobThreads += e.mbMainThread ? 0 : 1;
    EXPECT_GT(onJobThreads, 0);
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
