// Renderer shader 18: the distance of two textures' colours, in red.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gCmpA_Texture;
layout(binding = 1) uniform sampler2D gCmpB_Texture;
void main() {
    float d = length(texture(gCmpA_Texture, vTexcoord).rgb - texture(gCmpB_Texture, vTexcoord).rgb);
    vec4 c = vec4(d, 0.0, 0.0, 1.0);
    outColor = blendOutput(c, c.a, c.a);
}
