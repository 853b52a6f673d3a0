// Model_OutlineVC_WeaponClose: the material's outline hull for weapons drawn close to the camera.
#define KIND_OUTLINE_VC 1
