// Renderer shader 12: the screen faded by its depth.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gScreenTexture;
layout(binding = 1) uniform sampler2D gDepthTexture;
void main() {
    vec4 c0 = gBuffer1[0];
    float t = clamp((texture(gDepthTexture, vTexcoord).r - c0.x) / (c0.y - c0.x), 0.0, 1.0);
    vec4 s = texture(gScreenTexture, vTexcoord);
    vec4 c = vec4(s.rgb * smoothT(t), s.a);
    outColor = blendOutput(c, c.a, c.a);
}
