// Renderer shader 3: the screen moved by a per-pixel noise that grows with the distance from row 0.xy, times the vertex colour.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gScreenTexture;
void main() {
    vec2 pixel = gl_FragCoord.xy + gBuffer0[6].x;
    float n = fract(52.9829178 * fract(dot(pixel, vec2(0.0671105608, 0.00583714992)))) - 0.5;
    float r = length(vTexcoord - gBuffer0[0].xy) * gBuffer0[6].y;
    vec4 c = texture(gScreenTexture, vTexcoord + vec2(n * r)) * vColor;
    outColor = blendOutput(c, c.a, vColor.a);
}
