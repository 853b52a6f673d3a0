#include "event/sCinema.h"

#include <chrono>
#include <thread>

#include "event/tCinema.h"
#include "file/cFileFinalizeThread.h"
#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "system/Hash.h"
#include "system/JsonShape.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace {

constexpr const char* kWho = "sCinema::setup";

// The lock is never held here: the finalize thread's jobs take it.
// Kills a task that ran; one that no scheduler took (there was none) is deleted here.
void endTask(tCinema* task) {
    task->kill();
    if (task->getList() == Vx::Task::kNoList) delete task;
}

void waitFilesIdle() {
    Vx::sFile* files = Vx::sFile::get();
    if (!files) return;
    while (!files->isIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

sCinema::~sCinema() {
    waitFilesIdle();
    tCinema* running = nullptr;
    cCinemaDatabase* database = nullptr;
    {
        Vx::cScopedLock lock(*this);
        dropPrepared();
        mbStopRequest = 0;
        running = mpRunning;
        mpRunning = nullptr;
        if (running) database = running->getDatabase();
    }
    if (running) endTask(running);
    if (database) database->freeResource();
    // A cut-scene still current holds a reference of its own.
    if (mpCurrent) mpCurrent->freeResource();
    mpCurrent = nullptr;
    mDatabases.clear();
}

void sCinema::setup() {
    const Vx::cJsonUtil file(kDatabasePath);
    const Vx::cResourceJson* json = file.getJson();
    if (!json) return;
    if (!json->getRoot().is<picojson::object>()) {
        VX_ERROR("%s: the root is not an object (%s)", kWho, kDatabasePath);
        return;
    }
    const picojson::object& root = json->getRoot().get<picojson::object>();
    const picojson::array* names = Vx::jsonShape::getArray(root, "Demo", kWho, kDatabasePath);
    if (!names) return;
    for (const picojson::value& element : *names) {
        std::string name;
        if (!Vx::jsonShape::elementText(name, element, "Demo", kWho, kDatabasePath)) continue;
        addDatabase(std::make_unique<cCinemaDatabase>(name));
    }
}

cCinemaDatabase* sCinema::findDatabase(uint32_t nameHash) const {
    Vx::cScopedLock lock(*this);
    const auto found = mDatabases.find(nameHash);
    return found == mDatabases.end() ? nullptr : found->second.get();
}

void sCinema::addDatabase(std::unique_ptr<cCinemaDatabase> database) {
    if (!database) return;
    Vx::cScopedLock lock(*this);
    // A database that is in use stays alive under its hash's new entry only if it is the
    // same object; replacing one in use would leave the tasks a dangling pointer.
    std::unique_ptr<cCinemaDatabase>& slot = mDatabases[database->mNameHash];
    if (slot && (slot.get() == mpCurrent || (mpRunning && mpRunning->getDatabase() == slot.get()) ||
                 (mpPrepared && mpPrepared->getDatabase() == slot.get()))) {
        VX_WARNING("sCinema::addDatabase: %s is in use and kept", slot->mName.c_str());
        return;
    }
    slot = std::move(database);
}

bool sCinema::load(const LOAD_T& request) {
    {
        Vx::cScopedLock lock(*this);
        if (mpCurrent && mpCurrent->mNameHash == request.mNameHash) return true;
    }
    if (mpCurrent) {
        waitFilesIdle();
        Vx::cScopedLock lock(*this);
        if (mpCurrent) mpCurrent->freeResource();
        mpCurrent = nullptr;
        dropPrepared();
    }
    cCinemaDatabase* database = nullptr;
    {
        Vx::cScopedLock lock(*this);
        const auto found = mDatabases.find(request.mNameHash);
        if (found == mDatabases.end()) {
            VX_WARNING("sCinema::load: Demo not found");
            return false;
        }
        database = found->second.get();
        mpCurrent = database;
        mRequest = request;
        database->loadResource();
    }
    if (Vx::sFile* files = Vx::sFile::get()) {
        files->addJob(Vx::cFileFinalizeThread::PRIORITY_SCENE_SETUP, [this] { onLoaded(); });
        // Archives that were already in start no read, and no read finishing would start
        // the job: it is started here instead.
        if (files->getOutstandingReads() == 0) files->getFinalizeThread()->trigger();
    } else {
        onLoaded();
    }
    return true;
}

void sCinema::onLoaded() {
    // The lock stays held while the task loads, so that cancel on the main thread cannot
    // delete the task under it.
    Vx::cScopedLock lock(*this);
    if (!mpCurrent || mpCurrent->mRefCount == 0) return;
    dropPrepared();
    mpPrepared = new tCinema(mpCurrent);
    mpPrepared->setCut(mRequest.mBeginCut);
    mpPrepared->load();
}

void sCinema::play() {
    tCinema* previous = nullptr;
    cCinemaDatabase* previousDatabase = nullptr;
    {
        Vx::cScopedLock lock(*this);
        if (!mpPrepared) return;
        previous = mpRunning;
        if (previous) previousDatabase = previous->getDatabase();
        mpRunning = mpPrepared;
        mpPrepared = nullptr;
        mpCurrent = nullptr;
        if (Vx::sTask* tasks = Vx::sTask::get()) tasks->add(mpRunning, kTaskList, true);
    }
    if (previous) endTask(previous);
    // The running task held a reference of its own; replacing it gives that back.
    if (previousDatabase) previousDatabase->freeResource();
}

void sCinema::cancel() {
    Vx::cScopedLock lock(*this);
    if (!mpPrepared) return;
    cCinemaDatabase* database = mpPrepared->getDatabase();
    dropPrepared();
    if (database) database->freeResource();
}

bool sCinema::isPlaying() const {
    return mpRunning != nullptr;
}

void sCinema::stopRunning() {
    tCinema* running = nullptr;
    cCinemaDatabase* database = nullptr;
    {
        Vx::cScopedLock lock(*this);
        mbStopRequest = 0;
        running = mpRunning;
        mpRunning = nullptr;
        if (!running) return;
        database = running->getDatabase();
    }
    endTask(running);
    if (database) database->freeResource();
}

void sCinema::dropPrepared() {
    delete mpPrepared;
    mpPrepared = nullptr;
}

void sCinema::forgetTask(const tCinema* task) {
    Vx::cScopedLock lock(*this);
    if (mpRunning == task) mpRunning = nullptr;
    if (mpPrepared == task) mpPrepared = nullptr;
}
