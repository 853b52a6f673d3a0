/*
 * Assembles GLSL source text and registers the finished programs with the effect manager. Each
 * program takes the same path: a vertex source and a list of blend variants of the pixel source go
 * to createShaderFromGlsl, and install puts the result in its slot. Two of the programs depend on
 * vertex formats owned by the manager, so those formats must exist before install runs.
 */
#include "effect/EffectShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/Shader.h"
#include "effect/glsl/DepthFadePixel.glsl.h"
#include "effect/glsl/DepthFadeVertex.glsl.h"
#include "effect/glsl/DirDistPixel.glsl.h"
#include "effect/glsl/DirDistVertex.glsl.h"
#include "effect/glsl/ParticlePixel.glsl.h"
#include "effect/glsl/ParticleVertex.glsl.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "effect/tEftParticle.h"
#include "effect/tEftShine.h"

namespace Vx::effect_shaders {

namespace {

// The programs of glsl/: entry 12's directional distortion, entry 18's particles and entries 0-1's
// depth fade.
constexpr const char* kDirDistVertex = glsl::kDirDistVertex;
constexpr const char* kDirDistPixel = glsl::kDirDistPixel;
constexpr const char* kParticleVertex = glsl::kParticleVertex;
constexpr const char* kParticlePixel = glsl::kParticlePixel;
constexpr const char* kDepthFadeVertex = glsl::kDepthFadeVertex;
constexpr const char* kDepthFadePixel = glsl::kDepthFadePixel;

std::string depthFadeHeader(int32_t entry) {
    // GLSL accepts no code before #version, so this text has to lead the source. Entry 1 gives
    // BASE 1; any other value gives BASE 0.
    return "#version 450 core\n#define BASE " + std::to_string(entry == 1 ? 1 : 0) + "\n";
}

}  // namespace

std::string dirDistVertexSource() {
    return kDirDistVertex;
}

std::vector<std::string> dirDistPixelSources() {
    return Zarnik::glslBlendVariants(kDirDistPixel);
}

std::string particleVertexSource() {
    return kParticleVertex;
}

std::vector<std::string> particlePixelSources() {
    return Zarnik::glslBlendVariants(kParticlePixel);
}

std::string depthFadeVertexSource(int32_t entry) {
    return depthFadeHeader(entry) + kDepthFadeVertex;
}

std::vector<std::string> depthFadePixelSources(int32_t entry) {
    // The header is joined before the variants are made and comes from the same entry as the
    // vertex source, so both stages are built with the same BASE.
    return Zarnik::glslBlendVariants(depthFadeHeader(entry) + kDepthFadePixel);
}

void install(sEffect& effect) {
    for (int32_t entry : {0, 1}) {
        effect.setShader(static_cast<uint32_t>(tEftShine::kDepthFadeEntry) + static_cast<uint32_t>(entry),
                         Zarnik::createShaderFromGlsl(depthFadeVertexSource(entry), std::string(),
                                                      depthFadePixelSources(entry)));
    }
    // A missing format skips just its own program: the slot keeps what it held and the rest of the
    // installation goes on.
    if (effect.getFormatA()) {
        effect.setShader(tEftBase::kDirDistShaderEntry,
                         Zarnik::createShaderFromGlsl(dirDistVertexSource(), std::string(),
                                                      dirDistPixelSources(), effect.getFormatA()));
    }
    if (effect.getFormatB()) {
        effect.setShader(tEftParticle::kShaderEntry,
                         Zarnik::createShaderFromGlsl(particleVertexSource(), std::string(),
                                                      particlePixelSources(), effect.getFormatB()));
    }
}

}  // namespace Vx::effect_shaders
