#include "flow/iGame.h"

iGame::iGame() : Vx::iProcess("sAction"), mRandom(Vx::cRandom::TYPE_XORSHIFT32) {
    mRandom.setSeed(1);
}

iGame::~iGame() = default;
