// Model_HalfLambert_Wind_AtC: the wind shader alpha-tested at 0.5.
#define KIND_LIT 1
#define USE_WIND 1
#define ATC 1
