#include "flow/sAction.h"

#include "flow/setupProcessCameras.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"

sAction::sAction() {
    mDemo.reset();
}

void sAction::create() {
    iGame::create();
    setupProcessCameras(1);
}

void sAction::update() {
    iGame::update();
    mScene.update(*this);
    Vx::sTimer* timer = Vx::sTimer::get();
    mDemo.update(timer ? timer->getDeltaTime() : 1.0f, hitStop_getTimeScale(mTime));
}

sAction* sAction::getAction() {
    return dynamic_cast<sAction*>(iGame::get());
}

int32_t sAction::getRandomInt(int32_t a, int32_t b) {
    iGame* game = iGame::get();
    if (!game) return Vx::randomInt(a, b);
    Vx::cScopedLock lock(game);
    return game->mRandom.range(a, b);
}

float sAction::getRandomFloat(float a, float b) {
    iGame* game = iGame::get();
    if (!game) return Vx::randomFloat(a, b);
    Vx::cScopedLock lock(game);
    return game->mRandom.rangeFloat(a, b);
}
