// Model_HalfLambert_Nrm_Wind_AtC: the normal-map wind shader alpha-tested at 0.5.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_WIND 1
#define ATC 1
