// What every renderer pixel program starts with, after "#version 450 core", VARIANT and the
// defines B0-B2 (the rows of constant buffers 0-2, 0 for a buffer the program does not read).
// Each program's result goes out through blendOutput.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTexcoord;
layout(location = 2) in vec2 vTaps[8];
#if B0 > 0
CBUFFER0(B0);
#endif
#if B1 > 0
CBUFFER1(B1);
#endif
#if B2 > 0
CBUFFER2(B2);
#endif
float smoothT(float t) { return t * t * (3.0 - 2.0 * t); }
