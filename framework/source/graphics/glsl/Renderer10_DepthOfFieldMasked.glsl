// Renderer shader 10: as shader 9, the alpha also cut by the effect mask.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gBlurTexture;
layout(binding = 1) uniform sampler2D gDepthTexture;
layout(binding = 2) uniform sampler2D gVfxMaskTexture;
void main() {
    vec4 b0 = gBuffer0[0];
    float t = clamp((abs(texture(gDepthTexture, vTexcoord).r - b0.x) - b0.y) / (b0.z - b0.y), 0.0, 1.0);
    float mask = 1.0 - min(texture(gVfxMaskTexture, vTexcoord).r * b0.w, 1.0);
    vec4 c = vec4(texture(gBlurTexture, vTexcoord).rgb, smoothT(t) * mask);
    outColor = blendOutput(c, c.a, c.a);
}
