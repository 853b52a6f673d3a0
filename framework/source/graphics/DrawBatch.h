#pragma once
#include <cstdint>
#include <span>

#include "graphics/cDrawList.h"

namespace Vx {

class sRenderer;

// One entry of a batch for the renderer's draw lists.
struct DRAW_ENTRY_T {
    uint8_t mLayer;
    uint16_t mPriority;
    uint32_t mCameraMask;
    cDrawList::Callback mpCallback;
    void* mpObject;
};

// sRenderer::addDraw for several entries in order, with the same result: outside jobs and the
// draw phase the lists take them under one acquisition of the renderer's lock instead of one
// each (the lock dominates the cost of an add); inside, each is held as addDraw holds it. True
// when every entry was taken.
bool addDraws(sRenderer& renderer, std::span<const DRAW_ENTRY_T> entries);

}  // namespace Vx
