#include "widget/HudMaskShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/InputLayoutData.h"
#include "device/Shader.h"

namespace Vx::hudMaskShaders {

namespace {

// Inputs at the locations of their semantics: POSITION 0, COLOR 4, TEXCOORD0-1 6-7.
constexpr const char* kVertex = R"(
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec4 inTex0;
layout(location = 7) in vec4 inTex1;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[5]; };
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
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
)";

constexpr const char* kPixel = R"(
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex0;
layout(location = 2) in vec2 vTex1;
layout(location = 0) out vec4 outColor;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[5]; };
layout(binding = 0) uniform sampler2D BaseTexture;
layout(binding = 1) uniform sampler2D MaskTexture;

// A mask coordinate of the spread (0 to the ratio on the near frame part, 1 - ratio to 1 on
// the far one) as the coordinate in a two-part atlas: near part 0-0.5, far part 0.5-1.
float atlasCoord(float t, float ratio) {
    float r = max(ratio, 1e-6);
    if (t < 0.5) return 0.5 * clamp(t / r, 0.0, 1.0);
    return 0.5 + 0.5 * clamp((t - (1.0 - r)) / r, 0.0, 1.0);
}

)" ZARNIK_GLSL_BLEND_OUTPUT R"(
void main() {
    vec2 ratio = gBuffer0[4].xy;
#if KIND == 0
    vec2 at = vec2(atlasCoord(vTex1.x, ratio.x), atlasCoord(vTex1.y, ratio.y));
    vec2 unwrapped = at;
#elif KIND == 1
    vec2 at = vec2(fract(vTex1.x), atlasCoord(vTex1.y, ratio.y));
    vec2 unwrapped = vec2(vTex1.x, at.y);
#else
    vec2 at = vec2(atlasCoord(vTex1.x, ratio.x), fract(vTex1.y));
    vec2 unwrapped = vec2(at.x, vTex1.y);
#endif
    // The repeat is made here, whatever the mask's sampler does at its edges; the gradients of
    // the unwrapped coordinates keep the mip level steady across the seams.
    float mask = textureGrad(MaskTexture, at, dFdx(unwrapped), dFdy(unwrapped)).a;
    vec4 c = texture(BaseTexture, vTex0) * vColor;
    c.a *= mask;
    outColor = blendOutput(c, c.a, vColor.a);
}
)";

std::string header(uint32_t kind) {
    return "#version 450 core\n#define KIND " + std::to_string(kind) + "\n";
}

Zarnik::CInputLayoutData makeFormats() {
    using namespace Zarnik;
    const INPUT_ELEMENT_RECORD_T records[] = {
        {SEMANTIC_POSITION, 0, ELEMENT_FLOAT3, 0, -1},     //
        {SEMANTIC_COLOR, 0, ELEMENT_UBYTE4_UNORM, 0, -1},  //
        {SEMANTIC_TEXCOORD, 0, ELEMENT_FLOAT2, 0, -1},     //
        {SEMANTIC_TEXCOORD, 1, ELEMENT_FLOAT2, 0, -1},     //
        {-1, 0, 0, 0, 0},
    };
    return CInputLayoutData(records, 1);
}

}  // namespace

const Zarnik::CInputLayoutData& formats() {
    static const Zarnik::CInputLayoutData sFormats = makeFormats();
    return sFormats;
}

std::string vertexSource() {
    return std::string("#version 450 core\n") + kVertex;
}

std::vector<std::string> pixelSources(uint32_t kind) {
    return Zarnik::glslBlendVariants(header(kind) + kPixel);
}

std::array<std::shared_ptr<Zarnik::CShader>, KIND_COUNT> createAll() {
    std::array<std::shared_ptr<Zarnik::CShader>, KIND_COUNT> shaders;
    shaders[KIND_CORNERS] =
        Zarnik::createShaderFromGlsl(vertexSource(), "", pixelSources(KIND_CORNERS), &formats());
    for (uint32_t kind = KIND_SIDE_U; kind < KIND_COUNT; ++kind) {
        auto pixel = std::make_shared<Zarnik::CPixelShaderData>(pixelSources(kind));
        shaders[kind] =
            std::make_shared<Zarnik::CShader>(shaders[KIND_CORNERS]->getVertexShader(),
                                              std::make_shared<Zarnik::CPixelShader>(std::move(pixel)));
    }
    return shaders;
}

}  // namespace Vx::hudMaskShaders
