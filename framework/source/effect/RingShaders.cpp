/*
 * Builds the ring programs from one vertex and one pixel text, told apart by the defines placed in
 * front of them. The entry number drives everything: it sets the defines, selects the vertex
 * format through format() and is checked in create(), the one function here that refuses a number
 * out of range.
 */
#include "effect/RingShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/InputLayoutData.h"
#include "device/Shader.h"
#include "effect/glsl/RingPixel.glsl.h"
#include "effect/glsl/RingVertex.glsl.h"

namespace Vx::ringShaders {

namespace {

// glsl/RingVertex.glsl and glsl/RingPixel.glsl.
constexpr const char* kVertex = glsl::kRingVertex;
constexpr const char* kPixel = glsl::kRingPixel;

std::string header(int32_t entry) {
    // The low bit decides STANDING: entry 4 gives 0 and entry 5 gives 1.
    return "#version 450 core\n#define ENTRY " + std::to_string(entry) + "\n#define STANDING " +
           std::to_string(entry & 1) + "\n";
}

Zarnik::CInputLayoutData makeFormats() {
    using namespace Zarnik;
    const INPUT_ELEMENT_RECORD_T position{SEMANTIC_POSITION, 0, ELEMENT_FLOAT4, 0, -1};
    const INPUT_ELEMENT_RECORD_T color{SEMANTIC_COLOR, 0, ELEMENT_UBYTE4_UNORM, 0, -1};
    const INPUT_ELEMENT_RECORD_T end{-1, 0, 0, 0, 0};
    auto tex = [](int32_t index) {
        return INPUT_ELEMENT_RECORD_T{SEMANTIC_TEXCOORD, index, ELEMENT_FLOAT2, 0, -1};
    };
    // The lists lie end to end, each closed by an end record. Their order fixes the numbers that
    // format() returns, and the 3 passed below must match the number of lists.
    const INPUT_ELEMENT_RECORD_T records[] = {
        position, color, end,                          //
        position, color, tex(0), end,                  //
        position, color, tex(0), tex(1), tex(2), end,  //
    };
    return CInputLayoutData(records, 3);
}

}  // namespace

const Zarnik::CInputLayoutData& formats() {
    // Built once, on the first call; the reference stays valid for later callers.
    static const Zarnik::CInputLayoutData sFormats = makeFormats();
    return sFormats;
}

int32_t format(int32_t entry) {
    if (entry == 6 || entry == 7) return 2;
    if (entry == 4 || entry == 5 || entry == 10 || entry == 11) return 1;
    return 0;
}

std::string vertexSource(int32_t entry) {
    return header(entry) + kVertex;
}

std::vector<std::string> pixelSources(int32_t entry) {
    return Zarnik::glslBlendVariants(header(entry) + kPixel);
}

std::shared_ptr<Zarnik::CShader> create(int32_t entry) {
    if (entry < 2 || entry > 11) return nullptr;
    return Zarnik::createShaderFromGlsl(vertexSource(entry), "", pixelSources(entry), &formats());
}

}  // namespace Vx::ringShaders
