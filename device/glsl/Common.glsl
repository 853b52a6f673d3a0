// Declarations the device layer's and the framework's programs share. A program defines its
// stage, YOHA_VERTEX or YOHA_PIXEL, before it includes this.
//
// Constant buffer n is the block ZRKCBuffern at binding n, its rows vec4 gBuffern[], so the
// byte offsets of the buffer's fields hold: row r, component c is byte 16 r + 4 c.
#define CBUFFER0(rows) layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[rows]; }
#define CBUFFER1(rows) layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gBuffer1[rows]; }
#define CBUFFER2(rows) layout(std140, binding = 2) uniform ZRKCBuffer2 { vec4 gBuffer2[rows]; }

#if defined(YOHA_VERTEX)
// Inputs at the locations of their semantics in the input layouts: POSITION 0, COLOR 4,
// TEXCOORD0-3 6-9. An input a program does not use is inactive and costs nothing.
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec4 inTex0;
layout(location = 7) in vec4 inTex1;
layout(location = 8) in vec4 inTex2;
layout(location = 9) in vec4 inTex3;
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };

// A rotation about texture coordinate (0, 0).
vec2 rotateUv(vec2 uv, float a) {
    float c = cos(a);
    float s = sin(a);
    return vec2(uv.x * c + uv.y * s, -uv.x * s + uv.y * c);
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) out vec4 outColor;
#if defined(VARIANT)
#include "BlendOutput.glsl"
#endif
#endif
