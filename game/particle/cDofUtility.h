#pragma once
#include "math/cEasing.h"

// Eases the four depth-of-field values (near, far, fade, gauss) towards their targets. The
// frame loop advances the easings and writes them into the depth-of-field filter.
class cDofUtility {
public:
    enum { NEAR = 0, FAR, FADE, GAUSS, COUNT };

    cDofUtility();
    virtual ~cDofUtility() = default;

    // Starts every value towards its target over frames (parabolic, parameter -1); a value
    // already at its target stops there. Below 1e-5 frames every value is at its target at
    // once. Either way the near limit goes back to 1.
    void startEasing(float frames);
    // The four easings advance by dt.
    void update(float dt) {
        for (Vx::cEasing<float>& value : mValues) value.update(dt);
    }

    Vx::cEasing<float> mValues[COUNT];
    float mNearLimit = 1.0f;
    float mTargets[COUNT] = {0.0f, 1.0f, 0.1f, 0.2f};
};
