#include "hud/sHud.h"

#include "system/Task.h"

void sHud::setup() {
    ++mSetupCount;
}

void sHud::addTask(Vx::Task* task) {
    if (task) mTasks.push_back(task);
}

void sHud::addGroup(std::unique_ptr<iHudGroup> group) {
    if (group) mGroups.push_back(std::move(group));
}

void sHud::dropEndedTasks() {
    std::erase_if(mTasks, [](const Vx::Task* task) { return task->getState() >= Vx::Task::STATE_DYING; });
}

void sHud::dropFinishedGroups() {
    std::erase_if(mGroups, [](const std::unique_ptr<iHudGroup>& group) { return group->isFinished(); });
}

void sHud::sortPriorities() {
    if (mPrioritySorter) mPrioritySorter();
}
