// Model_Constant_AtC: unlit, fogged, alpha-tested at 0.5.
#define KIND_CONSTANT 1
#define ATC 1
