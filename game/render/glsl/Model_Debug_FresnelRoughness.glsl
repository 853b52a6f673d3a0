// Model_Debug_FresnelRoughness: debug view: the Fresnel and roughness map.
#define KIND_DEBUG 1
#define DEBUG_VIEW 2
