#version 450 core
// Entry 12, the directional distortion (vertex format A): the screen position in TEXCOORD0,
// the base texture's coordinates in TEXCOORD1. Matrices are rows for row vectors, as the
// processor lays them out.
#define YOHA_VERTEX 1
#include "Common.glsl"
CBUFFER0(6);
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vScreen;
layout(location = 2) out vec2 vTex;
void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    gl_Position = p.x * gBuffer0[0] + p.y * gBuffer0[1] + p.z * gBuffer0[2] + p.w * gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
    vScreen = inTex0.xy;
    vTex = inTex1.xy;
}
