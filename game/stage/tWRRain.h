#pragma once
#include <cstdint>

#include "math/cRangeValue.h"
#include "system/Task.h"

// The rain weather renderer: a task of the stage's list that the rain state drives through its
// colour range (packed colours of the streaks) and its intensity (0 none to 1 full). The
// streaks' simulation and drawing come with the weather renderers; so far the task only holds
// what the state sets.
class tWRRain : public Vx::Task {
public:
    Vx::cRangeValue<uint32_t> mColorRange{0x40FFFFFFu, 0x80FFFFFFu};
    float mIntensity = 0.0f;
};
