// Model_HalfLambert_Nrm_Spc_Doublesided: the specular shader lit from both faces.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define DOUBLESIDED 1
