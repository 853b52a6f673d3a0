#include "graphics/cColorFade.h"

#include "system/sTimer.h"

namespace Vx {

namespace {

// Fades follow the timer, not a task, so game slow motion and pause do not stretch them.
float timerDelta() {
    sTimer* timer = sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

}  // namespace

cColorFade::cColorFade() : iTransition(kLayer) {
    mFade.setValue(Color(0x00FFFFFFu));
}

bool cColorFade::isVisible() const {
    return mbActive && mFade.mCurrent.a() != 0;
}

bool cColorFade::isCovered() const {
    return mbActive && mFade.mCurrent.a() > 254;
}

void cColorFade::draw() {
    mFade.update(timerDelta());
}

}  // namespace Vx
