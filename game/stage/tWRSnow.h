#pragma once
#include <cstdint>

#include "math/cRangeValue.h"
#include "system/Task.h"

// The snow weather renderer: a task of the stage's list that the snow state drives through
// its colour range (packed white with the tint's alphas), its intensity (0 none to 1 full) and
// its flake sizes. The flakes' simulation and drawing come with the weather renderers; so far
// the task only holds what the state sets. Its shared shaders and buffers are made once by the
// stage manager's set-up.
class tWRSnow : public Vx::Task {
public:
    static void setupShared() {}

    Vx::cRangeValue<uint32_t> mColorRange{0x30FFFFFFu, 0x60FFFFFFu};
    float mIntensity = 0.0f;
    Vx::cRangeValue<float> mFlakeSize{1.6f, 4.0f};
};
