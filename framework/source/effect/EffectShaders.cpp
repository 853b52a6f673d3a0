#include "effect/EffectShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/Shader.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "effect/tEftParticle.h"
#include "effect/tEftShine.h"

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

// The shine's depth fade: BASE 0 (entry 0, vertex format 4) or 1 (entry 1, format 12 with the
// base texture at unit 0 read at the vertex coordinate). The captured depth at unit 1 is read at
// the pixel's screen position; stored depths become 1 / view depth through cbDepthFade's
// [80] and [84], and the alpha fades over [88]'s reciprocal distance in front of the scene.
constexpr const char* kDepthFadeVertex = R"(
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec4 inTex0;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[6]; };
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex;
layout(location = 2) out vec4 vClip;
void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    gl_Position = p.x * gBuffer0[0] + p.y * gBuffer0[1] + p.z * gBuffer0[2] + p.w * gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
    vTex = inTex0.xy;
    vClip = gl_Position;
}
)";

constexpr const char* kDepthFadePixel = R"(
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex;
layout(location = 2) in vec4 vClip;
layout(location = 0) out vec4 outColor;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[6]; };
#if BASE
layout(binding = 0) uniform sampler2D BaseTexture;
#endif
layout(binding = 1) uniform sampler2D DepthTexture;
)" ZARNIK_GLSL_BLEND_OUTPUT R"(
float inverseDepth(float d) {
    return d * gBuffer0[5].x + gBuffer0[5].y;
}
void main() {
    vec4 t = vec4(1.0);
#if BASE
    t = texture(BaseTexture, vTex);
#endif
    vec4 c = t * vColor;
    c.rgb *= gBuffer0[4].xyz;
    c.rgb = pow(abs(c.rgb), vec3(gBuffer0[4].w));
    // Screen coordinates 0-1 from the top left, as the captured depth is laid out.
    vec3 ndc = vClip.xyz / vClip.w;
    vec2 screen = vec2(ndc.x * 0.5 + 0.5, -ndc.y * 0.5 + 0.5);
    float scene = 1.0 / inverseDepth(texture(DepthTexture, screen).r);
    float self = 1.0 / inverseDepth(ndc.z);
    float fade = clamp((scene - self) * gBuffer0[5].z, 0.0, 1.0);
    fade = pow(fade, gBuffer0[5].w);
    c.a *= fade;
    outColor = blendOutput(c, t.a, vColor.a * fade);
}
)";

std::string depthFadeHeader(int32_t entry) {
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
    return Zarnik::glslBlendVariants(depthFadeHeader(entry) + kDepthFadePixel);
}

void install(sEffect& effect) {
    for (int32_t entry : {0, 1}) {
        effect.setShader(static_cast<uint32_t>(tEftShine::kDepthFadeEntry) + static_cast<uint32_t>(entry),
                         Zarnik::createShaderFromGlsl(depthFadeVertexSource(entry), std::string(),
                                                      depthFadePixelSources(entry)));
    }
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
