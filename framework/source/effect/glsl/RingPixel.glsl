// The rings' pixel program, after "#version 450 core", VARIANT and the defines ENTRY and
// STANDING.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex0;
layout(location = 2) in vec2 vTex1;
layout(location = 3) in vec2 vTex2;
layout(location = 4) in vec2 vScreen;
CBUFFER0(15);
#if ENTRY >= 4
layout(binding = 0) uniform sampler2D Texture0;
#endif
#if ENTRY == 6 || ENTRY == 7 || ENTRY >= 10
layout(binding = 1) uniform sampler2D Texture1;
#endif
#if ENTRY == 6 || ENTRY == 7
layout(binding = 2) uniform sampler2D Texture2;
#endif
void main() {
    vec4 t = vec4(1.0);
#if ENTRY == 4 || ENTRY == 5
    t = texture(Texture0, vTex0);
#elif ENTRY == 6 || ENTRY == 7
    // The flow texture pushes the base coordinates (by a fifth, the flow block's usual
    // strength); the mask's red, moved by the mask offset, ramps the alpha over the fade.
    vec2 flow = texture(Texture2, vTex2).rg - 0.5;
    t = texture(Texture0, vTex0 + flow * 0.2);
    float m = texture(Texture1, vTex1).r + gBuffer0[9].z;
    float soft = max(gBuffer0[9].w, 1e-4);
    t.a *= clamp((m - 0.5 + soft) / (2.0 * soft), 0.0, 1.0);
#elif ENTRY == 8 || ENTRY == 9
    t = texture(Texture0, vScreen);
#elif ENTRY >= 10
    // The base texture's red and green, around their middle, push the screen coordinates.
    vec4 b = texture(Texture1, vTex0);
    vec2 push = (b.rg - 0.5) * gBuffer0[13].xy * b.a * 0.1;
    t = vec4(texture(Texture0, vScreen + push).rgb, 1.0);
#endif
    vec4 c = t * vColor;
    c.rgb *= gBuffer0[10].xyz;
    c.rgb = pow(abs(c.rgb), vec3(gBuffer0[10].w));
    float textureAlpha = t.a;
    outColor = blendOutput(c, textureAlpha, vColor.a);
}
