#pragma once
#include <string>
#include <vector>

// GLSL text of blendOutput, the pixel output of the six blend variants, for programs built with
// VARIANT defined: c is the shaded colour, testAlpha the alpha variant 1 cuts at 0.5, and
// vertexAlpha the alpha variant 1 keeps and variant 5 multiplies the colour by. A string
// literal, so it joins the raw literals of a program's text before its main.
// clang-format off
#define ZARNIK_GLSL_BLEND_OUTPUT                                   \
    "vec4 blendOutput(vec4 c, float testAlpha, float vertexAlpha) {\n" \
    "#if VARIANT == 1\n"                                           \
    "    if (testAlpha < 0.5) discard;\n"                          \
    "    return vec4(c.rgb, vertexAlpha);\n"                       \
    "#elif VARIANT == 2\n"                                         \
    "    return vec4(c.rgb * c.a, c.a);\n"                         \
    "#elif VARIANT == 3\n"                                         \
    "    return vec4((c.rgb - 1.0) * c.a + 1.0, c.a);\n"           \
    "#elif VARIANT == 4\n"                                         \
    "    return vec4((c.rgb - 0.5) * c.a + 0.5, c.a);\n"           \
    "#elif VARIANT == 5\n"                                         \
    "    return vec4(c.rgb * vertexAlpha, c.a);\n"                 \
    "#else\n"                                                      \
    "    return c;\n"                                              \
    "#endif\n"                                                     \
    "}\n"
// clang-format on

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
