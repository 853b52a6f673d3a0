// Scheduler pieces that need no job thread: task defaults, timing counters.
#include <gtest/gtest.h>

#include <thread>

#include "TaskRecorder.h"
#include "system/sTask.h"

using yoha::test::RecTask;
using yoha::test::TaskLog;

namespace {

TEST(Task, DefaultsAndKillOnlyMovesForward) {
    TaskLog log;
    RecTask task(log, "t");
    EXPECT_EQ(task.getList(), 255);
    EXPECT_EQ(task.getState(), Vx::Task::STATE_NEW);
    EXPECT_FALSE(task.isSuspended());
    EXPECT_TRUE(task.isPausable());
    EXPECT_EQ(task.getMessageId(), -1);
    EXPECT_FLOAT_EQ(task.getFrameDelta(), 1.0f);
    // The second kill finds the task already dying and has to leave it there, so repeated calls
    // cannot move the state back or onwards.
    task.kill();
    EXPECT_EQ(task.getState(), Vx::Task::STATE_DYING);
    task.kill();
    EXPECT_EQ(task.getState(), Vx::Task::STATE_DYING);
}

TEST(Task, DeltaTimeIsScaledByTheScheduler) {
    TaskLog log;
    RecTask task(log, "t");
    EXPECT_FLOAT_EQ(task.getDeltaTime(), 1.0f);  // no timer, no scheduler
    // Constructing the scheduler is enough for the task to pick up its time scale. The task is
    // never added, yet its delta time drops from 1 to 1 × 0.25.
    Vx::sTask scheduler(1);
    scheduler.setTimeScale(0.25f);
    EXPECT_FLOAT_EQ(task.getDeltaTime(), 0.25f);
    auto* added = new RecTask(log, "a");
    scheduler.add(added, 0);
    // The frame delta is a value the task holds, 1 when new. It takes the scaled 0.25 only once
    // the scheduler runs a frame with the task in it.
    scheduler.updateFrame();
    EXPECT_FLOAT_EQ(added->getFrameDelta(), 0.25f);
}

TEST(Task, SendMessageToOneTaskTestsItsTarget) {
    TaskLog log;
    RecTask task(log, "t");
    task.setMessageId(9);
    Vx::TASK_MESSAGE_T message;
    message.mTargetId = 8;
    Vx::Task::sendMessage(&task, message);
    message.mTargetId = 9;
    Vx::Task::sendMessage(&task, message);
    Vx::Task::sendMessage(nullptr, message);
    // Target 8 does not match message id 9 and is dropped, the matching one arrives, and the null
    // task is skipped, which leaves exactly one entry.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"t:msg9"});
}

TEST(PerformanceCounter, AveragesEightFramesAndTracksPeakAfterWarmUp) {
    Vx::cPerformanceCounterBase counter;
    // Frames without calls do not count down the warm-up.
    counter.closeFrame();
    EXPECT_EQ(counter.getWarmUp(), 60);

    for (int frame = 0; frame < 60; ++frame) {
        counter.begin();
        counter.stop(2);
        counter.closeFrame();
    }
    // Sixty frames with calls bring the warm-up from 60 to 0. Closing a frame also moves its count
    // to the last-call count and clears the open count and total.
    EXPECT_EQ(counter.getWarmUp(), 0);
    EXPECT_EQ(counter.getLastCallCount(), 2);
    EXPECT_EQ(counter.getCallCount(), 0);
    EXPECT_FLOAT_EQ(counter.getTotal(), 0.0f);
    const float peakBefore = counter.getPeak();

    counter.begin();
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
    counter.stop(1);
    counter.closeFrame();
    // The frame closed last sits at index 0. Its 8 ms alone, spread over eight entries, already
    // give an average of at least 1 ms.
    EXPECT_GE(counter.getHistory()[0], 8.0f);
    float sum = 0;
    for (int i = 0; i < Vx::cPerformanceCounterBase::kHistory; ++i) sum += counter.getHistory()[i];
    EXPECT_FLOAT_EQ(counter.getAverage(), sum / 8);
    EXPECT_GE(counter.getAverage(), 1.0f);
    EXPECT_GT(counter.getPeak(), peakBefore);
    // The peak follows the highest average, not the longest single frame: it equals the average
    // here, although the newest frame took longer.
    EXPECT_FLOAT_EQ(counter.getPeak(), counter.getAverage());
}

TEST(PerformanceCounter, ScopedTimerAddsToTheFrame) {
    Vx::cPerformanceCounterBase counter;
    {
        Vx::cScopedPerformance timer(counter);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    { Vx::cScopedPerformance timer(counter, 3); }
    // The first timer counts one call by default and the second counts three, giving 4. No frame
    // is closed, so both are still in the open totals.
    EXPECT_EQ(counter.getCallCount(), 4);
    EXPECT_GE(counter.getTotal(), 2.0f);
}

TEST(TaskTiming, PhaseCountersStayZeroWhileTheSwitchIsOffButDrawCountersRun) {
    class DrawTimed : public Vx::Task {
        void draw() override { Vx::cScopedPerformance timer(Vx::sTask::get()->getTotInfo(getList()).mDraw); }
    };
    Vx::sTask scheduler(1);
    for (int i = 0; i < 3; ++i) scheduler.add(new DrawTimed, 4);
    scheduler.updateFrame();
    scheduler.draw();
    const Vx::cTotInfo& info = scheduler.getTotInfo(4);
    for (const Vx::cPerformanceCounterBase* c : {&info.mPhaseA, &info.mPhaseB, &info.mPhaseC}) {
        EXPECT_EQ(c->getCallCount(), 0);
        EXPECT_EQ(c->getLastCallCount(), 0);
        EXPECT_FLOAT_EQ(c->getHistory()[0], 0.0f);
    }
    // The draws ran after updateFrame, so their three calls are read from the open count, while
    // the phase counts below are read from the frame that updateFrame closed.
    EXPECT_EQ(info.mDraw.getCallCount(), 3);

    scheduler.setTiming(true);
    scheduler.updateFrame();
    EXPECT_EQ(info.mPhaseA.getLastCallCount(), 3);
    EXPECT_EQ(info.mPhaseB.getLastCallCount(), 3);
    EXPECT_EQ(info.mPhaseC.getLastCallCount(), 3);
    EXPECT_EQ(scheduler.getTotInfo(5).mPhaseA.getLastCallCount(), 0);
}

}  // namespace
