// Model_HalfLambert_Nrm_Spc: lit with normal, specular and Fresnel maps and the environment cube.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
