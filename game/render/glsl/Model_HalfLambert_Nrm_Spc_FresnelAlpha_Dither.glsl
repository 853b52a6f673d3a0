// Model_HalfLambert_Nrm_Spc_FresnelAlpha_Dither: the Fresnel-alpha shader, translucent by ordered dither.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define USE_FRESNEL_ALPHA 1
#define DITHER 1
