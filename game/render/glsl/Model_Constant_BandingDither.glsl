// Model_Constant_BandingDither: unlit with noise against colour banding.
#define KIND_BANDING 1
