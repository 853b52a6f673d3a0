#pragma once
#include <cstdint>

// Kills the cameras of the camera manager and sets up the ones a process starts with: mode 0
// a plain moving camera, mode 1 the game camera; then always the second camera (id 2, keeps
// updating while paused) looking at the origin from (0, 0, -1000).
void setupProcessCameras(uint8_t mode);
