#include "stage/sBg.h"

#include "stage/tBg.h"
#include "system/sTask.h"

sBg::~sBg() {
    killTasks();
}

void sBg::addTask(tBg* task) {
    if (!task) return;
    Vx::cScopedLock lock(*this);
    mTasks.push_back(task);
    if (Vx::sTask* scheduler = Vx::sTask::get()) scheduler->add(task, kTaskList);
}

void sBg::killTasks() {
    Vx::cScopedLock lock(*this);
    for (tBg* task : mTasks) task->kill();
    mTasks.clear();
}
