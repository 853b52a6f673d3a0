// Renderer shader 6: the texture scaled by gBuffer2[0].z.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gBaseTexture;
void main() {
    vec4 c = texture(gBaseTexture, vTexcoord) * gBuffer2[0].z;
    outColor = blendOutput(c, c.a, c.a);
}
