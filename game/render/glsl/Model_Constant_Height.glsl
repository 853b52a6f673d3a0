// Model_Constant_Height: unlit height gradient over a flowing texture.
#define KIND_HEIGHT 1
