// Renderer shader 4: the screen tone-mapped with the bloom laid over it.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gScreenTexture;
layout(binding = 1) uniform sampler2D gBloomTexture;
#include "RendererToneCurve.glsl"
void main() {
    vec4 s = texture(gScreenTexture, vTexcoord);
    vec3 toned = toneCurve(max(s.rgb * exp(gBuffer1[1].w), 0.0));
    vec3 g = clamp(texture(gBloomTexture, vec2(vTexcoord.x, vTexcoord.y * 0.5625)).rgb, 0.0, 1.0);
    g = clamp(pow(g, vec3(gBuffer1[2].x)) * gBuffer1[2].y, 0.0, 1.0);
    vec4 c = vec4(toned * (1.0 - g) + g, s.a);
    outColor = blendOutput(c, c.a, c.a);
}
