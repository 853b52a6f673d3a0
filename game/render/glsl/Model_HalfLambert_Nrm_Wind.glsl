// Model_HalfLambert_Nrm_Wind: lit with a normal map, swaying with the wind.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_WIND 1
