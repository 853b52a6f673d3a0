#pragma once
#include <string>
#include <vector>

// The GLSL text of blendOutput (glsl/BlendOutput.glsl), the pixel output of the six blend
// variants, for programs built with VARIANT defined: c is the shaded colour, testAlpha the alpha
// variant 1 cuts at 0.5, and vertexAlpha the alpha variant 1 keeps and variant 5 multiplies the
// colour by. Programs kept as .glsl files take it in through glsl/Common.glsl.
#include "device/glsl/BlendOutput.glsl.h"

namespace Zarnik {

// The six blend variants of a pixel program: VARIANT 0-5 defined right after its first line
// (the #version line, which must come first).
inline std::vector<std::string> glslBlendVariants(const std::string& source) {
    std::vector<std::string> sources;
    const size_t afterVersion = source.find('\n') + 1;
    for (int variant = 0; variant < 6; ++variant) {
        std::string text = source;
        text.insert(afterVersion, "#define VARIANT " + std::to_string(variant) + "\n");
        sources.push_back(std::move(text));
    }
    return sources;
}

}  // namespace Zarnik
