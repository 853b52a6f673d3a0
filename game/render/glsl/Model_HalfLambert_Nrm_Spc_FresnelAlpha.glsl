// Model_HalfLambert_Nrm_Spc_FresnelAlpha: the specular shader whose alpha follows the view angle, with a scrolling normal map.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define USE_FRESNEL_ALPHA 1
