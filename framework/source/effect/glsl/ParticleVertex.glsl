#version 450 core
// Entry 18, the particles' frame blend (vertex format B): the current and next frame's
// coordinates in TEXCOORD1 and TEXCOORD2, the blend in TEXCOORD3.x.
#define YOHA_VERTEX 1
#include "Common.glsl"
CBUFFER0(5);
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vCurrent;
layout(location = 2) out vec2 vNext;
layout(location = 3) out float vBlend;
void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    gl_Position = p.x * gBuffer0[0] + p.y * gBuffer0[1] + p.z * gBuffer0[2] + p.w * gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
    vCurrent = inTex1.xy;
    vNext = inTex2.xy;
    vBlend = clamp(inTex3.x, 0.0, 1.0);
}
