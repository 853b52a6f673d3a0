/*
 * Assembles the GLSL text of the layer's built-in shaders and hands it to the shader factory. A
 * few source texts serve all the numbers: defines inserted into them choose the constant buffer's
 * row count, the texture use or the kind of copy.
 */
#include "device/BuiltinShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/Shader.h"
#include "device/glsl/BuiltinColorPixel.glsl.h"
#include "device/glsl/BuiltinColorVertex.glsl.h"
#include "device/glsl/BuiltinCopyPixel.glsl.h"
#include "device/glsl/BuiltinCopyVertex.glsl.h"

namespace Zarnik {

namespace {

// The texts of glsl/BuiltinColorVertex.glsl, BuiltinColorPixel.glsl, BuiltinCopyVertex.glsl
// and BuiltinCopyPixel.glsl.
constexpr const char* kColorVertex = glsl::kBuiltinColorVertex;
constexpr const char* kColorPixel = glsl::kBuiltinColorPixel;
constexpr const char* kCopyVertex = glsl::kBuiltinCopyVertex;
constexpr const char* kCopyPixel = glsl::kBuiltinCopyPixel;

// Defines go after the #version line, which must come first.
std::string withDefines(const char* source, const std::string& defines) {
    // With no line break in the source, find() gives npos, npos + 1 wraps to 0 and the defines go
    // at the very start.
    std::string text(source);
    const size_t lineEnd = text.find('\n');
    text.insert(lineEnd + 1, defines);
    return text;
}

}  // namespace

std::string builtinVertexSource(int32_t number) {
    if (number >= 4) return kCopyVertex;
    // A row is 16 bytes, so 5 rows match the 80-byte buffer and 7 rows the 112-byte one.
    return withDefines(kColorVertex, number == 3 ? "#define ROWS 7\n" : "#define ROWS 5\n");
}

std::vector<std::string> builtinPixelSources(int32_t number) {
    if (number >= 4) return {withDefines(kCopyPixel, "#define COPY " + std::to_string(number) + "\n")};
    // Shaders 1 and 3 share texture mode 1; they differ only in the vertex stage.
    const int32_t texture = number == 0 ? 0 : number == 2 ? 2 : 1;
    return glslBlendVariants(withDefines(kColorPixel, "#define TEXTURE " + std::to_string(texture) + "\n"));
}

std::shared_ptr<CShader> createBuiltinShader(int32_t number) {
    return createShaderFromGlsl(builtinVertexSource(number), std::string(), builtinPixelSources(number));
}

}  // namespace Zarnik
