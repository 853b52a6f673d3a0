#include "flow/cInputEx.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

float wrapHalfTurn(float d) {
    if (d > kPi) d -= 2.0f * kPi;
    if (d < -kPi) d += 2.0f * kPi;
    return d;
}

}  // namespace

float cInputEx::update(float x, float y, float delta) {
    const float previous = mAngle;
    bool active = false;
    float d = 0.0f;
    if (std::sqrt(x * x + y * y) >= kDeadZone) {
        // Angles run from straight down, 0 to 2 pi.
        float angle = std::atan2(y, x) + kPi * 0.5f;
        if (angle < 0.0f) angle += 2.0f * kPi;
        d = angle;
        active = true;
    }
    mAngle = d;
    // The step from the last frame's angle, the short way round (crossing 0 / 2 pi is a small
    // step). A stick let go counts from angle 0.
    d = mbActive ? wrapHalfTurn(d - previous) : 0.0f;
    mTurn += d * 0.1f;
    const float target = std::fabs(d) < 1e-5f ? 0.1f : 0.02f;
    mDecay += delta * 0.01f * (target - mDecay);
    mTurn += (0.0f - mTurn) * (delta * mDecay);
    mbActive = active ? 1 : 0;
    return delta * mDecay;
}
