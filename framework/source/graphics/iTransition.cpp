/*
 * Ties a transition's life to the renderer's list: construction takes an id, destruction removes
 * it, and a missing renderer or timer is covered by a fallback.
 */
#include "graphics/iTransition.h"

#include "graphics/sRenderer.h"
#include "system/sTimer.h"

namespace Vx {

iTransition::iTransition(uint8_t layer) : mLayer(layer) {
    sRenderer* renderer = sRenderer::get();
    mId = renderer ? renderer->takeTransitionId() : 0;
}

iTransition::~iTransition() {
    if (sRenderer* renderer = sRenderer::get()) renderer->removeTransition(mId);
}

float iTransition::timerDelta() {
    sTimer* timer = sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

}  // namespace Vx
