// Model_OutlineVC_Dither: the material's outline hull, translucent by ordered dither.
#define KIND_OUTLINE_VC 1
#define DITHER 1
