#pragma once

class iCameraComponent;
class tYoruneFarm;

// What the two farm cameras (rice plant and soil work) share.

// The player while she is the active farm heroine: the heroine "Yorune" in her farming form
// with mode 1 or 3; null otherwise.
const tYoruneFarm* findActiveFarmHeroine();

// The orbit input of the farm cameras, 3 degrees a frame at full input: yaw wraps into
// [-pi, pi], pitch stays within [-pi/4, 0] (never above the horizon).
void applyFarmOrbitInput(const iCameraComponent& component, float& yaw, float& pitch);
