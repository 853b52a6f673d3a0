#include "hud/tHudInputWaitIcon.h"

#include "math/cEasing.h"

void tHudInputWaitIcon::updateA() {
    if (mMode == MODE_HIDDEN) {
        mHudF |= HUDF_HIDE;
    } else if (mHudF & HUDF_HIDE) {
        // Shown just now: the pulse starts once and keeps running while the mode stays.
        mHudF &= ~HUDF_HIDE;
        mAlpha.play(Vx::iEasing::Loop, kPulseFrames, 0, 0.0f, 0.25f, 1.0f, false);
        for (size_t axis = 0; axis < 2; ++axis)
            mScale[axis].play(Vx::iEasing::Loop, kPulseFrames, 3, -1.0f, 1.0f, 0.8f, false);
    }
    Vx::tHudFont::updateA();
}
