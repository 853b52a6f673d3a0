#include "graphics/cCaptureFade.h"

#include "system/sTimer.h"

namespace Vx {

namespace {

// The fade follows the timer, not a task, so game slow motion and pause do not stretch it.
float timerDelta() {
    sTimer* timer = sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

}  // namespace

cCaptureFade::cCaptureFade() : iTransition(kLayer) {
    mAlpha.setValue(0.0f);
}

bool cCaptureFade::isVisible() const {
    return mbActive && mAlpha.mCurrent > 0.0f;
}

bool cCaptureFade::isCovered() const {
    return mbActive && mAlpha.mCurrent > 0.99999f;
}

void cCaptureFade::draw() {
    mAlpha.update(timerDelta());
    mbWasActive = isVisible();
}

}  // namespace Vx
