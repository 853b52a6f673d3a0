// The 2D kinds' pixel program, after "#version 450 core", VARIANT and the defines KIND and ROWS.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex0;
layout(location = 2) in vec3 vTex1;
layout(location = 3) in vec2 vTex2;
#if ROWS > 0
CBUFFER0(ROWS);
#endif
#if KIND != 4 && KIND != 6 && KIND != 8
layout(binding = 0) uniform sampler2D BaseTexture;
#endif
#if KIND >= 10
layout(binding = 1) uniform sampler2D MaskTexture;
#endif
#if KIND == 11 || KIND == 12 || KIND == 14
layout(binding = 2) uniform sampler2D FlowTexture;
#endif

// The alpha ramp around 0.5, half as wide as the softness; no softness is a hard step.
float maskRamp(float m, float softness) {
    float lo = 0.5 - softness;
    float hi = 0.5 + softness;
    if (hi - lo <= 0.0) return m >= 0.5 ? 1.0 : 0.0;
    float t = clamp((m - lo) / (hi - lo), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

void main() {
    vec4 v = vColor;
    vec4 t = vec4(1.0);
#if KIND == 2 || KIND == 5 || KIND == 7 || KIND == 9
    t = texture(BaseTexture, vTex0);
#elif KIND == 3
    float n = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5469) - 0.5;
    t = texture(BaseTexture, vTex0 + vec2(n * gBuffer0[4].x));
#elif KIND == 10 || KIND == 13
    t = texture(BaseTexture, vTex0);
#elif KIND == 11 || KIND == 12 || KIND == 14
    vec2 flow = texture(FlowTexture, vTex2).rg;
    t = texture(BaseTexture, vTex0 + gBuffer0[5].z * flow);
#endif
    float textureAlpha = t.a;
#if KIND == 10 || KIND == 11
    t.a *= maskRamp(texture(MaskTexture, vTex1.xy).r + gBuffer0[5].x, gBuffer0[5].y);
#elif KIND == 12
    t.a *= maskRamp(texture(MaskTexture, vTex1.xy).r + vTex1.z, gBuffer0[5].y);
#elif KIND == 13 || KIND == 14
    t.a *= texture(MaskTexture, vTex1.xy).r;
#endif
    vec4 c = t * v;
#if KIND >= 6
    c.rgb *= gBuffer0[4].xyz;
#endif
#if KIND >= 8
    c = pow(abs(c), vec4(gBuffer0[4].w));
#endif
    outColor = blendOutput(c, textureAlpha, v.a);
}
