#include "device/BuiltinShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/Shader.h"

namespace Zarnik {

namespace {

// Inputs sit at the locations of their semantics: POSITION 0, COLOR 4, TEXCOORD 6.
constexpr const char* kColorVertex = R"(#version 450 core
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec4 inTexcoord;
layout(std140, binding = 0) uniform VsBuffer0 { vec4 cb0[ROWS]; };
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTexcoord;
void main() {
    gl_Position = inPosition.x * cb0[0] + inPosition.y * cb0[1] + inPosition.z * cb0[2] + inPosition.w * cb0[3];
    gl_PointSize = 1.0;
    vColor = inColor * cb0[4];
#if ROWS > 5
    vec3 uv1 = vec3(inTexcoord.xy, 1.0);
    vTexcoord = vec2(dot(uv1, cb0[5].xyw), dot(uv1, cb0[6].xyw));
#else
    vTexcoord = inTexcoord.xy;
#endif
}
)";

// TEXTURE: 0 none, 1 the texture, 2 the texture's red as alpha. VARIANT: the pixel variant.
constexpr const char* kColorPixel = R"(#version 450 core
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTexcoord;
layout(location = 0) out vec4 outColor;
#if TEXTURE != 0
layout(binding = 0) uniform sampler2D tex0;
#endif
)" ZARNIK_GLSL_BLEND_OUTPUT R"(
void main() {
#if TEXTURE == 1
    vec4 t = texture(tex0, vTexcoord);
#elif TEXTURE == 2
    vec4 t = vec4(1.0, 1.0, 1.0, texture(tex0, vTexcoord).r);
#else
    vec4 t = vec4(1.0);
#endif
    vec4 v = vColor;
    vec4 c = t * v;
    outColor = blendOutput(c, t.a, v.a);
}
)";

constexpr const char* kCopyVertex = R"(#version 450 core
layout(location = 0) in vec4 inPosition;
layout(location = 6) in vec4 inTexcoord;
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 1) out vec2 vTexcoord;
void main() {
    gl_Position = inPosition;
    gl_PointSize = 1.0;
    vTexcoord = inTexcoord.xy;
}
)";

// COPY: 4 as it is, 5 with alpha 1, 6 red only.
constexpr const char* kCopyPixel = R"(#version 450 core
layout(location = 1) in vec2 vTexcoord;
layout(location = 0) out vec4 outColor;
layout(binding = 0) uniform sampler2D tex0;
void main() {
    vec4 t = texture(tex0, vTexcoord);
#if COPY == 5
    outColor = vec4(t.rgb, 1.0);
#elif COPY == 6
    outColor = vec4(t.r, 0.0, 0.0, 0.0);
#else
    outColor = t;
#endif
}
)";

// Defines go after the #version line, which must come first.
std::string withDefines(const char* source, const std::string& defines) {
    std::string text(source);
    const size_t lineEnd = text.find('\n');
    text.insert(lineEnd + 1, defines);
    return text;
}

}  // namespace

std::string builtinVertexSource(int32_t number) {
    if (number >= 4) return kCopyVertex;
    return withDefines(kColorVertex, number == 3 ? "#define ROWS 7\n" : "#define ROWS 5\n");
}

std::vector<std::string> builtinPixelSources(int32_t number) {
    if (number >= 4) return {withDefines(kCopyPixel, "#define COPY " + std::to_string(number) + "\n")};
    const int32_t texture = number == 0 ? 0 : number == 2 ? 2 : 1;
    return glslBlendVariants(withDefines(kColorPixel, "#define TEXTURE " + std::to_string(texture) + "\n"));
}

std::shared_ptr<CShader> createBuiltinShader(int32_t number) {
    return createShaderFromGlsl(builtinVertexSource(number), std::string(), builtinPixelSources(number));
}

}  // namespace Zarnik
