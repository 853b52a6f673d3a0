// Model_Debug_Normal: debug view: the normal map.
#define KIND_DEBUG 1
#define DEBUG_VIEW 2
