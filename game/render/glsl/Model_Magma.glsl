// Model_Magma: flowing lava.
#define KIND_MAGMA 1
