// Obj_HeightPressTex: adds a brush (or the base height texture) into a height target's red.
#define SOIL_PRESS 1
