#version 450 core
// TEXTURE: 0 none, 1 the texture, 2 the texture's red as alpha. VARIANT: the pixel variant.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTexcoord;
#if TEXTURE != 0
layout(binding = 0) uniform sampler2D tex0;
#endif
void main() {
#if TEXTURE == 1
    vec4 t = texture(tex0, vTexcoord);
#elif TEXTURE == 2
    vec4 t = vec4(1.0, 1.0, 1.0, texture(tex0, vTexcoord).r);
#else
    vec4 t = vec4(1.0);
#endif
    vec4 v = vColor;
    vec4 c = t * v;
    outColor = blendOutput(c, t.a, v.a);
}
