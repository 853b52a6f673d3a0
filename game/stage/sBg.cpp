#include "stage/sBg.h"

#include <algorithm>

#include "stage/cBgDatabase.h"
#include "stage/tBg.h"
#include "system/sTask.h"

sBg::~sBg() {
    killTasks();
}

void sBg::setup() {
    ++mSetupCount;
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

void sBg::addLoadedStage(cBgDatabase* stage) {
    if (!stage) return;
    Vx::cScopedLock lock(*this);
    if (std::find(mLoadedStages.begin(), mLoadedStages.end(), stage) == mLoadedStages.end()) {
        mLoadedStages.push_back(stage);
    }
}

void sBg::removeLoadedStage(cBgDatabase* stage) {
    Vx::cScopedLock lock(*this);
    std::erase(mLoadedStages, stage);
}

std::vector<cBgDatabase*> sBg::getLoadedStages() const {
    Vx::cScopedLock lock(*this);
    return mLoadedStages;
}

bool sBg::getStoryVoiceDir(std::string& out) const {
    Vx::cScopedLock lock(*this);
    if (mLoadedStages.empty()) return false;
    out = mLoadedStages.front()->mStoryVoiceDir;
    return true;
}
