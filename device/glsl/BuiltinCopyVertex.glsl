#version 450 core
// Shaders 4-6: the position as it is, the first texture coordinates.
#define YOHA_VERTEX 1
#include "Common.glsl"
layout(location = 1) out vec2 vTexcoord;
void main() {
    gl_Position = inPosition;
    gl_PointSize = 1.0;
    vTexcoord = inTex0.xy;
}
