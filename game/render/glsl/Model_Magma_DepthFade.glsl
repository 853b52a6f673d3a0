// Model_Magma_DepthFade: flowing lava that takes the depth colour near the scene's depth.
#define KIND_MAGMA 1
#define DEPTH_FADE 1
