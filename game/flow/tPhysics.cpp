/*
 * Advances the Bullet world once per frame by a step scaled with the physics time scale, then runs
 * the debris work, and draws the debug lines on request.
 */
#include "flow/tPhysics.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <algorithm>

#include "collision/sPhysics.h"
#include "graphics/cBtDebugDraw.h"
#include "system/sPause.h"
#include "system/sTimer.h"

namespace {

constexpr float kMinStepTime = 0.00001f;
constexpr float kMinFrameTime = 0.000001f;

}  // namespace

tPhysics::STEP_T tPhysics::calcStep(float stepTime, float rawDelta, float targetRate) {
    const float rate = targetRate > 0.0f ? targetRate : 60.0f;
    STEP_T step;
    step.mTimeStep = stepTime * (1.0f / rate);
    // Rounds the step time up to whole sub-steps but forgives a small excess: 1.0 gives int(1.97)
    // = 1, 1.5 gives int(2.47) = 2, and 2.0 gives int(2.97) = 2. Below 1 the result stays at 1.
    step.mMaxSubSteps = std::max(1, static_cast<int>(stepTime - 0.03f + 1.0f));
    step.mFixedTimeStep = rawDelta < kMinFrameTime ? 1.0f / rate : rawDelta;
    return step;
}

void tPhysics::updateA() {
    if (Vx::sPause::isHaltedNow()) return;
    Vx::sPhysics* physics = Vx::sPhysics::get();
    if (!physics || !physics->getWorld() || physics->mTimeScale < kMinStepTime) return;
    Vx::sTimer* timer = Vx::sTimer::get();
    const float rate = timer ? static_cast<float>(timer->mBaseFps) : 60.0f;
    const float raw = timer ? timer->getRawDelta() : 1.0f / rate;
    const STEP_T step = calcStep(physics->mTimeScale, raw, rate);
    {
        // Objects owned elsewhere (character ghosts) leave the world under the same lock.
        Vx::cScopedLock lock(*physics);
        physics->getWorld()->stepSimulation(step.mTimeStep, step.mMaxSubSteps, step.mFixedTimeStep);
    }
    // Runs after the scope above has released the physics lock.
    physics->runDebris();
}

void tPhysics::draw() {
    Vx::sPhysics* physics = Vx::sPhysics::get();
    if (!physics) return;
    if (Vx::cBtDebugDraw* drawer = physics->getDebugDraw()) drawer->drawWorld(physics->getWorld());
}
