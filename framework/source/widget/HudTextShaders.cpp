/*
 * Builds the text shader programs by putting a short generated header, which selects the kind, in
 * front of fixed GLSL bodies. The vertex text is used as it stands, while the pixel text is first
 * expanded into blend variants.
 */
#include "widget/HudTextShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/InputLayoutData.h"
#include "device/Shader.h"
#include "widget/glsl/HudTextPixel.glsl.h"
#include "widget/glsl/HudTextVertex.glsl.h"

namespace Vx::hudTextShaders {

namespace {

// glsl/HudTextVertex.glsl and glsl/HudTextPixel.glsl.
constexpr const char* kVertex = glsl::kHudTextVertex;
constexpr const char* kPixel = glsl::kHudTextPixel;

// The version directive must come first, as GLSL accepts only white space and comments before it.
// std::to_string writes 2.0f as 2.000000, so the define is a float literal.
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
