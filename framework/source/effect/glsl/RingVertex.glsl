// The rings' vertex program, after "#version 450 core" and the defines ENTRY (2-11) and
// STANDING. The position holds radius U, height, radius V and the angle in radians.
#define YOHA_VERTEX 1
#include "Common.glsl"
CBUFFER0(15);
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex0;
layout(location = 2) out vec2 vTex1;
layout(location = 3) out vec2 vTex2;
layout(location = 4) out vec2 vScreen;

void main() {
    float s = sin(inPosition.w);
    float c = cos(inPosition.w);
    vec3 r0 = gBuffer0[4].xyz;
    vec3 r1 = gBuffer0[5].xyz;
    vec3 r2 = gBuffer0[6].xyz;
    vec3 r3 = gBuffer0[7].xyz;
#if STANDING
    vec3 p = s * inPosition.x * r0 + c * inPosition.z * r1 + inPosition.y * r2 + r3;
#else
    // The vertical wave: amplitude x sin((angle + phase) x waves).
    float wave = gBuffer0[8].w * sin((inPosition.w + gBuffer0[9].y) * gBuffer0[9].x);
    vec3 p = s * inPosition.x * r0 + (inPosition.y + wave) * r1 + c * inPosition.z * r2 + r3;
#endif
    gl_Position = p.x * gBuffer0[0] + p.y * gBuffer0[1] + p.z * gBuffer0[2] + gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
    vTex0 = rotateUv(inTex0.xy, gBuffer0[8].x);
    vTex1 = rotateUv(inTex1.xy, gBuffer0[8].y);
    vTex2 = rotateUv(inTex2.xy, gBuffer0[8].z);
    vScreen = vec2(0.0);
#if ENTRY >= 8
    // Screen coordinates 0-1 from the top left, at the pixel's centre, scaled about the ring's
    // own place on the screen.
    vec2 ndc = gl_Position.xy / max(abs(gl_Position.w), 1e-6) * sign(gl_Position.w);
    vec2 uv = vec2(ndc.x * 0.5 + 0.5, -ndc.y * 0.5 + 0.5) + 0.5 / max(gBuffer0[11].xy, vec2(1.0));
    vScreen = (uv - gBuffer0[12].xy) * gBuffer0[12].zw + gBuffer0[12].xy;
#endif
}
