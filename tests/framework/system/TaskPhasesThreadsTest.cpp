// The phase rules of the task scheduler, run with job threads, with the single-task
// flag and on a one-processor scheduler: the observable order must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "TaskRecorder.h"
#include "system/sTask.h"

using yoha::test::RecTask;
using yoha::test::TaskLog;
using Strings = std::vector<std::string>;

namespace {

// One row of the suite at the end of the file. A TEST_P body runs once per row, so its
// expectations must hold with and without job threads.
struct Mode {
    const char* mName;
    uint32_t mProcessors;
    bool mbSingleTask;
};

// gtest finds this by argument-dependent lookup and prints the mode's name in failures instead of
// the struct's raw bytes.
void PrintTo(const Mode& mode, std::ostream* os) {
    *os << mode.mName;
}

class TaskPhases : public ::testing::TestWithParam<Mode> {
protected:
    TaskPhases() : mTask(GetParam().mProcessors) { mTask.setSingleTask(GetParam().mbSingleTask); }

    // The task is queued for the back of the list and belongs to the scheduler from here on. The
    // returned pointer is good only until the scheduler deletes the task, which shows as a step in
    // mDeleted.
    RecTask* make(const std::string& name, uint8_t list) {
        auto* task = new RecTask(mLog, name, &mDeleted);
        mTask.add(task, list, true);
        return task;
    }
    // Clears the log first, so the result holds the events of this one frame only.
    Strings frame() {
        mLog.clear();
        mTask.updateFrame();
        return mLog.texts();
    }

    Vx::sTask mTask;
    TaskLog mLog;
    std::atomic<int> mDeleted{0};
};

// N is queued while phase A is running, so its start and updateA come in phase B, just before its
// updateB. List 0 goes before list 1, hence P:B precedes N:start. In the second frame N is an
// ordinary member and moves through the phases with P.
TEST_P(TaskPhases, TaskAddedDuringPhaseACatchesUpOnTheMainThreadInPhaseB) {
    RecTask* parent = make("P", 0);
    bool added = false;  // touched by P's updateA only, once a frame
    parent->mOnA = [&](RecTask&) {
        if (!added) {
            added = true;
            make("N", 1);
        }
    };

    EXPECT_EQ(frame(), (Strings{"P:start", "P:A", "P:B", "N:start", "N:A", "N:B", "P:C", "N:C"}));
    for (const auto& e : mLog.entries()) {
        if (e.mText == "N:start" || e.mText == "N:A" || e.mText == "N:B") {
            EXPECT_TRUE(e.mbMainThread) << e.mText;
        }
    }
    EXPECT_EQ(frame(), (Strings{"P:A", "N:A", "P:B", "N:B", "P:C", "N:C"}));
}

// Both tasks are in list 0, and their phase C jobs may finish in either order. So the first six
// events are compared as they stand, and the last two only after sorting.
TEST_P(TaskPhases, TaskAddedDuringPhaseBStartsBeforeItsPhaseCJob) {
    RecTask* parent = make("P", 0);
    bool added = false;
    parent->mOnB = [&](RecTask&) {
        if (!added) {
            added = true;
            make("N", 0);
        }
    };

    Strings log = frame();
    // Must be fatal: the iterators at begin() + 6 below are valid only in a log that long.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(Strings(log.begin(), log.begin() + 6),
              (Strings{"P:start", "P:A", "P:B", "N:start", "N:A", "N:B"}));
    Strings jobs(log.begin() + 6, log.end());
    std::sort(jobs.begin(), jobs.end());
    EXPECT_EQ(jobs, (Strings{"N:C", "P:C"}));
    ASSERT_EQ(mTask.getList(0).size(), 2u);
    EXPECT_EQ(mTask.getList(0)[1]->getState(), Vx::Task::STATE_LIVE);
}

// Compares phase B alone, because two tasks share list 2 and jobs of one list have no fixed order
// in phase C.
TEST_P(TaskPhases, ListsRunInAscendingOrderAndAddAtFrontPrepends) {
    make("late", 7);
    make("early", 2);
    auto* front = new RecTask(mLog, "front", &mDeleted);
    mTask.add(front, 2, false);
    frame();
    Strings b;
    for (const auto& t : mLog.texts()) {
        // The size test keeps the unsigned subtraction from wrapping on short texts.
        if (t.size() > 2 && t.compare(t.size() - 2, 2, ":B") == 0) b.push_back(t);
    }
    EXPECT_EQ(b, (Strings{"front:B", "early:B", "late:B"}));
}

// Deletion takes two frames after kill(): the first turns dying into dead, the second deletes. V
// may therefore still be read after the first frame, but not after the second.
TEST_P(TaskPhases, KilledTaskSkipsOneFrameThenIsDeleted) {
    RecTask* victim = make("V", 3);
    make("W", 3);
    frame();
    victim->kill();
    EXPECT_EQ(victim->getState(), Vx::Task::STATE_DYING);

    // The dying task becomes dead in this phase A without an update and is not drawn.
    EXPECT_EQ(frame(), (Strings{"W:A", "W:B", "W:C"}));
    EXPECT_EQ(victim->getState(), Vx::Task::STATE_DEAD);
    mLog.clear();
    mTask.draw();
    EXPECT_EQ(mLog.texts(), (Strings{"W:draw"}));
    EXPECT_EQ(mDeleted.load(), 0);

    frame();
    EXPECT_EQ(mDeleted.load(), 1);
    EXPECT_EQ(mTask.getList(3).size(), 1u);
}

// The cases share one scheduler and list 5, so each round kills its task and runs it out before
// the next begins. The holds are set before the first frame, while the task is still queued, so a
// held task stays in STATE_NEW.
TEST_P(TaskPhases, HeldTasksGetNoStartOrUpdatesButStillDie) {
    struct Case {
        bool mbSuspended;
        bool mbPausable;
        bool mbPause;
        bool mbRuns;
    };
    const Case cases[] = {
        {false, true, false, true},   // plain task
        {true, true, false, false},   // suspended
        {true, false, false, false},  // suspended, not pausable
        {false, true, true, false},   // paused
        {false, false, true, true},   // pause does not reach a non-pausable task
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "suspended " << c.mbSuspended << " pausable " << c.mbPausable
                                          << " pause " << c.mbPause);
        RecTask* task = make("T", 5);
        task->setSuspended(c.mbSuspended);
        task->setPausable(c.mbPausable);
        mTask.setPause(c.mbPause);
        const Strings expected = c.mbRuns ? Strings{"T:start", "T:A", "T:B", "T:C"} : Strings{};
        EXPECT_EQ(frame(), expected);
        EXPECT_EQ(task->getState(), c.mbRuns ? Vx::Task::STATE_LIVE : Vx::Task::STATE_NEW);

        // Even held, a dying task goes on to dead and is deleted.
        const int before = mDeleted.load();
        task->kill();
        frame();
        EXPECT_EQ(task->getState(), Vx::Task::STATE_DEAD);
        frame();
        EXPECT_EQ(mDeleted.load(), before + 1);
        mTask.setPause(false);
    }
}

// The frame makes the first three tasks live; only then is one suspended, one killed and a fourth
// queued, so a single draw meets all four situations.
TEST_P(TaskPhases, DrawRunsForLiveTasksOnlyEvenWhenSuspendedOrPaused) {
    RecTask* live = make("live", 0);
    RecTask* suspended = make("susp", 1);
    make("dying", 2);
    frame();
    suspended->setSuspended(true);
    mTask.getList(2)[0]->kill();
    make("new", 3);  // still queued: not in a list yet
    mTask.setPause(true);
    mLog.clear();
    mTask.draw();
    EXPECT_EQ(mLog.texts(), (Strings{"live:draw", "susp:draw"}));
    (void)live;
}

// The frame is needed before sending, since it moves the queued tasks into their lists. Task a is
// given no message id and is reached only by target -1.
TEST_P(TaskPhases, MessagesReachTargetsOfTheAddressedLists) {
    make("a", 0);
    make("b", 0)->setMessageId(5);
    make("c", 3)->setMessageId(5);
    make("d", 3)->setMessageId(7);
    RecTask* dead = make("e", 3);
    dead->setMessageId(5);
    frame();
    dead->kill();  // the state is not tested: a dying task still gets messages

    struct Case {
        uint8_t mList;
        int32_t mTarget;
        Strings mExpected;
    };
    // Target -1 matches any id and list 255 addresses all lists: {255, 5} reaches b in list 0,
    // then c and e in list 3. List 31 exists but is empty.
    const Case cases[] = {
        {0, -1, {"a:msg-1", "b:msg-1"}},
        {0, 5, {"b:msg5"}},
        {3, 7, {"d:msg7"}},
        {255, 5, {"b:msg5", "c:msg5", "e:msg5"}},
        {255, -1, {"a:msg-1", "b:msg-1", "c:msg-1", "d:msg-1", "e:msg-1"}},
        {31, -1, {}},
        {40, -1, {}},  // no such list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "list " << int(c.mList) << " target " << c.mTarget);
        mLog.clear();
        Vx::TASK_MESSAGE_T message;
        message.mTargetId = c.mTarget;
        mTask.sendMessage(message, c.mList);
        EXPECT_EQ(mLog.texts(), c.mExpected);
    }
}

// moveToList only records the request, so getList() still gives 1 until the next frame. The mover
// then lands behind x, at index 1.
TEST_P(TaskPhases, MovesApplyAtTheNextPhaseAAtTheBackOfTheNewList) {
    RecTask* mover = make("m", 1);
    make("x", 4);
    frame();
    EXPECT_TRUE(mTask.moveToList(mover, 4));
    EXPECT_EQ(mover->getList(), 1);
    frame();
    EXPECT_EQ(mover->getList(), 4);
    EXPECT_TRUE(mTask.getList(1).empty());
    ASSERT_EQ(mTask.getList(4).size(), 2u);
    EXPECT_EQ(mTask.getList(4)[1], mover);

    // A move of a task that is not where it says is dropped.
    RecTask stray(mLog, "stray");
    // True means only that the request was accepted; the mismatch is found in the next frame. That
    // frame must run while stray is in scope, because the request refers to it.
    EXPECT_TRUE(mTask.moveToList(&stray, 2));
    frame();
    EXPECT_TRUE(mTask.getList(2).empty());
    EXPECT_FALSE(mTask.add(nullptr, 0));
    // Lists run from 0 to 31, so 32 is the first index refused.
    EXPECT_FALSE(mTask.moveToList(mover, 32));
}

// Skipping delays the task without losing its start: s:start comes in the first frame after the
// flag is cleared.
TEST_P(TaskPhases, SkippedListGetsNoPhases) {
    make("s", 6);
    mTask.getTotInfo(6).mbSkip = true;
    EXPECT_EQ(frame(), Strings{});
    mTask.getTotInfo(6).mbSkip = false;
    EXPECT_EQ(frame(), (Strings{"s:start", "s:A", "s:B", "s:C"}));
}

// The first frame is needed because killAll is checked here on tasks already in their lists. The
// last two take them from dying to dead to deleted.
TEST_P(TaskPhases, KillAllKillsListedTasks) {
    make("one", 0);
    make("two", 9);
    frame();
    mTask.killAll();
    for (uint8_t l : {0, 9}) EXPECT_EQ(mTask.getList(l)[0]->getState(), Vx::Task::STATE_DYING);
    frame();
    frame();
    EXPECT_EQ(mDeleted.load(), 2);
}

// Four processors give three job threads and one gives none. The names become part of the test
// names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Modes, TaskPhases,
                         ::testing::Values(Mode{"JobThreads", 4, false}, Mode{"SingleTaskFlag", 4, true},
                                           Mode{"OneProcessor", 1, false}),
                         [](const ::testing::TestParamInfo<Mode>& info) { return info.param.mName; });

TEST(TaskScheduler, DestructionDeletesListedAndQueuedTasks) {
    TaskLog log;
    std::atomic<int> deleted{0};
    {
        // The inner block ends the scheduler before the counts are checked, while log and deleted,
        // which its tasks use, still exist. Tasks a and b are in lists by then and the third is
        // only queued, which makes 3 deletions.
        Vx::sTask scheduler(3);
        scheduler.add(new RecTask(log, "a", &deleted), 0);
        scheduler.add(new RecTask(log, "b", &deleted), 5);
        scheduler.updateFrame();
        scheduler.add(new RecTask(log, "queued", &deleted), 1);
        EXPECT_EQ(Vx::sTask::get(), &scheduler);
    }
    EXPECT_EQ(deleted.load(), 3);
    EXPECT_EQ(Vx::sTask::get(), nullptr);
}

// The machine's processor count is unknown here, so only its lower bound and its relation to the
// thread count are checked.
TEST(TaskScheduler, ProcessorCountIsAtLeastOneAndGivesThreadsBeyondTheFirst) {
    Vx::sTask fromSystem;
    EXPECT_GE(fromSystem.getProcessorCount(), 1u);
    EXPECT_EQ(fromSystem.getJobThreadCount(), fromSystem.getProcessorCount() - 1);
}

TEST(TaskScheduler, ProcessorCountOneHasNoJobThreads) {
    Vx::sTask one(1);
    EXPECT_EQ(one.getJobThreadCount(), 0u);
}

}  // namespace
