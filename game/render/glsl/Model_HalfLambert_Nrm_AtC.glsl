// Model_HalfLambert_Nrm_AtC: the normal-map shader alpha-tested at 0.5.
#define KIND_LIT 1
#define USE_NRM 1
#define ATC 1
