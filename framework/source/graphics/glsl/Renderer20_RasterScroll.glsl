// Renderer shader 20: the raster scroll: rows moved sideways along a sine.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gScreenTexture;
void main() {
    vec4 b0 = gBuffer0[0];
    vec4 c = texture(gScreenTexture, vec2(vTexcoord.x + sin(vTexcoord.y * b0.z + b0.x) * b0.y, vTexcoord.y));
    outColor = blendOutput(c, c.a, c.a);
}
