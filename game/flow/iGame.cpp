#include "flow/iGame.h"

#include "combat/sPhysics.h"
#include "combat/sShot.h"
#include "flow/tPhysics.h"
#include "system/sTask.h"

iGame::iGame() : Vx::iProcess("sAction"), mRandom(Vx::cRandom::TYPE_XORSHIFT32) {
    mRandom.setSeed(1);
}

iGame::~iGame() = default;

void iGame::create() {
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->rebuildWorld();
    mPhysicsTask = new tPhysics();
    Vx::sTask* tasks = Vx::sTask::get();
    if (!tasks || !tasks->add(mPhysicsTask, tPhysics::kTaskList)) {
        delete mPhysicsTask;
        mPhysicsTask = nullptr;
    }
    if (sShot* shots = sShot::get()) shots->setOwnsBatches(true);
}

void iGame::update() {
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->mTimeScale = hitStop_getTimeScale(mTime);
    if (sShot* shots = sShot::get()) shots->cleanUp();
}

void iGame::exit() {
    if (sShot* shots = sShot::get()) {
        shots->finishAll();
        shots->deleteBatches();
    }
    if (::sPhysics* objects = ::sPhysics::get()) objects->killObjects();
    if (mPhysicsTask) {
        mPhysicsTask->kill();
        mPhysicsTask = nullptr;
    }
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->destroyWorld();
    Vx::iProcess::exit();
}
