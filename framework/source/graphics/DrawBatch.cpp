/*
 * Queues a batch of draws, either one by one through addDraw when JobScope reports a position, or
 * straight into the draw lists under a single lock.
 */
#include "graphics/DrawBatch.h"

#include "graphics/sRenderer.h"
#include "system/JobScope.h"

namespace Vx {

bool addDraws(sRenderer& renderer, std::span<const DRAW_ENTRY_T> entries) {
    // Results are combined without stopping early: a refused entry turns the result false, and the
    // later ones are still added.
    bool all = true;
    if (JobScope::position() != JobScope::kNone) {
        for (const DRAW_ENTRY_T& e : entries)
            all &= renderer.addDraw(e.mLayer, e.mPriority, e.mCameraMask, e.mpCallback, e.mpObject);
        return all;
    }
    const cScopedLock lock(renderer);
    for (const DRAW_ENTRY_T& e : entries) {
        // addDraw refuses and reports a layer out of range; the lock is recursive.
        if (e.mLayer >= sRenderer::kLayerCount) {
            all &= renderer.addDraw(e.mLayer, e.mPriority, e.mCameraMask, e.mpCallback, e.mpObject);
            continue;
        }
        all &= renderer.getDrawList(e.mLayer).addInline(e.mPriority, e.mCameraMask, e.mpCallback, e.mpObject);
    }
    return all;
}

}  // namespace Vx
