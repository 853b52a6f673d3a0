// Model_HalfLambert_Nrm_Spc_Detail: the specular shader with a detail colour texture.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define USE_DETAIL 1
