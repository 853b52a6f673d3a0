/*
 * Builds the tornado program and hands it to the effect manager. The version line is put before
 * both stage texts, the pixel text is expanded into blend variants, and create() joins them with a
 * vertex format that is made on first use and then shared.
 */
#include "effect/TornadoShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/InputLayoutData.h"
#include "device/Shader.h"
#include "effect/glsl/TornadoPixel.glsl.h"
#include "effect/glsl/TornadoVertex.glsl.h"
#include "effect/sEffect.h"
#include "effect/tEftTornado.h"

namespace Vx::tornadoShaders {

namespace {

constexpr const char* kHeader = "#version 450 core\n";

Zarnik::CInputLayoutData makeFormats() {
    using namespace Zarnik;
    // The sizes add up to the vertex stride: 12 for the position, 4 for the colour and 8 for each
    // of three coordinate pairs, 40 in all. The last record closes the list.
    const INPUT_ELEMENT_RECORD_T records[] = {
        {SEMANTIC_POSITION, 0, ELEMENT_FLOAT3, 0, -1}, {SEMANTIC_COLOR, 0, ELEMENT_UBYTE4_UNORM, 0, -1},
        {SEMANTIC_TEXCOORD, 0, ELEMENT_FLOAT2, 0, -1}, {SEMANTIC_TEXCOORD, 1, ELEMENT_FLOAT2, 0, -1},
        {SEMANTIC_TEXCOORD, 2, ELEMENT_FLOAT2, 0, -1}, {-1, 0, 0, 0, 0},
    };
    return CInputLayoutData(records, 1);
}

}  // namespace

const Zarnik::CInputLayoutData& formats() {
    static const Zarnik::CInputLayoutData sFormats = makeFormats();
    return sFormats;
}

std::string vertexSource() {
    return std::string(kHeader) + glsl::kTornadoVertex;
}

std::vector<std::string> pixelSources() {
    return Zarnik::glslBlendVariants(std::string(kHeader) + glsl::kTornadoPixel);
}

std::shared_ptr<Zarnik::CShader> create() {
    return Zarnik::createShaderFromGlsl(vertexSource(), std::string(), pixelSources(), &formats());
}

void install(sEffect& effect) {
    effect.setShader(tEftTornado::kShaderEntry, create());
}

}  // namespace Vx::tornadoShaders
