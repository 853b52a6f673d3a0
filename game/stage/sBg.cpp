#include "stage/sBg.h"

#include <algorithm>

#include "stage/cBgDatabase.h"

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
