#version 450 core
// Entry 12: the scene at the screen position, moved by the base texture's red and green turned
// by the angle and scaled by the first value and the vertex alpha.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vScreen;
layout(location = 2) in vec2 vTex;
CBUFFER0(6);
layout(binding = 0) uniform sampler2D SceneTexture;
layout(binding = 1) uniform sampler2D BaseTexture;
void main() {
    vec2 bend = texture(BaseTexture, vTex).rg * 2.0 - 1.0;
    float a = gBuffer0[4].w;
    vec2 turned = vec2(bend.x * cos(a) - bend.y * sin(a), bend.x * sin(a) + bend.y * cos(a));
    vec4 c = texture(SceneTexture, vScreen + turned * gBuffer0[5].x * vColor.a);
    c.a *= vColor.a;
#if VARIANT == 2
    outColor = vec4(c.rgb * c.a, c.a);
#else
    outColor = c;
#endif
}
