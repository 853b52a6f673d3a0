// Renderer shader 1: as shader 0 on the red channel only.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gBaseTexture;
void main() {
    float r = gBuffer0[3].x * texture(gBaseTexture, vTexcoord).r;
    for (int k = 0; k < 4; ++k)
        r += gBuffer0[2][k] * (texture(gBaseTexture, vTaps[2 * k]).r + texture(gBaseTexture, vTaps[2 * k + 1]).r);
    vec4 c = vec4(r, 0.0, 0.0, 1.0);
    outColor = blendOutput(c, c.a, c.a);
}
