// Model_HalfLambert_Nrm_Spc_Flag: the specular shader waving as a flag.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define USE_FLAG 1
