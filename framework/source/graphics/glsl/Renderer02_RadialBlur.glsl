// Renderer shader 2: the screen blurred radially towards row 0.xy.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gScreenTexture;
#define SAMPLE_RGB(p) texture(gScreenTexture, p).rgb
#include "RendererRadial.glsl"
void main() {
    vec4 c = vec4(radialSum(), 1.0);
    outColor = blendOutput(c, c.a, c.a);
}
