// Bg_Sea: the test stage's sea surface.
#define SEA_SURFACE 1
