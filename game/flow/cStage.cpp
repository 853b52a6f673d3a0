#include "flow/cStage.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "audio/sAudio.h"
#include "camera/tGameCamera.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/sPhysics.h"
#include "combat/sItemObject.h"
#include "combat/sPhysics.h"
#include "combat/sShot.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "event/iEventParam.h"
#include "farming/cSpecTanbo.h"
#include "file/iResourceStack.h"
#include "file/sFile.h"
#include "flow/sAction.h"
#include "flow/sRootProcess.h"
#include "flow/tScriptCmdWorldMap.h"
#include "hud/sHud.h"
#include "items/cSpecDb.h"
#include "script/tScriptCmd.h"
#include "sound/sAudio.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "stage/tBgHome.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "state/sSave.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "village/cEventMessage.h"
#include "village/cSpecFood.h"
#include "village/cSpecNpc.h"
#include "widget/sHud.h"

namespace {

// The stage whose builds may store their task, and the lock that the builds and the stage's
// destructor share: a build that finishes after its stage went must not touch it.
std::mutex gBuildLock;
cStage* gBuildStage = nullptr;
// Each stage that takes the pointer gets a new owner number, and each build carries the number
// of the stage that queued it: a build of a stage that went must not count down the queues of
// a newer one, even one at the same address.
uint64_t gBuildOwner = 0;
uint64_t gLastBuildOwner = 0;

cBgDatabase* findDatabase(const std::string& name) {
    sBg* stages = sBg::get();
    return stages && !name.empty() ? stages->getDatabaseByName(name) : nullptr;
}

bool inRegion(const cBgDatabase* database, const char* region) {
    return database && database->mRegion == region;
}

cPD_Amagaeshi* tower() {
    sSpec* spec = sSpec::get();
    cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
    return play ? &play->mAmagaeshi : nullptr;
}

uint32_t* sceneFlags() {
    sAction* action = sAction::getAction();
    return action ? &action->mScene.mSceneFlags : nullptr;
}

tCharacter* currentPlayer() {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->getPlayer() : nullptr;
}

// The Yorune variant-1 reads a home stage holds.
const std::vector<uint8_t> kHomeHeroineVariants{1};

}  // namespace

// --- tStageEvent ---

tStageEvent::tStageEvent(tStageEvent** ownerSlot) : mpOwnerSlot(ownerSlot) {}

tStageEvent::~tStageEvent() {
    if (mpOwnerSlot) *mpOwnerSlot = nullptr;
}

void tStageEvent::add(std::unique_ptr<cEventObject> object) {
    if (!object) return;
    platform::ScopedLock lock(mLock);
    mEvents.push_back(std::move(object));
}

size_t tStageEvent::getEventCount() const {
    platform::ScopedLock lock(mLock);
    return mEvents.size();
}

std::vector<cEventObject*> tStageEvent::getEvents() const {
    platform::ScopedLock lock(mLock);
    std::vector<cEventObject*> events;
    for (const auto& object : mEvents) events.push_back(object.get());
    return events;
}

void tStageEvent::updateB() {
    const iGame* game = iGame::get();
    if (game && game->mTime.isStopped()) return;
    const float dt = game ? hitStop_getTimeScale(game->mTime) : getDeltaTime();
    // The objects run without the list's lock: a script they start may ask the stage for a
    // move, which takes the stage's lock and then this one. Objects added meanwhile wait for
    // the next frame; only this update and kill (main thread) delete objects.
    const std::vector<cEventObject*> events = getEvents();
    for (cEventObject* object : events) object->update(dt, true, true);
    platform::ScopedLock lock(mLock);
    std::erase_if(mEvents, [&events](const std::unique_ptr<cEventObject>& object) {
        const bool updated = std::find(events.begin(), events.end(), object.get()) != events.end();
        return updated && (!object->mScript || !object->mScript->isRunning());
    });
}

void tStageEvent::kill() {
    if (getState() < STATE_DYING) Vx::Task::kill();
    std::vector<std::unique_ptr<cEventObject>> events;
    {
        platform::ScopedLock lock(mLock);
        events.swap(mEvents);
    }
}

// --- cStage ---

void cStage::MOVE_T::reset() {
    mFlags = 0;
    mPosition = Vx::Vec3{};
    mDirection = Vx::Vec3{};
    mFadeColour = 0xFF000000u;
    mBgm = -1;
    if (mValues.size() >= 2) mValues.back() = mValues[mValues.size() - 2];
}

cStage::cStage() {
    {
        std::lock_guard<std::mutex> lock(gBuildLock);
        gBuildStage = this;
        gBuildOwner = ++gLastBuildOwner;
    }
    mEventTask = new tStageEvent(&mEventTask);
    Vx::sTask* tasks = Vx::sTask::get();
    if (!tasks || !tasks->add(mEventTask, tStageEvent::kTaskList)) {
        delete mEventTask;
        mEventTask = nullptr;
    }
}

cStage::~cStage() {
    if (sHud* hud = sHud::get()) hud->killGroup(kStageHudGroup);
    joinLoadThread();
    tBg* pending = nullptr;
    {
        std::lock_guard<std::mutex> lock(gBuildLock);
        if (gBuildStage == this) {
            gBuildStage = nullptr;
            gBuildOwner = 0;
        }
        pending = mPendingTask;
        mPendingTask = nullptr;
    }
    // The task was never scheduled; its bodies still wait for the world and leave with it.
    delete pending;
    unloadAll();
}

void cStage::joinLoadThread() {
    if (mLoadThread.joinable()) mLoadThread.join();
}

std::string cStage::getRequestName() const {
    std::lock_guard<std::mutex> lock(mRequestLock);
    return mRequest.mBgName;
}

tBg* cStage::getPendingTask() const {
    std::lock_guard<std::mutex> lock(gBuildLock);
    return mPendingTask;
}

bool cStage::isLoaded(const std::string& bgName) const {
    platform::ScopedLock lock(mLock);
    return std::any_of(mLoaded.begin(), mLoaded.end(), [&](const AREA_T& a) { return a.mBgName == bgName; });
}

void cStage::buildTask(std::string name, uint64_t owner) {
    sBg* stages = sBg::get();
    tBg* task = stages ? stages->createTask(name) : nullptr;
    if (task) task->initialize();
    tBg* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(gBuildLock);
        if (gBuildStage && owner != 0 && owner == gBuildOwner) {
            gBuildStage->mBuildsQueued.fetch_sub(1);
            if (task && gBuildStage->mBuildName == name) {
                replaced = gBuildStage->mPendingTask;
                gBuildStage->mPendingTask = task;
                gBuildStage->mPendingName = name;
                task = nullptr;
            }
        }
    }
    // A build whose stage went, or whose name a newer load replaced, was never scheduled.
    delete replaced;
    delete task;
}

void cStage::load(const AREA_T& area) {
    // Joining waits for file-free work only; the lock is not held meanwhile so that the
    // builder never waits on a script that waits on us.
    joinLoadThread();
    platform::ScopedLock lock(mLock);
    {
        std::lock_guard<std::mutex> buildLock(gBuildLock);
        if (mPendingTask && mPendingName == area.mBgName) return;
    }
    cBgDatabase* database = findDatabase(area.mBgName);
    if (!database) return;
    Vx::sFile* files = Vx::sFile::get();
    const uint32_t generation = files ? files->getReadGeneration() : 0;

    const bool held = std::any_of(mLoaded.begin(), mLoaded.end(),
                                  [&](const AREA_T& a) { return a.mBgName == area.mBgName; });
    if (!held) mLoaded.push_back(area);

    // The villagers whose schedule puts them on this stage.
    if (sSpec* spec = sSpec::get(); spec && spec->getNpc()) {
        const cSpecEvent* events = spec->getEvent();
        for (uint8_t i = 0; i < cSpecNpc::kPeopleCount; ++i) {
            const auto* place = spec->getNpc()->mPeoples[i].getSchedulePlaceEntry();
            if (!place || place->mBgName != database->mNameHash) continue;
            const uint8_t variant = i == 5 && events && events->getFlagByName("707_Hoshidama") ? 1 : 0;
            addResourceStack(
                std::make_unique<cResourceStackCharacter>(Vx::hashString(cSpecNpc::kPeopleNames[i]), variant),
                area);
        }
    }

    // The heroine's home look is taken once per held home stage, as unloadArea gives it back
    // once, when the stage is left; a move between its areas takes nothing.
    if (!held && inRegion(database, kRegionHome)) {
        sCharacter* characters = sCharacter::get();
        if (!characters || !characters->readResource(Vx::hashString(kHeroine), kHomeHeroineVariants, 0)) {
            VX_ERROR("cStage::load: Character read failed (%s)", kHeroine);
        }
    }

    if (cPD_Amagaeshi* floors = tower()) floors->loadFloor(area.mBgName, database->mRegion, true);

    // One reference per held stage: a stage already held (the current one included) only
    // gets the extra resources whose conditions hold now.
    if (held) {
        database->loadExResources();
    } else {
        database->readResource();
    }

    const bool nothingRead = !files || files->getReadGeneration() == generation;
    uint64_t owner = 0;
    {
        std::lock_guard<std::mutex> buildLock(gBuildLock);
        if (nothingRead && mPendingTask && mPendingName == area.mBgName) return;
        mBuildName = area.mBgName;
        if (nothingRead) {
            delete mPendingTask;
            mPendingTask = nullptr;
        }
        // A stage that no longer holds the build pointer (a newer one took it) has builds
        // that can never land: they are not counted, so nothing waits for them.
        if (gBuildStage == this) {
            owner = gBuildOwner;
            mBuildsQueued.fetch_add(1);
        }
    }
    if (nothingRead) {
        mLoadThread = std::thread(&cStage::buildTask, area.mBgName, owner);
    } else {
        files->addJob(kBuildJobPriority, [name = area.mBgName, owner] { buildTask(name, owner); });
    }
}

void cStage::killStageScript() {
    if (!mStageScriptTask) return;
    tScriptCmd* task = mStageScriptTask;
    mStageScriptTask = nullptr;
    task->kill();
}

void cStage::heroineForRegion(const cBgDatabase* database) {
    sAction* action = sAction::getAction();
    sCharacter* characters = sCharacter::get();
    tCharacter* player = currentPlayer();
    if (inRegion(database, kRegionWorldMap)) {
        if (player) player->mRemove = std::max<uint8_t>(player->mRemove, 2);
        return;
    }
    if (inRegion(database, kRegionHome)) {
        const bool isHeroine = player && player->mNameHash == Vx::hashString(kHeroine) &&
                               (player->mColor == 1 || player->mColor == 3);
        if (!isHeroine && action) player = action->createPlayer(kHeroine, 1, 0);
        if (player) player->reset(0);
        if (sSpec* spec = sSpec::get()) {
            // No soilwork skill is marked temporary, so only the pending list goes.
            if (cSpecDb* items = spec->getDb()) items->mNewItems.clear();
            if (cSpecTanbo* paddy = spec->getTanbo(); paddy && !paddy->isPrepared()) paddy->prepare();
        }
        return;
    }
    const sRootProcess* root = sRootProcess::get();
    if (root && characters) {
        const sRootProcess::START_T& start = root->mStart;
        const bool same = player && player->mNameHash == Vx::hashString(start.mPlayerName) &&
                          player->mColor == start.mPlayerVariant;
        if (!same && action)
            action->createPlayer(start.mPlayerName, start.mPlayerVariant, start.mPlayerSubVariant);
    }
    // The WP gauge takes its maximum from the heroine's parameters; what another area's
    // boosts allowed above it goes.
    if (sSpec* spec = sSpec::get()) {
        if (cSpecCharacter* heroine = spec->getCharacter()) {
            heroine->mWp = std::clamp(heroine->mWp, 0.0f, static_cast<float>(heroine->calcWpMax()));
        }
    }
}

void cStage::enterArea(const AREA_T& area) {
    // A build still queued for this stage must land before the hand-over below; waiting for
    // file work never happens under the stage's lock.
    if (mBuildsQueued.load() != 0) {
        bool wanted = false;
        {
            std::lock_guard<std::mutex> buildLock(gBuildLock);
            wanted = mBuildName == area.mBgName && !(mPendingTask && mPendingName == area.mBgName);
        }
        if (wanted) {
            if (Vx::sFile* files = Vx::sFile::get()) files->waitIdle();
        }
    }
    joinLoadThread();

    platform::ScopedLock lock(mLock);
    mPrevArea = mArea;
    mArea = area;
    const cBgDatabase* database = findDatabase(area.mBgName);

    sAction* action = sAction::getAction();
    if (action) {
        // The speed command's value goes with the clock.
        action->mTime.reset();

        cActionScene& scene = action->mScene;
        if (mMove.mFlags & MOVE_T::FLAG_FIRST_AREA) {
            scene.mFrameCount = 0;
            scene.mSceneFlags = 0;
        } else {
            scene.mSceneFlags &= kKeptSceneFlags;
        }
        scene.mAreaTime = 0.0f;
        scene.mAreaTime2 = 0.0f;
        action->mDemo.reset();
    }

    if (sCharacter* characters = sCharacter::get()) {
        characters->deleteQueuedObjects();
        // Each character's per-area reset (its move limits), then the named platoons of the
        // old stage go.
        for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
            characters->getTeam(team).findIf([](tCharacter* character) {
                character->resetMoveLimits();
                return false;
            });
        }
        characters->clearNamedPlatoons();
    }
    if (action) action->mMsgLog.clearOnce();
    if (tGameCamera* camera = tGameCamera::getCurrent()) camera->enterArea();

    const uint32_t stageFlags = database ? database->mStageFlags : 0;
    if (action) {
        if (stageFlags & 0x100) {
            action->mScene.mSceneFlags |= 0x8;
        } else {
            action->mScene.mSceneFlags &= ~0x8u;
        }
        const bool move3D = (stageFlags & cBgDatabase::FLAG_3D_MOVE) != 0;
        action->mPlayMode = move3D ? iGame::kPlayMode3D : 1;
        action->mMoveMode = move3D ? 1 : 0;
    }

    heroineForRegion(database);

    if (sHud* hud = sHud::get()) hud->killGroup(kStageHudGroup);

    tBg* pending = nullptr;
    tBg* stale = nullptr;
    {
        std::lock_guard<std::mutex> buildLock(gBuildLock);
        // A task built for another stage (its load was superseded) is never handed over.
        (mPendingName == area.mBgName ? pending : stale) = mPendingTask;
        mPendingTask = nullptr;
        mPendingName.clear();
    }
    delete stale;
    if (pending) {
        if (sBg* stages = sBg::get()) {
            stages->addTask(pending);
        } else {
            delete pending;
        }
    }

    if (sSpec* spec = sSpec::get()) {
        if (cSpecEvent* events = spec->getEvent()) events->clearQuestPlace();
        // Gathering spots that were mined 12 calendar hours ago or earlier are free again.
        if (cSpecDb* items = spec->getDb()) {
            const cSpecDate* date = spec->getDate();
            if (date) {
                const GAMEDATE_T& now = date->mDate;
                const float hour =
                    static_cast<float>((now.mYear * 12 + now.mMonth * 3 + now.mDay) * 24) + now.mTime;
                for (cSpecDb::TIME_MINING_T& pair : items->mTimeMining) {
                    if (pair.mBgHash != 0 && hour - pair.mTime >= 12.0f) pair = {};
                }
            }
        }
        if (cSpecTanbo* paddy = spec->getTanbo()) paddy->enterArea();
        // Coming home to no meal: the day's menus are made from the granary, unless a
        // script keeps the ones it set.
        cSpecFood* food = spec->getFood();
        if (food && database && database->mTaskClass == cBgDatabase::TASK_HOME && food->mbKeepMenus == 0 &&
            food->countMenus(false) == 0) {
            food->prepareMenus();
        }
    }

    if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->addPendingBodies();

    killStageScript();
    if (database && !database->mStageScript.empty()) {
        // The world map's script runs as its screen task, which the world-map camera follows.
        tScriptCmd* script = inRegion(database, kRegionWorldMap)
                                 ? new tScriptCmdWorldMap(database->mStageScript, &mStageScriptTask)
                                 : new tScriptCmd(database->mStageScript, &mStageScriptTask);
        Vx::sTask* tasks = Vx::sTask::get();
        if (tasks && tasks->add(script, kStageScriptTaskList)) {
            mStageScriptTask = script;
        } else {
            delete script;
        }
    }

    if (mFrameRate != 0) {
        if (Vx::sTimer* timer = Vx::sTimer::get()) timer->mFpsLimit = mFrameRate;
    }
}

void cStage::releaseStacks(const AREA_T& area, uint8_t kind) {
    std::erase_if(mStacks, [&](STACK_T& entry) {
        if (entry.mBgName != area.mBgName) return false;
        if (!entry.mStack || entry.mStack->getType() != kind) return false;
        entry.mStack->release();
        return true;
    });
}

void cStage::unloadArea(const AREA_T& area) {
    platform::ScopedLock lock(mLock);
    const auto loaded = std::find_if(mLoaded.begin(), mLoaded.end(),
                                     [&](const AREA_T& a) { return a.mBgName == area.mBgName; });
    if (loaded == mLoaded.end()) return;
    cBgDatabase* database = findDatabase(area.mBgName);

    if (Vx::sAudio* audio = Vx::sAudio::get()) audio->stopStageBound();

    if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->removeBodiesByGroup(2);
    if (::sPhysics* objects = ::sPhysics::get()) objects->killObjects();
    if (sShot* shots = sShot::get()) shots->finishAll();
    if (sCharacter* characters = sCharacter::get()) characters->finishNonPlayers();
    killStageScript();

    // The tower: the floor just left is freed while the move stays in the tower (the current
    // floor is already the next one), every loaded floor when it leaves the tower.
    if (inRegion(database, kRegionTower)) {
        if (cPD_Amagaeshi* floors = tower()) {
            if (inRegion(findDatabase(mRequest.mBgName), kRegionTower)) {
                floors->loadFloor(area.mBgName, database->mRegion, false);
            } else {
                floors->freeAllFloors();
            }
        }
    }

    if (area.mBgName != mRequest.mBgName) {
        if (inRegion(database, kRegionHome)) {
            if (sCharacter* characters = sCharacter::get()) {
                characters->freeResource(Vx::hashString(kHeroine), kHomeHeroineVariants);
            }
        }
        releaseStacks(area, 0);
        if (database) database->freeResource();
        releaseStacks(area, iResourceStack::TYPE_CHARACTER);
        mLoaded.erase(std::find_if(mLoaded.begin(), mLoaded.end(),
                                   [&](const AREA_T& a) { return a.mBgName == area.mBgName; }));
    } else if (database) {
        // Same stage, another locator: the files stay, the load of the request built a fresh
        // task, and the old one goes.
        if (sBg* stages = sBg::get()) stages->killTasksOf(database);
    }
}

void cStage::unloadAll() {
    if (mEventTask) {
        tStageEvent* task = mEventTask;
        mEventTask = nullptr;
        task->release();
        task->kill();
    }
    platform::ScopedLock lock(mLock);
    mArea = {};
    mPrevArea = {};
    {
        std::lock_guard<std::mutex> request(mRequestLock);
        mRequest = {};
    }
    while (!mLoaded.empty()) {
        const AREA_T area = mLoaded.front();
        unloadArea(area);
        // An area whose database went cannot be unloaded by name; it is dropped all the same.
        if (!mLoaded.empty() && mLoaded.front() == area) mLoaded.erase(mLoaded.begin());
    }
    for (STACK_T& entry : mStacks) {
        if (entry.mStack) entry.mStack->release();
    }
    mStacks.clear();
}

void cStage::requestArea(const AREA_T& area) {
    platform::ScopedLock lock(mLock);
    std::lock_guard<std::mutex> requestLock(mRequestLock);
    mRequest = area;
}

void cStage::update() {
    AREA_T request;
    {
        platform::ScopedLock lock(mLock);
        request = mRequest;
    }
    if (!request.mBgName.empty()) {
        unloadArea(mArea);
        enterArea(request);
        platform::ScopedLock lock(mLock);
        std::lock_guard<std::mutex> requestLock(mRequestLock);
        mRequest = {};
    }

    platform::ScopedLock lock(mLock);
    if (!(mMove.mFlags & MOVE_T::FLAG_ARRIVED)) return;
    const cBgDatabase* database = findDatabase(mArea.mBgName);
    if (!database) return;

    int32_t bgm = mMove.mBgm;
    if (bgm == -1) bgm = database->mBgm;
    if (bgm == -3) {
        const uint8_t home = tBgHome::selectHomeBgm();
        if (home != 255) bgm = home;
    }
    if (bgm == -2) {
        if (Vx::sAudio* audio = Vx::sAudio::get()) audio->stopAll(15, 14);
    } else if (bgm >= 0) {
        if (::sAudio* audio = ::sAudio::get()) audio->playBgm(static_cast<int16_t>(bgm));
    }

    const Vx::sHud* frameworkHud = Vx::sHud::get();
    const bool hudHidden = frameworkHud && (frameworkHud->mGlobalFlags & 0x2) != 0;
    if (!database->hasStageFlag(cBgDatabase::FLAG_HIDE_PLACE) &&
        !(mMove.mFlags & MOVE_T::FLAG_NO_PLACE_NAME) && !hudHidden) {
        if (sHud* hud = sHud::get()) {
            sHud::SPAWN_ARGS_T args;
            args.mStrings = {mArea.mBgName, mArea.mLocatorName};
            hud->spawnInternal(Vx::hashString(kPlaceNameScript), &args, kStageHudGroup, false);
        }
    }
    mMove.mBgm = -1;
    mMove.mFlags &= ~MOVE_T::FLAG_ARRIVED;
}

void cStage::beginStage() {
    platform::ScopedLock lock(mLock);
    if (tCharacter* player = currentPlayer()) {
        player->mAreaArrival[0] = 1;
        player->mAreaArrival[1] = 0;
        if (mMove.mFlags & MOVE_T::FLAG_RESET_PLAYER) player->reset(0);
        if (mMove.mFlags & MOVE_T::FLAG_PLACE_PLAYER) {
            player->setPosition(mMove.mPosition);
            player->mAngle = mMove.mDirection;
        }
    }

    if (sSpec* spec = sSpec::get()) {
        if (cSpecNpc* village = spec->getNpc()) {
            for (cSpecNpcPeople& villager : village->mPeoples) villager.deploy(nullptr);
            for (cSpecNpcPet& pet : village->mPets) pet.deploy();
        }
    }
    // The camera builds the views of the stage that starts (ending with its reset, which puts
    // it behind the heroine just placed); without them it would stay where it was.
    if (tGameCamera* camera = tGameCamera::getCurrent()) camera->setupComponents();

    const uint32_t bgHash = Vx::hashString(mArea.mBgName);
    if (sSpec* spec = sSpec::get()) {
        if (cSpecEvent* events = spec->getEvent()) {
            events->setArrived(bgHash, 1);
            events->addEventMessage(cEventMessageParam<unsigned int>(cEventMessage::KIND_ARRIVE, bgHash));
        }
    }

    if (sSpec* spec = sSpec::get()) {
        if (cSpecDate* date = spec->getDate()) date->mArrivalParam = 1.0f;
    }

    uint32_t* flags = sceneFlags();
    const bool noSave = (mMove.mFlags & MOVE_T::FLAG_FIRST_AREA) || (flags && (*flags & SCENE_NO_AUTOSAVE));
    if (!noSave) {
        if (sSave* save = sSave::get()) save->saveGame(0, true, 30.0f);
    }
    if (flags) *flags &= ~(0x2u | 0x400000u);
    mMove.mFlags = (mMove.mFlags & ~0x7u) | MOVE_T::FLAG_ARRIVED;
}

void cStage::runEventScript(const std::string& path) {
    platform::ScopedLock lock(mLock);
    if (!mEventTask) return;
    auto object = std::make_unique<cEventObject>();
    auto script = std::make_unique<cEvComScript>(object.get());
    script->setPath(path);
    script->mLimitFlag |= cEvComScript::LIMIT_LOCAL_ONCE;
    script->mFlags |= cEvComScript::FLAG_START_REQUEST;
    object->addComponent(std::move(script));
    mEventTask->add(std::move(object));
}

void cStage::playSystemEvent(const std::string& bgName, const std::string& locatorName) {
    platform::ScopedLock lock(mLock);
    uint32_t* flags = sceneFlags();
    if (flags && (*flags & (SCENE_MOVING | SCENE_ENDING))) return;
    if (!mEventTask) return;
    const std::string resolved = resolveBgName(bgName);
    char path[128];
    std::snprintf(path, sizeof(path), kSystemEventFormat, "AreaMove");
    auto object = std::make_unique<cEventObject>();
    auto script = std::make_unique<cEvComScript>(object.get());
    script->setPath(path);
    script->mLimitFlag |= cEvComScript::LIMIT_LOCAL_ONCE;
    script->mFlags |= cEvComScript::FLAG_START_REQUEST;
    script->setTextParam(cEvComScript::PARAM_BG_NAME, resolved);
    script->setTextParam(cEvComScript::PARAM_AREA, locatorName);
    object->addComponent(std::move(script));
    mEventTask->add(std::move(object));
    if (flags) *flags |= SCENE_MOVE_STARTED | SCENE_MOVING;
}

void cStage::eventAreaMove(uint32_t bgHash, uint32_t locatorHash) {
    platform::ScopedLock lock(mLock);
    sBg* stages = sBg::get();
    const cBgDatabase* database = stages ? stages->getDatabase(bgHash) : nullptr;
    if (!database) {
        VX_ERROR("cStage::eventAreaMove: Bg not found");
        return;
    }
    std::string locator;
    if (locatorHash != 0) {
        const auto found = database->mLocators.find(locatorHash);
        if (found == database->mLocators.end()) {
            VX_ERROR("cStage::eventAreaMove: Area not found");
        } else {
            locator = found->second.mName;
        }
    }
    playSystemEvent(database->mName, locator);
}

std::string cStage::resolveBgName(const std::string& name) {
    const cBgDatabase* database = findDatabase(name);
    if (!inRegion(database, kRegionHome)) return name;
    const sSpec* spec = sSpec::get();
    const cSpecEvent* events = spec ? spec->getEvent() : nullptr;
    if (!events || events->getIntByName("Home_Level") != 1) return name;
    const std::string repaired = name + "_Repair";
    return findDatabase(repaired) ? repaired : name;
}

void cStage::addResourceStack(std::unique_ptr<iResourceStack> stack, const AREA_T& area, uint8_t sync) {
    if (!stack) return;
    platform::ScopedLock lock(mLock);
    // The stacks belong to the held stage, whichever of its areas asked: a move between its
    // areas reads nothing again, and leaving the stage releases them all.
    for (const STACK_T& entry : mStacks) {
        if (entry.mStack && entry.mStack->equals(*stack) && entry.mBgName == area.mBgName) return;
    }
    stack->read(sync);
    mStacks.push_back({std::move(stack), area.mBgName, area.mLocatorName});
}
