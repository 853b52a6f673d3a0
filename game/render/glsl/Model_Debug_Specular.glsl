// Model_Debug_Specular: debug view: the specular map.
#define KIND_DEBUG 1
#define DEBUG_VIEW 2
