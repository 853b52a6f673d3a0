#pragma once
#include "math/Color.h"
#include "math/cEasing.h"

namespace Vx {

// cEasing<Color>::update with its common step taken on the four channels at once: a Linear,
// Add or Sub pass that does not reach its end on this step. Every other step (the end of a
// pass, the other curves, a zero duration) goes through update itself. The result is the
// same as update's in every case; owners that step many colour easings a frame call this
// instead.
void stepColorEasing(cEasing<Color>& easing, float dt);

// start + (end - start) * f on each channel as fractions of 255, back into bytes clamped to
// 0..255 and truncated (NaN gives 0): the colour the common step above produces.
Color lerpColorChannels(Color start, Color end, float f);

}  // namespace Vx
