// Model_Toon_AtC_Doublesided: the alpha-tested toon shader lit from both faces.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define USE_TOON 1
#define ATC 1
#define DOUBLESIDED 1
