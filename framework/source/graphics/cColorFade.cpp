#include "graphics/cColorFade.h"

namespace Vx {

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
