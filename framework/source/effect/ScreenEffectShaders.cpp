/*
 * Prepares the ripple and effect line programs and stores them in the effect manager's slots. The
 * ripple uses its texts unchanged, while the two line programs share one text per stage and differ
 * by an ENTRY define.
 */
#include "effect/ScreenEffectShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/Shader.h"
#include "effect/glsl/FxLinePixel.glsl.h"
#include "effect/glsl/FxLineVertex.glsl.h"
#include "effect/glsl/RipplePixel.glsl.h"
#include "effect/glsl/RippleVertex.glsl.h"
#include "effect/sEffect.h"
#include "effect/tEftFxLine.h"
#include "effect/tEftRipple.h"

namespace Vx::screenEffectShaders {

namespace {

// The ENTRY define goes right after the #version line.
std::string withEntry(const char* source, int32_t entry) {
    const std::string text = source;
    // A first line of 17 characters has its newline at index 17, so the rest starts at 18. Without
    // a newline, npos + 1 wraps to 0 and the define would lead the text.
    const size_t afterVersion = text.find('\n') + 1;
    return text.substr(0, afterVersion) + "#define ENTRY " + std::to_string(entry) + "\n" +
           text.substr(afterVersion);
}

}  // namespace

std::string rippleVertexSource() {
    return glsl::kRippleVertex;
}

std::vector<std::string> ripplePixelSources() {
    return Zarnik::glslBlendVariants(glsl::kRipplePixel);
}

std::string fxLineVertexSource(int32_t entry) {
    return withEntry(glsl::kFxLineVertex, entry);
}

std::vector<std::string> fxLinePixelSources(int32_t entry) {
    return Zarnik::glslBlendVariants(withEntry(glsl::kFxLinePixel, entry));
}

void install(sEffect& effect) {
    effect.setShader(tEftRipple::kShaderEntry,
                     Zarnik::createShaderFromGlsl(rippleVertexSource(), std::string(), ripplePixelSources()));
    for (int32_t entry : {0, 1}) {
        // The define receives the manager's entry number, not the loop's 0 or 1, so slot and
        // source use the same value.
        const int32_t e = static_cast<int32_t>(tEftFxLine::kShaderEntry) + entry;
        effect.setShader(
            static_cast<uint32_t>(e),
            Zarnik::createShaderFromGlsl(fxLineVertexSource(e), std::string(), fxLinePixelSources(e)));
    }
}

}  // namespace Vx::screenEffectShaders
