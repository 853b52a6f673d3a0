#include "hud/iHudPlaneSelector.h"

#include <atomic>

#include "system/sTimer.h"

namespace {

std::atomic<int32_t> gNextSelectorId{0};

}  // namespace

iHudPlaneSelector::iHudPlaneSelector() : mId(gNextSelectorId.fetch_add(1, std::memory_order_relaxed) + 1) {}

bool iHudPlaneSelector::update() {
    mState = STATE_NONE;
    if (mCloseTimer >= kCloseEpsilon) {
        Vx::sTimer* timer = Vx::sTimer::get();
        mCloseTimer -= timer ? timer->getDeltaTime() : 1.0f;
        if (mCloseTimer < kCloseEpsilon) return false;
    }
    return true;
}
