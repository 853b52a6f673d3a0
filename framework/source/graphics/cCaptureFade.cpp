#include "graphics/cCaptureFade.h"

namespace Vx {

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
