// The shine's depth fade, after "#version 450 core", VARIANT and the define BASE. The captured
// depth at unit 1 is read at the pixel's screen position; stored depths become 1 / view depth
// through cbDepthFade's [80] and [84], and the alpha fades over [88]'s reciprocal distance in
// front of the scene.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex;
layout(location = 2) in vec4 vClip;
CBUFFER0(6);
#if BASE
layout(binding = 0) uniform sampler2D BaseTexture;
#endif
layout(binding = 1) uniform sampler2D DepthTexture;
float inverseDepth(float d) {
    return d * gBuffer0[5].x + gBuffer0[5].y;
}
void main() {
    vec4 t = vec4(1.0);
#if BASE
    t = texture(BaseTexture, vTex);
#endif
    vec4 c = t * vColor;
    c.rgb *= gBuffer0[4].xyz;
    c.rgb = pow(abs(c.rgb), vec3(gBuffer0[4].w));
    // Screen coordinates 0-1 from the top left, as the captured depth is laid out.
    vec3 ndc = vClip.xyz / vClip.w;
    vec2 screen = vec2(ndc.x * 0.5 + 0.5, -ndc.y * 0.5 + 0.5);
    float scene = 1.0 / inverseDepth(texture(DepthTexture, screen).r);
    float self = 1.0 / inverseDepth(ndc.z);
    float fade = clamp((scene - self) * gBuffer0[5].z, 0.0, 1.0);
    fade = pow(fade, gBuffer0[5].w);
    c.a *= fade;
    outColor = blendOutput(c, t.a, vColor.a * fade);
}
