#pragma once
#include "math/Vector.h"

// The point dropped onto the current stage's collision: a ray from 10000 above it straight
// down, against every surface kind. Where it hits, the hit point and *hit true; without a stage
// or a hit, the point unchanged and *hit false.
Vx::Vec3 getGroundPoint(const Vx::Vec3& point, bool* hit = nullptr);
