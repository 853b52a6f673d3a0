// Renderer shader 11: the radial glow: the radial sum of the screen raised to a power, times a colour.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gScreenTexture;
#define SAMPLE_RGB(p) pow(texture(gScreenTexture, p).rgb, vec3(gBuffer1[0].z))
#include "RendererRadial.glsl"
void main() {
    vec4 c = vec4(radialSum() * gBuffer0[5].xyz * gBuffer0[5].w, 1.0);
    outColor = blendOutput(c, c.a, c.a);
}
