#pragma once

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
