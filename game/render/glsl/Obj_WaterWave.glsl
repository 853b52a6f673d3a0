// Obj_WaterWave: one step of the damped wave equation over a height target.
#define WATER_WAVE 1
