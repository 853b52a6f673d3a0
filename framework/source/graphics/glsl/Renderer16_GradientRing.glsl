// Renderer shader 16: a colour gradient in a ring around row 3.xy.
#include "RendererPixel.glsl"
void main() {
    vec4 b0 = gBuffer0[0], b3 = gBuffer0[3];
    vec2 p = vec2(gl_FragCoord.x / b0.x * b0.z, gl_FragCoord.y / b0.y);
    float t = clamp((length(p - b3.xy) - b3.w) / b3.z, 0.0, 1.0);
    vec4 c = mix(gBuffer0[1], gBuffer0[2], t);
    outColor = blendOutput(c, c.a, c.a);
}
