#version 450 core
// The camera composite: a full-screen quad, the first texture coordinates.
#define YOHA_VERTEX 1
#include "Common.glsl"
layout(location = 1) out vec2 vTex0;
void main() {
    gl_Position = vec4(inPosition.xy, 0.0, 1.0);
    gl_PointSize = 1.0;
    vTex0 = inTex0.xy;
}
