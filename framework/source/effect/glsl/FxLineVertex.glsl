#version 450 core
// Entries 16 (radial lines, ENTRY 16) and 17 (parallel lines, ENTRY 17), vertex format 4: x, y
// in reference pixels and the line's fraction. cbFxLine rows: 0-3 the screen matrix, 4-7 the
// line transform (its row 7 the centre in pixels), 8 intensity and phase rate, 9 contrast,
// target height, the inner distance term and the frame count.
#define YOHA_VERTEX 1
#include "Common.glsl"
CBUFFER0(10);
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vPixel;
void main() {
    vec2 p = inPosition.xy;
    float frames = gBuffer0[9].w;
#if ENTRY == 16
    // The inner ends come and go a little, each line at its own beat.
    if (gl_VertexID % 3 == 0) p *= 1.0 + 0.15 * sin(frames * 0.9 + float(gl_VertexID / 3) * 2.39996);
#else
    // The parallel lines roll across the screen, the spacing term setting their pace.
    float f = fract(inPosition.z + frames * gBuffer0[9].z * 0.05);
    p.y = (f - 0.5) * 2.0 * abs(p.x) * 0.5625;
#endif
    vec4 q = p.x * gBuffer0[4] + p.y * gBuffer0[5] + gBuffer0[7];
    gl_Position = q.x * gBuffer0[0] + q.y * gBuffer0[1] + q.z * gBuffer0[2] + gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
    vPixel = q.xy;
}
