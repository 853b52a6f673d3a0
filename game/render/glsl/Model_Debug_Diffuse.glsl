// Model_Debug_Diffuse: debug view: the diffuse texture through the channel mask.
#define KIND_DEBUG 1
#define DEBUG_VIEW 1
