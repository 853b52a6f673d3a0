#version 450 core
// Entry 18: the two frames mixed by the blend, times the vertex colour and the intensity,
// raised to the contrast.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vCurrent;
layout(location = 2) in vec2 vNext;
layout(location = 3) in float vBlend;
CBUFFER0(5);
layout(binding = 0) uniform sampler2D BaseTexture;
void main() {
    vec4 t = mix(texture(BaseTexture, vCurrent), texture(BaseTexture, vNext), vBlend);
    vec4 v = vColor;
    vec4 c = t * v;
    c.rgb *= gBuffer0[4].xyz;
    c = pow(abs(c), vec4(gBuffer0[4].w));
    outColor = blendOutput(c, t.a, v.a);
}
