// Model_Debug_VertexColor: debug view: the vertex colour through the channel mask.
#define KIND_DEBUG 1
#define DEBUG_VIEW 0
