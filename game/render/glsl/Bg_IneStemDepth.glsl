// Bg_IneStemDepth: shadow-pass depth of the rice stems.
#define RICE_DEPTH 1
#define RICE_STEM 1
