// Bg_IneLeaf_Middle: rice leaves and ears of detail level 1.
#define RICE_LEAF 1
#define RICE_LEVEL 1
