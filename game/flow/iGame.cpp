/*
 * Sets up, steps and tears down what in-game processes share. create builds the physics world
 * before the task registered for it, and exit removes the task before the world. update advances
 * game state, sticks and clock ahead of characters and shots, then ends in updateTail, which
 * updatePaused runs alone so that messages and the kohaku countdown go on. The two draw steps
 * share the shot batches' draw counts: drawActive zeroes them and drawLateActive queues the
 * batches whose count is no longer zero.
 */
#include "flow/iGame.h"

#include <cstdio>
#include <string>

#include "character/sCharacter.h"
#include "combat/sPhysics.h"
#include "combat/sShot.h"
#include "effect/sEffect.h"
#include "event/sCinema.h"
#include "event/sEvent.h"
#include "farming/cSpecTanbo.h"
#include "file/sFile.h"
#include "flow/cGameInputBlock.h"
#include "flow/sAction.h"
#include "flow/sRootProcess.h"
#include "flow/tPhysics.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "hud/sHud.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "items/cSpecDb.h"
#include "stage/sBg.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/sPause.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "village/cSpecNpc.h"
#include "widget/cHudPrioritySort.h"

namespace {

constexpr float kDefaultScreenHeight = 720.0f;

float frameDelta() {
    Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

// The shot batches' draw entries; the kinds that draw them come with shot drawing.
void drawShotBatch(void* batch) {
    (void)batch;
}

}  // namespace

iGame::iGame() : Vx::iProcess("sAction"), mRandom(Vx::cRandom::TYPE_XORSHIFT32) {
    // A fixed, non-zero seed holds until create replaces it with the frame count.
    mRandom.setSeed(1);
    const Vx::sGraphics* graphics = Vx::sGraphics::get();
    const int32_t height = graphics ? graphics->getRenderHeight() : 0;
    mMsgSystem.createWidget(height > 0 ? static_cast<float>(height) : kDefaultScreenHeight);
    cGameInputBlock::clear();
}

iGame::~iGame() = default;

bool iGame::isRunningFrame() {
    const Vx::sPause* pause = Vx::sPause::get();
    return !pause || !pause->isHalted();
}

// A stop time below zero means no stop is running; the small tolerance makes 0 itself count as
// running. So -1 gives 1, 0 and 29.9 give 0, and 30 gives 0.1.
float iGame::getEffectTimeScale(const cGameTime& clock) {
    if (clock.mStopTime <= -0.00001f) return 1.0f;
    return clock.mStopTime < 30.0f ? 0.0f : 0.1f;
}

void iGame::create() {
    {
        Vx::cScopedLock lock(this);
        const Vx::sTimer* timer = Vx::sTimer::get();
        const uint32_t frame = timer ? static_cast<uint32_t>(timer->mFrameCount) : 0u;
        // A xorshift state of 0 only ever gives 0.
        mRandom.setSeed(frame != 0 ? frame : 1u);
    }
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->rebuildWorld();
    mPhysicsTask = new tPhysics();
    Vx::sTask* tasks = Vx::sTask::get();
    // Once added, the task belongs to the scheduler and mPhysicsTask only refers to it; if it
    // could not be added it is still owned here and must be deleted.
    if (!tasks || !tasks->add(mPhysicsTask, tPhysics::kTaskList)) {
        delete mPhysicsTask;
        mPhysicsTask = nullptr;
    }
    if (sShot* shots = sShot::get()) {
        shots->setOwnsBatches(true);
        shots->mbEnabled = 1;
        shots->mScriptNo = -1;
    }
    if (Vx::sFile* files = Vx::sFile::get()) {
        for (size_t i = 0; i < std::size(kSystemScripts); ++i) {
            char path[64];
            std::snprintf(path, sizeof(path), kSystemScriptFormat, kSystemScripts[i]);
            // Without a file system the handles stay at -1, which releaseSystemScripts passes
            // over.
            mSystemScriptHandles[i] = files->read(Vx::cPath(path));
        }
    }
    if (sRootProcess* root = sRootProcess::get()) root->mNowLoading.mbShow = 1;
    prepareNewGame();
}

void iGame::prepareNewGame() {
    sSpec* spec = sSpec::get();
    if (!spec) return;
    if (spec->getFlags() & (sSpec::FLAG_EVENT_DISABLE | sSpec::FLAG_INITIALIZED_GAME_START)) return;
    const sRootProcess* root = sRootProcess::get();
    const bool keepState = root && (root->mStart.mFlags & sRootProcess::START_T::FLAG_KEEP_STATE);
    // A kept state or a process that is not the game itself skips the reset, but the flag below is
    // still set, so a later process does not reset either.
    if (isGameProcess() && !keepState) {
        cSpecEvent* event = spec->getEvent();
        cSpecDb* db = spec->getDb();
        if (event) event->setFlagByName("FreePlay", false);
        if (db) {
            db->clearItems();
            db->clearGranary();
            db->initializeDefaultInventory();
        }
        if (cSpecNpc* npc = spec->getNpc()) {
            for (auto& pet : npc->mPets) pet.mState = 0;
        }
        if (event) {
            event->resetWMLandmarks();
            // -1 means no scenario is recorded, and then none is applied.
            if (event->mLastScenario != -1) spec->applyScenario(static_cast<uint16_t>(event->mLastScenario));
        }
        if (db) {
            // Emptied last, so entries the inventory and scenario steps may have made do not
            // remain.
            db->mAlreadyItems.clear();
            db->mNewItems.clear();
        }
    }
    // Once per game: a second in-game process keeps what this one prepared.
    spec->setFlags(sSpec::FLAG_INITIALIZED_GAME_START);
}

void iGame::updateSticks(float delta) {
    Vx::sPad* pads = Vx::sPad::get();
    const Vx::iPadObject* pad = pads ? pads->getActivePad() : nullptr;
    // Without an active pad the detectors are fed a centred stick, so they still advance instead
    // of holding the last tilt.
    const Vx::Vec2 main = pad ? pad->mMain : Vx::Vec2();
    const Vx::Vec2 sub = pad ? pad->mSub : Vx::Vec2();
    mStick[0].update(main.x, main.y, delta);
    mStick[1].update(sub.x, sub.y, delta);
}

void iGame::update() {
    const float delta = frameDelta();
    if (sSpec* spec = sSpec::get()) spec->update();
    updateSticks(delta);
    // The clock stands still on halted frames, while the other steps here run regardless.
    if (isRunningFrame()) mTime.update(delta);
    // Before the shot clean-up, so a shot the platoons end goes in the same frame.
    if (sCharacter* characters = sCharacter::get()) characters->update();
    if (sShot* shots = sShot::get()) shots->cleanUp();
    if (sCinema* cinema = sCinema::get(); cinema && cinema->mbStopRequest) cinema->stopRunning();
    // Read after the clock has advanced, so the physics scale matches this frame's hit stop.
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->mTimeScale = hitStop_getTimeScale(mTime);
    updateTail(delta);
}

void iGame::updatePaused() {
    updateTail(frameDelta());
}

void iGame::updateTail(float delta) {
    if (sSpec* spec = sSpec::get()) {
        if (cSpecDb* db = spec->getDb()) {
            // Jobs add to the gain; the timer running out takes it whole.
            const float left = db->mKohakuTimer.load() - delta;
            db->mKohakuTimer.store(left);
            // The timer is not clamped: from 2 with a delta of 1 it goes to 1, then 0, where the
            // gain is cleared, and the gain is cleared again on each later call until the timer is
            // raised above zero.
            if (left <= 0.0f) db->mKohakuGain.exchange(0);
        }
    }
    mMsgSystem.update(delta);
    mMsgLog.update(delta, !isRunningFrame());
}

void iGame::drawActive() {
    if (sSpec* spec = sSpec::get()) {
        if (cSpecTanbo* paddy = spec->getTanbo()) paddy->draw();
    }
    // The meal display's draw entries come with its own draw step.
    if (sCharacter* characters = sCharacter::get()) characters->draw();
    if (sShot* shots = sShot::get()) {
        for (auto& [type, batch] : shots->getBatches()) {
            // Zeroed each time so that last frame's counts do not make drawLateActive queue a
            // batch again.
            if (batch) batch->mDrawCount = 0;
        }
    }
    if (sEvent* events = sEvent::get()) events->drawAll();
}

void iGame::drawLateActive() {
    const sAction* action = sAction::getAction();
    if (action && (action->mScene.mSceneFlags & cActionScene::FLAG_STAGE_HIDDEN)) return;
    if (const Vx::sEffect* effects = Vx::sEffect::get(); effects && (effects->mFlags & (2u | 4u))) return;
    sShot* shots = sShot::get();
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!shots || !renderer) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    // Without a camera system the draws go to the first mask bit alone.
    const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
    for (auto& [type, batch] : shots->getBatches()) {
        if (batch && batch->mDrawCount != 0) {
            // The entry carries a bare pointer; the batch stays owned by the shot system.
            renderer->addDraw(kShotDrawLayer, kShotDrawPriority, mask, &drawShotBatch, batch.get());
        }
    }
}

void iGame::releaseSystemScripts() {
    Vx::sFile* files = Vx::sFile::get();
    for (int32_t& handle : mSystemScriptHandles) {
        if (handle >= 0 && files) files->release(handle);
        // Reset even when there is no file system, so a second call releases nothing twice.
        handle = -1;
    }
}

void iGame::exit() {
    if (Vx::sEffect* effects = Vx::sEffect::get()) effects->killAll();
    if (sShot* shots = sShot::get()) {
        shots->finishAll();
        shots->deleteBatches();
        shots->mbEnabled = 0;
    }
    if (sBg* bg = sBg::get()) {
        bg->killTasks();
        bg->releaseDatabases();
    }
    if (sCinema* cinema = sCinema::get()) cinema->stopRunning();
    releaseSystemScripts();
    if (::sHud* hud = ::sHud::get()) {
        hud->killGroup(1);
        hud->setPrioritySort(nullptr);
    }
    mMsgSystem.close();
    mMsgLog.close();
    // This is the game's own sPhysics, which holds the objects; the Vx one below holds the world.
    // Objects go first, then the stepping task, then the world they depend on.
    if (::sPhysics* objects = ::sPhysics::get()) objects->killObjects();
    if (mPhysicsTask) {
        mPhysicsTask->kill();
        // Only the reference is dropped, because the scheduler owns the task.
        mPhysicsTask = nullptr;
    }
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->destroyWorld();
    Vx::iProcess::exit();
}
