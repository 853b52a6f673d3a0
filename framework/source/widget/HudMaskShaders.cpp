/*
 * Builds the mask shaders from one shared vertex text and one pixel text, which a KIND define
 * specialises for each kind. createAll makes the corner shader with the vertex layout first, then
 * pairs its vertex shader with new pixel shaders for the side kinds.
 */
#include "widget/HudMaskShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/InputLayoutData.h"
#include "device/Shader.h"
#include "widget/glsl/HudMaskPixel.glsl.h"
#include "widget/glsl/HudMaskVertex.glsl.h"

namespace Vx::hudMaskShaders {

namespace {

// glsl/HudMaskVertex.glsl and glsl/HudMaskPixel.glsl.
constexpr const char* kVertex = glsl::kHudMaskVertex;
constexpr const char* kPixel = glsl::kHudMaskPixel;

// GLSL wants #version ahead of other directives, so the define follows it: kind 2 gives "#define
// KIND 2".
std::string header(uint32_t kind) {
    return "#version 450 core\n#define KIND " + std::to_string(kind) + "\n";
}

Zarnik::CInputLayoutData makeFormats() {
    using namespace Zarnik;
    // Follows the member order of VERTEX_T, 12 + 4 + 8 + 8 = 32 bytes; change both together.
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

// Built on the first call and kept until exit, so the address createAll passes on stays valid.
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
    // KIND_CORNERS must be filled before this loop, which reads its vertex shader.
    for (uint32_t kind = KIND_SIDE_U; kind < KIND_COUNT; ++kind) {
        auto pixel = std::make_shared<Zarnik::CPixelShaderData>(pixelSources(kind));
        shaders[kind] =
            std::make_shared<Zarnik::CShader>(shaders[KIND_CORNERS]->getVertexShader(),
                                              std::make_shared<Zarnik::CPixelShader>(std::move(pixel)));
    }
    return shaders;
}

}  // namespace Vx::hudMaskShaders
