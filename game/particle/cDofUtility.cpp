#include "particle/cDofUtility.h"

cDofUtility::cDofUtility() {
    startEasing(0.0f);
}

void cDofUtility::startEasing(float frames) {
    for (int i = 0; i < COUNT; ++i) {
        Vx::cEasing<float>& value = mValues[i];
        if (frames >= 1e-5f) {
            // A value already at its target stops there; the others ease.
            value.playFromCurrent(Vx::iEasing::Normal, frames, Vx::iEasing::Parabolic, -1.0f, mTargets[i],
                                  false);
        } else {
            value.setValue(mTargets[i]);
        }
    }
    mNearLimit = 1.0f;
}
