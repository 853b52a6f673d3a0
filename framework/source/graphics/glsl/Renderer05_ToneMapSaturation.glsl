// Renderer shader 5: the texture tone-mapped, its saturation moved by gBuffer2[0].y.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gBaseTexture;
#include "RendererToneCurve.glsl"
void main() {
    vec3 t = toneCurve(max(texture(gBaseTexture, vTexcoord).rgb * exp(gBuffer2[0].x), 0.0));
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(t.bg, K.wz), vec4(t.gb, K.xy), step(t.b, t.g));
    vec4 q = mix(vec4(p.xyw, t.r), vec4(t.r, p.yzx), step(p.x, t.r));
    float d = q.x - min(q.w, q.y);
    float h = abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10));
    float sat = d / (q.x + 1e-10);
    vec3 P = clamp(abs(fract(h + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    vec4 c = vec4(q.x * (1.0 + (sat + gBuffer2[0].y) * (P - 1.0)), 1.0);
    outColor = blendOutput(c, c.a, c.a);
}
