// Renderer shader 19: the screen's sRGB colours made linear.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gScreenTexture;
void main() {
    vec4 s = texture(gScreenTexture, vTexcoord);
    vec3 x = s.rgb;
    vec4 c = vec4(x * (x * (x * 0.305306017 + 0.682171106) + 0.0125228781), s.a);
    outColor = blendOutput(c, c.a, c.a);
}
