// Model_HalfLambert_Nrm_Spc_AtC: the specular shader alpha-tested at 0.5.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define ATC 1
