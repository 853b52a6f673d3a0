// Model_HalfLambert_Wind: lit, swaying with the wind.
#define KIND_LIT 1
#define USE_WIND 1
