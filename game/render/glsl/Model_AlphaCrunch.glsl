// Model_AlphaCrunch: unlit with alpha cut against a texture.
#define KIND_ALPHACRUNCH 1
