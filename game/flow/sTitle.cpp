/*
 * Shows the title scene and its HUD script while the home stage loads in the background. create
 * prepares the game state, the start stage, the cameras and the archive; begin then starts the
 * script, the effect and, if mbLoadHome is set, the home stage job. That job carries no title
 * pointer: it delivers its task through the locked global, and takeHomeTask passes it on from
 * there. A task that nobody took is deleted by the destructor, so it has one owner at a time.
 */
#include "flow/sTitle.h"

#include <memory>

#include "debug/cDebugMenuRoot.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "file/sFile.h"
#include "flow/cTitleDm.h"
#include "flow/sRootProcess.h"
#include "flow/setupProcessCameras.h"
#include "graphics/cColorFade.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "hud/tScriptCmdHud.h"
#include "input/cPadButton.h"
#include "input/sPad.h"
#include "math/cAttachment.h"
#include "particle/sEffect.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "village/cSpecNpc.h"

namespace {

constexpr uint8_t kScriptTaskList = 0;
constexpr uint8_t kHomeJobPriority = 2;

std::mutex gTitleLock;
sTitle* gTitle = nullptr;  // under gTitleLock
bool gOpenedBefore = false;
std::unique_ptr<Vx::cDebugMenuRoot> gDebugMenu;
float gDebugHoldTime = 0.0f;

}  // namespace

const Vx::Vec3 sTitle::kCameraEye{3798.0f, 2946.0f, 737.0f};
const Vx::Vec3 sTitle::kCameraTarget{2648.0f, 3025.0f, -230.0f};
const Vx::Vec3 sTitle::kBgEffectPosition{600.0f, -520.0f, -400.0f};

sTitle::sTitle() : Vx::iProcess("sTitle") {
    std::lock_guard<std::mutex> lock(gTitleLock);
    gTitle = this;
}

sTitle::~sTitle() {
    // create put Event_Ukihashi into mBgName, but it may have been changed since, so the variant
    // is chosen here, from the stage the title leaves behind.
    if (sRootProcess* root = sRootProcess::get()) root->mStart.selectPlayerVariant();
    if (mScript) mScript->kill();
    if (Vx::sFile* files = Vx::sFile::get()) files->releaseByPath(kArchive);
    gDebugMenu.reset();
    tBg* unclaimed = nullptr;
    {
        std::lock_guard<std::mutex> lock(gTitleLock);
        // A newer title may have registered itself already, and its pointer must stay. Clearing
        // the pointer under the lock makes a build that is still running drop its result.
        if (gTitle == this) gTitle = nullptr;
        unclaimed = mHomeTask;
        mHomeTask = nullptr;
    }
    // Never handed to the stage manager, so no scheduler owns it.
    delete unclaimed;
}

sTitle* sTitle::get() {
    // std::mutex is not recursive, so a thread that already holds getLock() must not call this;
    // buildHomeTask reads gTitle directly for that reason.
    std::lock_guard<std::mutex> lock(gTitleLock);
    return gTitle;
}

std::mutex& sTitle::getLock() {
    return gTitleLock;
}

bool sTitle::wasOpenedBefore() {
    return gOpenedBefore;
}

void sTitle::setOpenedBefore(bool opened) {
    gOpenedBefore = opened;
}

void sTitle::createDebugMenu() {
    gDebugMenu = std::make_unique<Vx::cDebugMenuRoot>();
    gDebugHoldTime = 0.0f;
}

Vx::cDebugMenuRoot* sTitle::getDebugMenu() {
    return gDebugMenu.get();
}

void sTitle::create() {
    if (gOpenedBefore) {
        // A title after play starts from a fresh game state; the first keeps what start-up built.
        delete sSpec::get();
        sSpec* spec = new sSpec();
        spec->setup();
        cSpecNpcPeople::setup();
        if (cSpecEvent* event = spec->getEvent()) event->resetArrives();
    }
    if (sRootProcess* root = sRootProcess::get()) {
        root->mStart.mBgName = "Event_Ukihashi";
        root->mStart.mLocatorName.clear();
    }
    setupProcessCameras(0);
    Vx::sCamera* cameras = Vx::sCamera::get();
    if (Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr) {
        camera->setDefault(kCameraEye, kCameraTarget, kCameraFov, 0.0f);
        camera->reset();
        const sBg* stages = sBg::get();
        // The home stage is seen through this camera, so its clip range is used; without a
        // database entry the camera keeps its own.
        if (const cBgDatabase* home = stages ? stages->getDatabaseByName(kHomeStage) : nullptr) {
            camera->mNear = home->mCameraNear;
            camera->mFar = home->mCameraFar;
        }
    }
    if (Vx::sFile* files = Vx::sFile::get()) files->read(Vx::cPath(kArchive));
    // Set last, because the test at the top has to see whether an earlier title ran.
    gOpenedBefore = true;
}

void sTitle::begin() {
    mScript = new tScriptCmdHud(kScriptPath, kScriptGroupKey, &mScript);
    Vx::sTask* tasks = Vx::sTask::get();
    // If no task list takes the script it is deleted here, and the cleared pointer keeps the
    // destructor from killing a freed object.
    if (!tasks || !tasks->add(mScript, kScriptTaskList)) {
        delete mScript;
        mScript = nullptr;
    }

    // Two classes share this name: the global sEffect finds the resource, and Vx::sEffect spawns
    // the group from it.
    const ::sEffect* effects = ::sEffect::get();
    const Vx::cEftResChain* resource =
        effects ? effects->findResource(Vx::hashString(kBgEffectPath)) : nullptr;
    Vx::sEffect* spawner = Vx::sEffect::get();
    if (Vx::cEftGroup* group =
            spawner && resource ? spawner->spawn(resource, Vx::cAttachmentRot(kBgEffectPosition, Vx::Vec3{}))
                                : nullptr) {
        for (Vx::tEftBase* element : group->getElements()) element->setDrawLayer(kBgEffectLayer);
        mBgEffectId = static_cast<int32_t>(group->mId);
    }

    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        if (Vx::cColorFade* fade = renderer->getColorFade()) fade->start(kFadeFrames, 0, 0, 0);
    }

    if (!mbLoadHome) return;
    if (sBg* stages = sBg::get()) {
        if (cBgDatabase* home = stages->getDatabaseByName(kHomeStage)) {
            // The old value is put back rather than cleared, so a 1 that was set before this call
            // survives it.
            const uint8_t before = stages->mbNoCharacterLoad.exchange(1);
            home->readResource();
            stages->mbNoCharacterLoad.store(before);
        }
    }
    if (Vx::sFile* files = Vx::sFile::get()) files->addJob(kHomeJobPriority, &sTitle::buildHomeTask);
    if (sRootProcess* root = sRootProcess::get()) root->mNowLoading.mbShow = 1;
}

void sTitle::buildHomeTask() {
    sBg* stages = sBg::get();
    tBg* task = stages ? stages->createTask(kHomeStage) : nullptr;
    if (!task) return;
    // The slow part of the build runs outside the lock, so a title that asks for its task
    // meanwhile is not held up.
    task->initialize();
    {
        std::lock_guard<std::mutex> lock(gTitleLock);
        if (gTitle && !gTitle->mHomeTask) {
            // The state is added before the task is published, because the title may take it as
            // soon as the lock is free.
            task->addStageState(tBg::STATE_TITLE_HOME);
            gTitle->mHomeTask = task;
            return;
        }
    }
    // The title went (or holds a home task already) while the stage loaded: nobody will take
    // this one, and it was never scheduled.
    delete task;
}

// Ownership passes to the caller; a second call returns null until another task is delivered.
tBg* sTitle::takeHomeTask() {
    std::lock_guard<std::mutex> lock(gTitleLock);
    tBg* task = mHomeTask;
    mHomeTask = nullptr;
    return task;
}

bool sTitle::hasHomeTask() {
    std::lock_guard<std::mutex> lock(gTitleLock);
    return mHomeTask != nullptr;
}

void sTitle::update() {
    // A delay set to 0 becomes 1 on the first update and 2 on the second, which kills the stage
    // tasks and returns to idle. The test also keeps the idle value 255 from wrapping to 0 and
    // starting a countdown.
    if (mKillDelay != kKillDelayIdle) {
        ++mKillDelay;
        if (mKillDelay >= 2) {
            if (sBg* stages = sBg::get()) stages->killTasks();
            mKillDelay = kKillDelayIdle;
        }
    }
    if (sSpec* spec = sSpec::get()) spec->update();
    updateDebugMenuRequest();
}

void sTitle::updateDebugMenuRequest() {
    Vx::cDebugMenuRoot* tree = gDebugMenu.get();
    if (!tree || tree->hasPage()) return;
    Vx::sPad* pad = Vx::sPad::get();
    const uint32_t held = pad ? pad->getMerged().mData : 0u;
    constexpr uint32_t kRequest = Vx::cPadButton::kPrev | Vx::cPadButton::kNext;
    // Both buttons must be down, and letting go of either restarts the count. With a delta of 1
    // the page opens on the 60th update in a row.
    if ((held & kRequest) != kRequest) {
        gDebugHoldTime = 0.0f;
        return;
    }
    Vx::sTimer* timer = Vx::sTimer::get();
    gDebugHoldTime += timer ? timer->getDeltaTime() : 1.0f;
    if (gDebugHoldTime < kDebugMenuHoldTime) return;
    tree->mbCentreRequest = 1;
    auto page = std::make_unique<cTitleDm>(tree);
    // onOpen has to run before the move below, which leaves page empty.
    page->onOpen();
    tree->addMenu(std::move(page));
    gDebugHoldTime = 0.0f;
}

void sTitle::exit() {
    if (Vx::sEffect* effects = Vx::sEffect::get()) effects->killAll();
    if (sBg* stages = sBg::get()) {
        // The tasks go before the databases they were built from. A home task still held in
        // mHomeTask is not scheduled and is left to the destructor.
        stages->killTasks();
        stages->releaseDatabases();
    }
    Vx::iProcess::exit();
}
