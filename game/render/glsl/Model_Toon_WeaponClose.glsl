// Model_Toon_WeaponClose: the toon shader for weapons drawn close to the camera.
#define KIND_LIT 1
#define USE_NRM 1
#define USE_SPC 1
#define USE_TOON 1
