#version 450 core
// Entries 16 and 17: the vertex colour times the intensity, raised to the contrast, its alpha
// times the phase rate; radial lines fade out inside the inner distance term (a share of the
// target height) around the centre.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vPixel;
CBUFFER0(10);
void main() {
    vec4 c = vColor;
    c.rgb = pow(abs(c.rgb * gBuffer0[8].xyz), vec3(gBuffer0[9].x));
    c.a *= gBuffer0[8].w;
#if ENTRY == 16
    float inner = gBuffer0[9].z;
    float d = length(vPixel - gBuffer0[7].xy) / max(gBuffer0[9].y, 1.0);
    c.a *= smoothstep(inner * 0.5, inner, d);
#endif
    outColor = blendOutput(c, c.a, vColor.a);
}
