// Model_Toon_Dither_Doublesided: the dithered toon shader lit from both faces.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define USE_TOON 1
#define DITHER 1
#define DOUBLESIDED 1
