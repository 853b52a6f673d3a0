// The unlit model program, after "#version 450 core", VARIANT and the define PROGRAM: 0
// untextured, 1 textured opaque, 2 textured translucent (the model's alpha applied).
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex0;
CBUFFER1(6);
#if PROGRAM != 0
layout(binding = 0) uniform sampler2D BaseTexture;
#endif
void main() {
#if PROGRAM != 0
    vec4 t = texture(BaseTexture, vTex0);
#else
    vec4 t = vec4(1.0);
#endif
    vec4 v = vColor;
#if PROGRAM != 1
    v.a *= gBuffer1[5].w;
#endif
    outColor = blendOutput(t * v, t.a, v.a);
}
