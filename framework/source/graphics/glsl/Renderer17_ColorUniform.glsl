// Renderer shader 17: the screen drawn towards one colour by its luminance.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gScreenTexture;
void main() {
    vec3 rgb = texture(gScreenTexture, vTexcoord).rgb;
    float l = dot(rgb, vec3(0.299, 0.587, 0.114));
    vec4 c = vec4(rgb + gBuffer0[0].w * (gBuffer0[0].xyz * l - rgb), 1.0);
    outColor = blendOutput(c, c.a, c.a);
}
