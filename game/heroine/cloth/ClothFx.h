#pragma once
#include <cstdint>

#include "math/Vector.h"

// The cloth's effects and sounds, each a no-op when its manager or resource is missing.

// Spawns the effect of the path at the point turned toward the direction; the group's id, or
// 0 when nothing was spawned.
uint32_t cloth_spawnEffect(const char* path, const Vx::Vec3& at, const Vx::Vec3& direction);
// Plays the common sound at the point, full volume within the range.
void cloth_playSound(uint16_t id, const Vx::Vec3& at, float range);
