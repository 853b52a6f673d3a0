// Model_HalfLambert_Nrm_Spc_Wind_Doublesided: the specular wind shader lit from both faces.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define USE_WIND 1
#define DOUBLESIDED 1
