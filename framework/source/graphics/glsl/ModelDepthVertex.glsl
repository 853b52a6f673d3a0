// The shadow pass's depth program, after "#version 450 core" and the define ALPHA_TEST: 0 the
// position only; 1 with the first texture's coordinates for the alpha test.
#define YOHA_VERTEX 1
#include "Common.glsl"
#if ALPHA_TEST
layout(location = 1) out vec2 vTex0;
#endif
CBUFFER0(4);
void main() {
    gl_Position = inPosition.x * gBuffer0[0] + inPosition.y * gBuffer0[1] + inPosition.z * gBuffer0[2] + gBuffer0[3];
    gl_PointSize = 1.0;
#if ALPHA_TEST
    vTex0 = inTex0.xy;
#endif
}
