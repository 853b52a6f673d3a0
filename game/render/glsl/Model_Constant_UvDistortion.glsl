// Model_Constant_UvDistortion: unlit with texture coordinates bent by a flowing texture.
#define KIND_UVDIST 1
