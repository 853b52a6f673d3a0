// Renderer shader 7: the screen darkened by the mask's red.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gScreenTexture;
layout(binding = 1) uniform sampler2D gMaskTexture;
void main() {
    vec4 c = vec4(texture(gScreenTexture, vTexcoord).rgb * min(2.0 * texture(gMaskTexture, vTexcoord).r, 1.0), 1.0);
    outColor = blendOutput(c, c.a, c.a);
}
