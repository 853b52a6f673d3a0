// Obj_WaterWave_Dampening: the wave step held still where the surface's mask is dark.
#define WATER_WAVE 1
#define WATER_DAMPENING 1
