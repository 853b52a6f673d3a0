#include "flow/cGameInputBlock.h"

#include "flow/iGame.h"

namespace {
// One game process runs at a time; its state byte is kept here so that readers of the block
// need not see the whole process.
uint8_t sState = 0;
}  // namespace

bool cGameInputBlock::isSet() {
    return iGame::get() != nullptr && (sState & STATE_INPUT_BLOCK) != 0;
}

void cGameInputBlock::set(bool block) {
    if (block)
        sState |= STATE_INPUT_BLOCK;
    else
        sState &= static_cast<uint8_t>(~STATE_INPUT_BLOCK);
}

void cGameInputBlock::clear() { sState = 0; }
