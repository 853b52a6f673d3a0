#include "widget/HudTextShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/InputLayoutData.h"
#include "device/Shader.h"

namespace Vx::hudTextShaders {

namespace {

// Inputs at the locations of their semantics: POSITION 0, COLOR 4, TEXCOORD0-1 6-7.
constexpr const char* kVertex = R"(
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec4 inTex0;
layout(location = 7) in vec4 inSelect;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[7]; };
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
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
    vSelect = inSelect;
}
)";

constexpr const char* kPixel = R"(
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex;
layout(location = 2) in vec4 vSelect;
layout(location = 0) out vec4 outColor;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[7]; };
layout(binding = 0) uniform sampler2D GlyphTexture;

float coverage(vec2 uv) {
    return clamp(dot(texture(GlyphTexture, uv), vSelect), 0.0, 1.0);
}

)" ZARNIK_GLSL_BLEND_OUTPUT R"(
void main() {
    float a = coverage(vTex);
#if KIND == 1
    // The widest coverage around the texel, on two rings of eight directions so that thin
    // strokes do not fall between the samples.
    vec2 texel = OUTLINE_TEXELS / vec2(textureSize(GlyphTexture, 0));
    float around = 0.0;
    for (int k = 0; k < 8; ++k) {
        float angle = float(k) * 0.78539816;
        vec2 d = vec2(cos(angle), sin(angle)) * texel;
        around = max(around, max(coverage(vTex + d), coverage(vTex + 0.5 * d)));
    }
    vec4 outline = gBuffer0[4];
    vec4 c = vec4(mix(outline.rgb, vColor.rgb, a), max(a, around * outline.a) * vColor.a);
#elif KIND == 2
    vec4 shadow = gBuffer0[5];
    vec4 c = vec4(shadow.rgb, shadow.a * a * vColor.a);
#else
    vec4 c = vec4(vColor.rgb, vColor.a * a);
#endif
    outColor = blendOutput(c, c.a, c.a);
}
)";

std::string header(uint32_t kind) {
    return "#version 450 core\n#define KIND " + std::to_string(kind) + "\n#define OUTLINE_TEXELS " +
           std::to_string(kOutlineTexels) + "\n";
}

}  // namespace

std::string vertexSource(uint32_t kind) {
    return header(kind) + kVertex;
}

std::vector<std::string> pixelSources(uint32_t kind) {
    return Zarnik::glslBlendVariants(header(kind) + kPixel);
}

std::array<std::shared_ptr<Zarnik::CShader>, KIND_COUNT> createAll(const Zarnik::CInputLayoutData& layout) {
    std::array<std::shared_ptr<Zarnik::CShader>, KIND_COUNT> shaders;
    for (uint32_t kind = 0; kind < KIND_COUNT; ++kind) {
        shaders[kind] = Zarnik::createShaderFromGlsl(vertexSource(kind), "", pixelSources(kind), &layout);
    }
    return shaders;
}

}  // namespace Vx::hudTextShaders
