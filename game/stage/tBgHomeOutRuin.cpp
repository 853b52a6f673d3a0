/*
 * Places a soil field at a fixed point on load, queues it as a task on start and ends it on kill.
 */
#include "stage/tBgHomeOutRuin.h"

#include "math/Matrix.h"
#include "stage/tSoil.h"
#include "system/sTask.h"

tBgHomeOutRuin::tBgHomeOutRuin(cBgDatabase& database) : tBgDungeon(database) {}

tBgHomeOutRuin::~tBgHomeOutRuin() = default;

bool tBgHomeOutRuin::load() {
    tBgDungeon::load();
    mpSoilHeld = std::make_unique<tSoil>(this);
    mpSoil = mpSoilHeld.get();
    mpSoil->mWorld = Vx::Matrix::identity;
    mpSoil->mWorld.r3 = Vx::Vec4(kSoilPosition.x, kSoilPosition.y, kSoilPosition.z, 1.0f);
    mpSoil->mInverseWorld = Vx::inverseMatrix(mpSoil->mWorld);
    mpSoil->readParamJson(getDatabase().getDefinePath());
    return true;
}

void tBgHomeOutRuin::start() {
    tBgDungeon::start();
    Vx::sTask* tasks = Vx::sTask::get();
    // Ownership is given up only when the queue accepts the soil; otherwise the unique_ptr keeps
    // it and kill frees it.
    if (tasks && mpSoilHeld && tasks->add(mpSoilHeld.get(), kTaskList)) mpSoilHeld.release();
}

void tBgHomeOutRuin::kill() {
    tBgDungeon::kill();
    if (mpSoil) mpSoil->kill();
    mpSoil = nullptr;
    // A soil never queued goes with the stage.
    mpSoilHeld.reset();
}
