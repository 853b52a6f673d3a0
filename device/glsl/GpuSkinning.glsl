// The same sums as the processor's skinning, in the same order: the position with w = 1 so
// the translation applies, the directions through the upper 3 x 3 part, no renormalising,
// the last weight 1 minus the others. Four palette rows per joint slot. The loader checks
// every used slot against the skin joint count, so reads stay inside the bound rows.
// Compiled after "#version 450 core" and the defines TANGENT, INFLUENCES and STRIDE.
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
#if TANGENT
layout(location = 2) in vec3 inTangent;
layout(location = 3) in vec3 inBinormal;
#endif
layout(location = 6) in uint inJoints;
#if INFLUENCES == 1
#define WEIGHT(i) 0.0
#elif INFLUENCES == 2
layout(location = 7) in float inWeights;
#define WEIGHT(i) inWeights
#elif INFLUENCES == 3
layout(location = 7) in vec2 inWeights;
#define WEIGHT(i) inWeights[i]
#elif INFLUENCES == 4
layout(location = 7) in vec3 inWeights;
#define WEIGHT(i) inWeights[i]
#endif
layout(std140, binding = 13) uniform ZRKSkinPalette { vec4 gPalette[1024]; };
out gl_PerVertex { vec4 gl_Position; };
layout(xfb_buffer = 0, xfb_stride = STRIDE) out;
layout(location = 0, xfb_buffer = 0, xfb_offset = 0) out vec3 outPosition;
layout(location = 1, xfb_buffer = 0, xfb_offset = 12) out vec3 outNormal;
#if TANGENT
layout(location = 2, xfb_buffer = 0, xfb_offset = 24) out vec3 outTangent;
layout(location = 3, xfb_buffer = 0, xfb_offset = 36) out vec3 outBinormal;
#endif
void main() {
    float w[4];
    float last = 1.0;
    for (int i = 0; i < INFLUENCES - 1; ++i) {
        w[i] = WEIGHT(i);
        last -= w[i];
    }
    w[INFLUENCES - 1] = last;
    vec3 p = vec3(0.0);
    vec3 n = vec3(0.0);
#if TANGENT
    vec3 t = vec3(0.0);
    vec3 b = vec3(0.0);
#endif
    for (int i = 0; i < INFLUENCES; ++i) {
        int row = int((inJoints >> (8u * uint(i))) & 0xFFu) * 4;
        vec3 r0 = gPalette[row].xyz;
        vec3 r1 = gPalette[row + 1].xyz;
        vec3 r2 = gPalette[row + 2].xyz;
        vec3 r3 = gPalette[row + 3].xyz;
        p += w[i] * (inPosition.x * r0 + inPosition.y * r1 + inPosition.z * r2 + r3);
        n += w[i] * (inNormal.x * r0 + inNormal.y * r1 + inNormal.z * r2);
#if TANGENT
        t += w[i] * (inTangent.x * r0 + inTangent.y * r1 + inTangent.z * r2);
        b += w[i] * (inBinormal.x * r0 + inBinormal.y * r1 + inBinormal.z * r2);
#endif
    }
    outPosition = p;
    outNormal = n;
#if TANGENT
    outTangent = t;
    outBinormal = b;
#endif
    gl_Position = vec4(p, 1.0);
}
