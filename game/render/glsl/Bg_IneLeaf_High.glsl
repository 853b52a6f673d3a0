// Bg_IneLeaf_High: rice leaves and ears of detail level 0.
#define RICE_LEAF 1
#define RICE_LEVEL 0
