// Renderer shader 0: nine taps blurred: the centre times row 3.x plus four pairs of taps weighted by row 2.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gBaseTexture;
void main() {
    vec4 c = gBuffer0[3].x * texture(gBaseTexture, vTexcoord);
    for (int k = 0; k < 4; ++k)
        c += gBuffer0[2][k] * (texture(gBaseTexture, vTaps[2 * k]) + texture(gBaseTexture, vTaps[2 * k + 1]));
    outColor = blendOutput(c, c.a, c.a);
}
