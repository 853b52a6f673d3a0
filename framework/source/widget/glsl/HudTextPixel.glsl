// The text shaders' pixel program, after "#version 450 core", VARIANT and the defines KIND and
// OUTLINE_TEXELS.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex;
layout(location = 2) in vec4 vSelect;
CBUFFER0(7);
layout(binding = 0) uniform sampler2D GlyphTexture;

float coverage(vec2 uv) {
    return clamp(dot(texture(GlyphTexture, uv), vSelect), 0.0, 1.0);
}

void main() {
    float a = coverage(vTex);
#if KIND == 1
    // The widest coverage around the texel, on two rings of eight directions so that thin
    // strokes do not fall between the samples.
    vec2 texel = OUTLINE_TEXELS / vec2(textureSize(GlyphTexture, 0));
    float around = 0.0;
    for (int k = 0; k < 8; ++k) {
        float angle = float(k) * 0.78539816;
        vec2 d = vec2(cos(angle), sin(angle)) * texel;
        around = max(around, max(coverage(vTex + d), coverage(vTex + 0.5 * d)));
    }
    vec4 outline = gBuffer0[4];
    vec4 c = vec4(mix(outline.rgb, vColor.rgb, a), max(a, around * outline.a) * vColor.a);
#elif KIND == 2
    vec4 shadow = gBuffer0[5];
    vec4 c = vec4(shadow.rgb, shadow.a * a * vColor.a);
#else
    vec4 c = vec4(vColor.rgb, vColor.a * a);
#endif
    outColor = blendOutput(c, c.a, c.a);
}
