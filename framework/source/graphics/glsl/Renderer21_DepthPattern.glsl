// Renderer shader 21: a texture laid over the scene by its depth, with a fade around the focus distance.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gBaseTexture;
layout(binding = 1) uniform sampler2D gDepthTexture;
void main() {
    vec4 b0 = gBuffer0[0], b1 = gBuffer0[1], b2 = gBuffer0[2];
    float z = texture(gDepthTexture, vTexcoord).r;
    z = 2.0 * b0.y / (b0.y + b0.z - z * (b0.z - b0.y));
    float t = smoothT(clamp((z - b2.x) / (b2.y - b2.x), 0.0, 1.0));
    float m = 1.0 - abs(2.0 * t - 1.0);
    vec4 base = texture(gBaseTexture, vec2(vTexcoord.x * b0.x * b1.x, vTexcoord.y * b1.y) * z * b0.w + b1.zw);
    vec4 c = vec4(base.rgb, pow(m * base.a, b2.z)) * gBuffer0[3];
    outColor = blendOutput(c, c.a, c.a);
}
