// Model_Constant_Fog: unlit, fogged.
#define KIND_CONSTANT 1
