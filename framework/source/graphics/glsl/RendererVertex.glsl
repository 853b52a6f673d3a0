// The renderer's full-screen vertex program, after "#version 450 core" and the defines
// VS_INPUT (0 position and texture coordinates, 1 with colour, 2 position only) and VS_TAPS.
// Shaders 0 and 1 form their eight blur taps here (uv plus and minus each offset).
#define YOHA_VERTEX 1
#include "Common.glsl"
#if VS_TAPS
CBUFFER0(4);
#endif
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTexcoord;
layout(location = 2) out vec2 vTaps[8];
void main() {
    gl_Position = vec4(inPosition.xy, 0.0, 1.0);
#if VS_INPUT == 1
    vColor = inColor;
#else
    vColor = vec4(1.0);
#endif
#if VS_INPUT != 2
    vTexcoord = inTex0.xy;
#else
    vTexcoord = vec2(0.0);
#endif
    for (int k = 0; k < 4; ++k) {
#if VS_TAPS
        vec2 d = (k & 1) == 0 ? gBuffer0[k >> 1].xy : gBuffer0[k >> 1].zw;
#else
        vec2 d = vec2(0.0);
#endif
        vTaps[2 * k] = vTexcoord + d;
        vTaps[2 * k + 1] = vTexcoord - d;
    }
}
