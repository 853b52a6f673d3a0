// Model_HalfLambert_Nrm: lit with a normal map.
#define KIND_LIT 1
#define USE_NRM 1
