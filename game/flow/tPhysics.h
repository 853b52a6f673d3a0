#pragma once
#include <cstdint>

#include "system/Task.h"

// The in-game physics task: steps the world and runs its post-step callbacks in phase A, and has
// the world draw its debug lines in the draw phase.
class tPhysics : public Vx::Task {
public:
    static constexpr uint8_t kTaskList = 8;

    tPhysics() = default;
    ~tPhysics() override = default;

    // Skipped while the game is halted, at a step time below 0.00001 or without a world.
    void updateA() override;
    void draw() override;

    // The step's arguments at a step time and a measured frame time (seconds); a frame time
    // below 0.000001 takes one target frame, because Bullet divides by the fixed sub-step.
    struct STEP_T {
        float mTimeStep;
        int mMaxSubSteps;
        float mFixedTimeStep;
    };
    static STEP_T calcStep(float stepTime, float rawDelta, float targetRate);
};
