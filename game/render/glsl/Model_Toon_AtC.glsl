// Model_Toon_AtC: the toon shader alpha-tested at 0.5.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define USE_TOON 1
#define ATC 1
