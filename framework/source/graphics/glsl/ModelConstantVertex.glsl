#version 450 core
// The unlit model program: the scene's camera in constant buffer 0, the world matrix, colour
// and scroll in buffer 1. Formats without a colour read opaque white, without coordinates
// zero.
#define YOHA_VERTEX 1
#include "Common.glsl"
CBUFFER0(4);
CBUFFER1(6);
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex0;
void main() {
    vec4 w = inPosition.x * gBuffer1[0] + inPosition.y * gBuffer1[1] + inPosition.z * gBuffer1[2] + gBuffer1[3];
    gl_Position = w.x * gBuffer0[0] + w.y * gBuffer0[1] + w.z * gBuffer0[2] + w.w * gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor * gBuffer1[4];
    vTex0 = inTex0.xy + gBuffer1[5].xy;
}
