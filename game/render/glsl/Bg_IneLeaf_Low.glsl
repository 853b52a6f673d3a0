// Bg_IneLeaf_Low: rice leaves and ears of detail level 2.
#define RICE_LEAF 1
#define RICE_LEVEL 2
