// Model_Depth_Flag: shadow-pass depth of the flag shader.
#define KIND_DEPTH_FLAG 1
#define USE_FLAG 1
