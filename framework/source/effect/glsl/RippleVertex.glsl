#version 450 core
// Entry 14, the ripple (vertex format 12): the disc's place on the screen in TEXCOORD0. cbRipple
// rows: 0-3 the camera's matrix (rows for row vectors), 4 amplitude, frequency, phase and the
// texture's aspect, 5 the centre's screen position.
#define YOHA_VERTEX 1
#include "Common.glsl"
CBUFFER0(6);
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vScreen;
void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    gl_Position = p.x * gBuffer0[0] + p.y * gBuffer0[1] + p.z * gBuffer0[2] + p.w * gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
    vScreen = inTex0.xy;
}
