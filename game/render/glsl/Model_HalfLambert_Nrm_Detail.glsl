// Model_HalfLambert_Nrm_Detail: lit with a normal map and a detail normal map that fades with distance.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_DETAIL_NORMAL 1
