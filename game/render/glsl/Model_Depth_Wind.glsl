// Model_Depth_Wind: shadow-pass depth of the wind shaders.
#define KIND_DEPTH_WIND 1
#define USE_WIND 1
