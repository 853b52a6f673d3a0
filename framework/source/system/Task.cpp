/*
 * Default task behaviour: killing, the time-scaled delta and message delivery by target id; a
 * missing timer or scheduler counts as a factor of 1.
 */
#include "system/Task.h"

#include "system/sTask.h"
#include "system/sTimer.h"

namespace Vx {

void Task::kill() {
    uint8_t state = mState.load(std::memory_order_relaxed);
    // A failed exchange reloads state, so a task another job has already marked dying or dead is
    // left alone.
    while (state < STATE_DYING &&
           !mState.compare_exchange_weak(state, STATE_DYING, std::memory_order_relaxed)) {
    }
}

float Task::getDeltaTime() {
    sTimer* timer = sTimer::get();
    const float delta = timer ? timer->getDeltaTime() : 1.0f;
    const sTask* scheduler = sTask::get();
    return delta * (scheduler ? scheduler->getTimeScale() : 1.0f);
}

bool Task::isMessageTarget(const TASK_MESSAGE_T& message) {
    return message.mTargetId < 0 || message.mTargetId == mMessageId;
}

void Task::sendMessage(Task* task, const TASK_MESSAGE_T& message) {
    if (task && task->isMessageTarget(message)) task->receiveMessage(message);
}

}  // namespace Vx
