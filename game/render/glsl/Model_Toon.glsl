// Model_Toon: toon shading through the ramp texture.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define USE_TOON 1
