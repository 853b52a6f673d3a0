#include "flow/iGame.h"

#include "combat/sShot.h"

iGame::iGame() : Vx::iProcess("sAction"), mRandom(Vx::cRandom::TYPE_XORSHIFT32) {
    mRandom.setSeed(1);
}

iGame::~iGame() = default;

void iGame::create() {
    if (sShot* shots = sShot::get()) shots->setOwnsBatches(true);
}

void iGame::update() {
    if (sShot* shots = sShot::get()) shots->cleanUp();
}

void iGame::exit() {
    if (sShot* shots = sShot::get()) {
        shots->finishAll();
        shots->deleteBatches();
    }
    Vx::iProcess::exit();
}
