#include "stage/sBg.h"

#include <algorithm>

#include "file/sFile.h"
#include "flow/cResourceCsvWMLandmark.h"
#include "stage/cBgDatabase.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/sTask.h"

sBg::~sBg() {
    killTasks();
}

void sBg::setup() {
    ++mSetupCount;
    setupWorldmapLandmarks();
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

void sBg::addDatabase(std::unique_ptr<cBgDatabase> stage) {
    if (!stage) return;
    Vx::cScopedLock lock(*this);
    const uint32_t hash = stage->mNameHash;
    mDatabases[hash] = std::move(stage);
}

cBgDatabase* sBg::getDatabase(uint32_t nameHash) const {
    Vx::cScopedLock lock(*this);
    const auto it = mDatabases.find(nameHash);
    return it != mDatabases.end() ? it->second.get() : nullptr;
}

cBgDatabase* sBg::getDatabaseByName(const std::string& name) const {
    return getDatabase(Vx::hashString(name));
}

std::vector<uint32_t> sBg::getDatabaseHashes() const {
    Vx::cScopedLock lock(*this);
    std::vector<uint32_t> hashes;
    hashes.reserve(mDatabases.size());
    for (const auto& [hash, stage] : mDatabases) hashes.push_back(hash);
    return hashes;
}

void sBg::setupWorldmapLandmarks() {
    const Vx::sFile* file = Vx::sFile::get();
    const Vx::cFileContents* entry = file ? file->find("Param/Game/WorldmapLandmark.csvwl") : nullptr;
    mpWorldmapLandmarks = entry ? entry->getResource<cResourceCsvWMLandmark>() : nullptr;
}

cBgDatabase* sBg::getCurrentDatabase() const {
    const tBg* stage = getCurrentTask();
    return stage ? getDatabase(stage->getId()) : nullptr;
}
