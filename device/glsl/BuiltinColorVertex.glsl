#version 450 core
// Shaders 0-3: rows 0-3 of constant buffer 0 a matrix of row vectors, row 4 the colour, rows 5-6
// (ROWS 7) the texture coordinate transform.
#define YOHA_VERTEX 1
#include "Common.glsl"
CBUFFER0(ROWS);
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTexcoord;
void main() {
    gl_Position = inPosition.x * gBuffer0[0] + inPosition.y * gBuffer0[1] + inPosition.z * gBuffer0[2] + inPosition.w * gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor * gBuffer0[4];
#if ROWS > 5
    vec3 uv1 = vec3(inTex0.xy, 1.0);
    vTexcoord = vec2(dot(uv1, gBuffer0[5].xyw), dot(uv1, gBuffer0[6].xyw));
#else
    vTexcoord = inTex0.xy;
#endif
}
