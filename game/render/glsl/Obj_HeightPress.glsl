// Obj_HeightPress: adds a hit's strength, weighted by the vertex alpha, into a height target.
#define WATER_PRESS 1
