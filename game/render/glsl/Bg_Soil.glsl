// Bg_Soil: the paddy soil's surface, a grid lifted by its height target.
#define SOIL_SURFACE 1
