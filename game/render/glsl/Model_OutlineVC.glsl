// Model_OutlineVC: a material's own outline hull.
#define KIND_OUTLINE_VC 1
