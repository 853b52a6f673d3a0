/*
 * Looks up the farming heroine and turns view input into a wrapped yaw and a limited pitch for the
 * farm cameras.
 */
#include "camera/findActiveFarmHeroine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "camera/iCameraComponent.h"
#include "character/tYoruneFarm.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// 3 degrees a frame at full input.
constexpr float kOrbitRate = 0.05235988f;

}  // namespace

const tYoruneFarm* findActiveFarmHeroine() {
    return tYoruneFarm::findFarmHeroine();
}

void applyFarmOrbitInput(const iCameraComponent& component, float& yaw, float& pitch) {
    Vx::Vec2 rates(kOrbitRate, kOrbitRate);
    Vx::Vec2 orbit;
    component.readOrbitInput(&orbit, rates);
    if (orbit.x == 0.0f && orbit.y == 0.0f) return;
    const float w = yaw + orbit.x + kPi;
    // Both branches wrap by whole turns: yaw 3.1 plus 0.05 gives w 6.2916, remainder 0.0084, so
    // yaw becomes -3.1332.
    yaw = w >= 0.0f ? std::fmod(w, 2.0f * kPi) - kPi : kPi - std::fmod(-w, 2.0f * kPi);
    pitch = std::clamp(pitch + orbit.y, -kPi / 4.0f, 0.0f);
}
