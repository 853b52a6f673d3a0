// The shine's depth fade, after "#version 450 core" and the define BASE: 0 (entry 0, vertex
// format 4) or 1 (entry 1, format 12 with the base texture at unit 0 read at the vertex
// coordinate).
#define YOHA_VERTEX 1
#include "Common.glsl"
CBUFFER0(6);
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex;
layout(location = 2) out vec4 vClip;
void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    gl_Position = p.x * gBuffer0[0] + p.y * gBuffer0[1] + p.z * gBuffer0[2] + p.w * gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
    vTex = inTex0.xy;
    vClip = gl_Position;
}
