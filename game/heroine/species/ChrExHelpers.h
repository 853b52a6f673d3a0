#pragma once
#include <cstdint>

#include "math/Vector.h"
#include "stage/tBg.h"

class tCharacter;

// Small services the species extensions share: the stage's ray casts with the creatures'
// collision mask, the heroine found by name, and the game's random draws.

// The creatures' collision mask for stage rays.
inline constexpr uint16_t kChrExRayMask = 0x1FF;

// The current stage task, or null.
tBg* chrEx_getStage();
// A ray of unlimited length from the origin along the unit direction; false without a stage.
bool chrEx_castRay(const Vx::Vec3& origin, const Vx::Vec3& direction, tBg::RAY_RESULT_T& hit);
// The segment between the two points; false without a stage or for equal points.
bool chrEx_castSegment(const Vx::Vec3& from, const Vx::Vec3& to, tBg::RAY_RESULT_T& hit);
// The character whose record is named "Yorune", searched in the three teams; null when none.
tCharacter* chrEx_findHeroine();
// [a, b] and [a, b) from the game's generator (the pool without a game process).
int32_t chrEx_randomInt(int32_t a, int32_t b);
float chrEx_randomFloat(float a, float b);
