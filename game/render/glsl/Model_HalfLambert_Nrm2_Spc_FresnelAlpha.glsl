// Model_HalfLambert_Nrm2_Spc_FresnelAlpha: as the Fresnel-alpha shader with two crossing normal samples (water).
#define KIND_LIT 1
#define USE_NRM 1
#define USE_NRM2 1
#define USE_SPC 1
#define USE_FRESNEL_ALPHA 1
