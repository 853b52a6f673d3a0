// The text shaders' vertex program, after "#version 450 core" and the defines KIND (0 plain,
// 1 outline, 2 drop shadow) and OUTLINE_TEXELS. TEXCOORD1 is the glyph's channel selector.
#define YOHA_VERTEX 1
#include "Common.glsl"
CBUFFER0(7);
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex;
layout(location = 2) out vec4 vSelect;

void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
#if KIND == 2
    p.xy += gBuffer0[6].xy;
#endif
    gl_Position = p.x * gBuffer0[0] + p.y * gBuffer0[1] + p.z * gBuffer0[2] + p.w * gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
    vTex = inTex0.xy;
    vSelect = inTex1;
}
