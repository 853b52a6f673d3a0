// Bg_IneLeafDepth: shadow-pass depth of the rice leaves and ears, cut by the diffuse alpha.
#define RICE_DEPTH 1
#define RICE_LEAF 1
