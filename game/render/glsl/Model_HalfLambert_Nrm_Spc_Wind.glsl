// Model_HalfLambert_Nrm_Spc_Wind: the specular shader swaying with the wind.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define USE_WIND 1
