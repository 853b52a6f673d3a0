// Model_Outline: the outline pass's hull in the mesh's outline colour.
#define KIND_OUTLINE 1
