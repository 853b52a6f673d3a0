// Renderer shader 9: the depth of field: the blurred screen, its alpha by the distance from the focus.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gBlurTexture;
layout(binding = 1) uniform sampler2D gDepthTexture;
void main() {
    vec4 b0 = gBuffer0[0];
    float t = clamp((abs(texture(gDepthTexture, vTexcoord).r - b0.x) - b0.y) / (b0.z - b0.y), 0.0, 1.0);
    vec4 c = vec4(texture(gBlurTexture, vTexcoord).rgb, smoothT(t));
    outColor = blendOutput(c, c.a, c.a);
}
