// The tornado's vertex program (entry 13), after "#version 450 core". The position holds the
// constriction factor (0 at the waist, 1 at the rims), the angle in radians and the height
// fraction (1 at the top row). cbTornado rows: 0-3 the world matrix, 4-7 the camera's matrix,
// 8 the eye, 9 intensity and contrast, 10-11 the layers' scroll since the mesh was built,
// 12-13 distortion, phase, Fresnel terms and the radii, 14-15 height, flicker and wobble.
#define YOHA_VERTEX 1
#include "Common.glsl"
CBUFFER0(16);
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex0;
layout(location = 2) out vec2 vTex1;
layout(location = 3) out vec2 vTex2;
layout(location = 4) out vec3 vNormal;
layout(location = 5) out vec3 vToEye;

const float TWO_PI = 6.2831853;

void main() {
    float f = inPosition.x;
    float angle = inPosition.y;
    float e = inPosition.z;
    // From the waist out to the rim by the constriction factor; the top rim takes its own
    // radius factor, the rows between blend towards it.
    float rim = gBuffer0[13].z * mix(1.0, gBuffer0[13].w, e);
    float r = mix(gBuffer0[13].y, rim, f);
    // Flicker: waves of the radius running up the funnel.
    r *= 1.0 + gBuffer0[14].w * sin(e * gBuffer0[14].z - gBuffer0[14].y * TWO_PI);
    // Wobble: each row's centre circles the axis, the higher the wider.
    float roll = gBuffer0[15].x * TWO_PI + e * gBuffer0[15].y;
    vec2 centre = vec2(cos(roll), sin(roll)) * gBuffer0[15].z * e;
    vec3 local = vec3(cos(angle) * r + centre.x, e * gBuffer0[14].x, sin(angle) * r + centre.y);
    vec3 world = local.x * gBuffer0[0].xyz + local.y * gBuffer0[1].xyz + local.z * gBuffer0[2].xyz + gBuffer0[3].xyz;
    gl_Position = world.x * gBuffer0[4] + world.y * gBuffer0[5] + world.z * gBuffer0[6] + gBuffer0[7];
    gl_PointSize = 1.0;
    vNormal = cos(angle) * gBuffer0[0].xyz + sin(angle) * gBuffer0[2].xyz;
    vToEye = gBuffer0[8].xyz - world;
    vColor = inColor;
    vTex0 = inTex0.xy + gBuffer0[10].xy;
    vTex1 = inTex1.xy + gBuffer0[10].zw;
    vTex2 = inTex2.xy + gBuffer0[11].xy;
}
