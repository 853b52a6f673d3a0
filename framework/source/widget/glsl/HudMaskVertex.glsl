// The window-mask shaders' vertex program, after "#version 450 core": the background's
// coordinates in TEXCOORD0, the mask's in TEXCOORD1.
#define YOHA_VERTEX 1
#include "Common.glsl"
CBUFFER0(5);
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex0;
layout(location = 2) out vec2 vTex1;

void main() {
    gl_Position = inPosition.x * gBuffer0[0] + inPosition.y * gBuffer0[1] + inPosition.z * gBuffer0[2] +
                  inPosition.w * gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
    vTex0 = inTex0.xy;
    vTex1 = inTex1.xy;
}
