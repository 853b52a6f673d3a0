#include "graphics/Graphics2dShaders.h"

#include "device/GlslBlendOutput.h"

namespace Vx::graphics2d {

namespace {

// Inputs at the locations of their semantics: POSITION 0, COLOR 4, TEXCOORD0-2 6-8.
constexpr const char* kVertex = R"(
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec4 inTex0;
layout(location = 7) in vec4 inTex1;
layout(location = 8) in vec4 inTex2;
#if ROWS > 0
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[ROWS]; };
#endif
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex0;
layout(location = 2) out vec3 vTex1;
layout(location = 3) out vec2 vTex2;

// A rotation about texture coordinate (0, 0).
vec2 rotateUv(vec2 uv, float a) {
    float c = cos(a);
    float s = sin(a);
    return vec2(uv.x * c + uv.y * s, -uv.x * s + uv.y * c);
}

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
)";

constexpr const char* kPixel = R"(
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex0;
layout(location = 2) in vec3 vTex1;
layout(location = 3) in vec2 vTex2;
layout(location = 0) out vec4 outColor;
#if ROWS > 0
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[ROWS]; };
#endif
#if KIND != 4 && KIND != 6 && KIND != 8
layout(binding = 0) uniform sampler2D BaseTexture;
#endif
#if KIND >= 10
layout(binding = 1) uniform sampler2D MaskTexture;
#endif
#if KIND == 11 || KIND == 12 || KIND == 14
layout(binding = 2) uniform sampler2D FlowTexture;
#endif

// The alpha ramp around 0.5, half as wide as the softness; no softness is a hard step.
float maskRamp(float m, float softness) {
    float lo = 0.5 - softness;
    float hi = 0.5 + softness;
    if (hi - lo <= 0.0) return m >= 0.5 ? 1.0 : 0.0;
    float t = clamp((m - lo) / (hi - lo), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

)" ZARNIK_GLSL_BLEND_OUTPUT R"(
void main() {
    vec4 v = vColor;
    vec4 t = vec4(1.0);
#if KIND == 2 || KIND == 5 || KIND == 7 || KIND == 9
    t = texture(BaseTexture, vTex0);
#elif KIND == 3
    float n = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5469) - 0.5;
    t = texture(BaseTexture, vTex0 + vec2(n * gBuffer0[4].x));
#elif KIND == 10 || KIND == 13
    t = texture(BaseTexture, vTex0);
#elif KIND == 11 || KIND == 12 || KIND == 14
    vec2 flow = texture(FlowTexture, vTex2).rg;
    t = texture(BaseTexture, vTex0 + gBuffer0[5].z * flow);
#endif
    float textureAlpha = t.a;
#if KIND == 10 || KIND == 11
    t.a *= maskRamp(texture(MaskTexture, vTex1.xy).r + gBuffer0[5].x, gBuffer0[5].y);
#elif KIND == 12
    t.a *= maskRamp(texture(MaskTexture, vTex1.xy).r + vTex1.z, gBuffer0[5].y);
#elif KIND == 13 || KIND == 14
    t.a *= texture(MaskTexture, vTex1.xy).r;
#endif
    vec4 c = t * v;
#if KIND >= 6
    c.rgb *= gBuffer0[4].xyz;
#endif
#if KIND >= 8
    c = pow(abs(c), vec4(gBuffer0[4].w));
#endif
    outColor = blendOutput(c, textureAlpha, v.a);
}
)";

constexpr const char* kCompositeVertex = R"(#version 450 core
layout(location = 0) in vec4 inPosition;
layout(location = 6) in vec4 inTex0;
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 1) out vec2 vTex0;
void main() {
    gl_Position = vec4(inPosition.xy, 0.0, 1.0);
    gl_PointSize = 1.0;
    vTex0 = inTex0.xy;
}
)";

constexpr const char* kCompositePixel = R"(#version 450 core
layout(location = 1) in vec2 vTex0;
layout(location = 0) out vec4 outColor;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[1]; };
layout(binding = 0) uniform sampler2D BaseTexture;
)" ZARNIK_GLSL_BLEND_OUTPUT R"(
void main() {
    vec4 t = texture(BaseTexture, vTex0);
    vec4 v = gBuffer0[0];
    vec4 c = t * v;
    outColor = blendOutput(c, t.a, v.a);
}
)";

std::string header(int32_t kind) {
    return "#version 450 core\n#define KIND " + std::to_string(kind) + "\n#define ROWS " +
           std::to_string(parameterRows(kind)) + "\n";
}

}  // namespace

uint32_t parameterRows(int32_t kind) {
    switch (kind) {
        case 2:
        case 3:
        case 6:
        case 7:
            return 5;
        case 8:
        case 9:
        case 10:
        case 13:
            return 6;
        case 11:
        case 12:
        case 14:
            return 7;
        default:
            return 0;
    }
}

std::string vertexSource(int32_t kind) {
    return header(kind) + kVertex;
}

std::vector<std::string> pixelSources(int32_t kind) {
    return Zarnik::glslBlendVariants(header(kind) + kPixel);
}

std::string compositeVertexSource() {
    return kCompositeVertex;
}

std::vector<std::string> compositePixelSources() {
    return Zarnik::glslBlendVariants(kCompositePixel);
}

}  // namespace Vx::graphics2d
