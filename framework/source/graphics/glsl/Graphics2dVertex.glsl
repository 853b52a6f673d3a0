// The 2D kinds' vertex program, after "#version 450 core" and the defines KIND (2-14) and ROWS
// (the kind's parameter rows).
#define YOHA_VERTEX 1
#include "Common.glsl"
#if ROWS > 0
CBUFFER0(ROWS);
#endif
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex0;
layout(location = 2) out vec3 vTex1;
layout(location = 3) out vec2 vTex2;

void main() {
#if KIND == 4 || KIND == 5
    gl_Position = inPosition;
#else
    gl_Position = inPosition.x * gBuffer0[0] + inPosition.y * gBuffer0[1] + inPosition.z * gBuffer0[2] +
                  inPosition.w * gBuffer0[3];
#endif
    gl_PointSize = 1.0;
    vColor = inColor;
    vTex0 = inTex0.xy;
    vTex1 = inTex1.xyz;
    vTex2 = inTex2.xy;
#if KIND == 2
    vTex0 = rotateUv(inTex0.xy, gBuffer0[4].x);
#elif KIND == 10 || KIND == 13
    vTex0 = rotateUv(inTex0.xy, gBuffer0[5].z);
    vTex1.xy = rotateUv(inTex1.xy, gBuffer0[5].w);
#elif KIND == 11 || KIND == 12 || KIND == 14
    vTex0 = rotateUv(inTex0.xy, gBuffer0[5].w);
    vTex1.xy = rotateUv(inTex1.xy, gBuffer0[6].x);
    vTex2 = rotateUv(inTex2.xy, gBuffer0[6].y);
#endif
}
