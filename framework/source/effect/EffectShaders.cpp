#include "effect/EffectShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/Shader.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "effect/tEftParticle.h"

namespace Vx::effect_shaders {

namespace {

// Inputs at the locations of their semantics: POSITION 0, COLOR 4, TEXCOORD0-3 6-9. Matrices
// are rows for row vectors, as the CPU lays them out.
constexpr const char* kDirDistVertex = R"(#version 450 core
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec4 inTex0;
layout(location = 7) in vec4 inTex1;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[6]; };
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vScreen;
layout(location = 2) out vec2 vTex;
void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    gl_Position = p.x * gBuffer0[0] + p.y * gBuffer0[1] + p.z * gBuffer0[2] + p.w * gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
    vScreen = inTex0.xy;
    vTex = inTex1.xy;
}
)";

constexpr const char* kDirDistPixel = R"(#version 450 core
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vScreen;
layout(location = 2) in vec2 vTex;
layout(location = 0) out vec4 outColor;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[6]; };
layout(binding = 0) uniform sampler2D SceneTexture;
layout(binding = 1) uniform sampler2D BaseTexture;
void main() {
    vec2 bend = texture(BaseTexture, vTex).rg * 2.0 - 1.0;
    float a = gBuffer0[4].w;
    vec2 turned = vec2(bend.x * cos(a) - bend.y * sin(a), bend.x * sin(a) + bend.y * cos(a));
    vec4 c = texture(SceneTexture, vScreen + turned * gBuffer0[5].x * vColor.a);
    c.a *= vColor.a;
#if VARIANT == 2
    outColor = vec4(c.rgb * c.a, c.a);
#else
    outColor = c;
#endif
}
)";

constexpr const char* kParticleVertex = R"(#version 450 core
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec4 inTex0;
layout(location = 7) in vec4 inTex1;
layout(location = 8) in vec4 inTex2;
layout(location = 9) in vec4 inTex3;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[5]; };
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vCurrent;
layout(location = 2) out vec2 vNext;
layout(location = 3) out float vBlend;
void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    gl_Position = p.x * gBuffer0[0] + p.y * gBuffer0[1] + p.z * gBuffer0[2] + p.w * gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
    vCurrent = inTex1.xy;
    vNext = inTex2.xy;
    vBlend = clamp(inTex3.x, 0.0, 1.0);
}
)";

constexpr const char* kParticlePixel = R"(#version 450 core
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vCurrent;
layout(location = 2) in vec2 vNext;
layout(location = 3) in float vBlend;
layout(location = 0) out vec4 outColor;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[5]; };
layout(binding = 0) uniform sampler2D BaseTexture;
)" ZARNIK_GLSL_BLEND_OUTPUT R"(
void main() {
    vec4 t = mix(texture(BaseTexture, vCurrent), texture(BaseTexture, vNext), vBlend);
    vec4 v = vColor;
    vec4 c = t * v;
    c.rgb *= gBuffer0[4].xyz;
    c = pow(abs(c), vec4(gBuffer0[4].w));
    outColor = blendOutput(c, t.a, v.a);
}
)";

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

void install(sEffect& effect) {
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
