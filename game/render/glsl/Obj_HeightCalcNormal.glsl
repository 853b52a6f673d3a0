// Obj_HeightCalcNormal: height and normal from a height target by central differences.
#define SOIL_NORMAL 1
