#version 450 core
// The camera composite: the camera's target times the colour in row 0.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 1) in vec2 vTex0;
CBUFFER0(1);
layout(binding = 0) uniform sampler2D BaseTexture;
void main() {
    vec4 t = texture(BaseTexture, vTex0);
    vec4 v = gBuffer0[0];
    vec4 c = t * v;
    outColor = blendOutput(c, t.a, v.a);
}
