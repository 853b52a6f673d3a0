#include "flow/sAction.h"

#include "character/sCharacter.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "flow/setupProcessCameras.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"
#include "system/sTimer.h"

sAction::sAction() {
    mDemo.reset();
}

void sAction::create() {
    iGame::create();
    setupProcessCameras(1);
}

void sAction::begin() {
    iGame::begin();
    sCharacter* characters = sCharacter::get();
    if (!characters) return;
    for (Vx::Task** slot : {&characters->mPreProcess, &characters->mPostProcess}) {
        if (*slot) (*slot)->kill();
        *slot = nullptr;
    }
    Vx::sTask* tasks = Vx::sTask::get();
    if (!tasks) return;
    auto* pre = new tChrPreProcess();
    if (tasks->add(pre, tChrPreProcess::kTaskList)) {
        characters->mPreProcess = pre;
    } else {
        delete pre;
    }
    auto* post = new tChrPostProcess();
    if (tasks->add(post, tChrPostProcess::kTaskList)) {
        characters->mPostProcess = post;
    } else {
        delete post;
    }
}

void sAction::update() {
    iGame::update();
    if (sCharacter* characters = sCharacter::get()) characters->update();
    mScene.update(*this);
    Vx::sTimer* timer = Vx::sTimer::get();
    mDemo.update(timer ? timer->getDeltaTime() : 1.0f, hitStop_getTimeScale(mTime));
}

void sAction::draw() {
    iGame::draw();
    if (sCharacter* characters = sCharacter::get()) characters->draw();
}

void sAction::exit() {
    if (sCharacter* characters = sCharacter::get()) {
        for (size_t team = 0; team < sCharacter::kTeamCount; ++team) characters->getTeam(team).clear();
        for (Vx::Task** slot : {&characters->mPreProcess, &characters->mPostProcess}) {
            if (*slot) (*slot)->kill();
            *slot = nullptr;
        }
        characters->freeAllResources();
        characters->clearNamedPlatoons();
    }
    iGame::exit();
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
