// Model_Constant_DepthFade: unlit, fading out near the scene's depth.
#define KIND_DEPTHFADE 1
