#include "graphics/cMSConstant.h"

#include <string>
#include <vector>

#include "device/Buffer.h"
#include "device/GlslBlendOutput.h"
#include "device/MainThread.h"
#include "device/Model.h"
#include "device/Shader.h"
#include "graphics/ModelShaderCommon.h"
#include "graphics/cScopedMapCB.h"
#include "model/cModel.h"

namespace Vx {

namespace {

// Inputs at the locations of their semantics: POSITION 0, COLOR 4, TEXCOORD0 6. Formats
// without a colour read opaque white, without coordinates zero.
constexpr const char* kVertex = R"(#version 450 core
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec4 inTex0;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[4]; };
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gBuffer1[6]; };
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex0;
void main() {
    vec4 w = inPosition.x * gBuffer1[0] + inPosition.y * gBuffer1[1] + inPosition.z * gBuffer1[2] + gBuffer1[3];
    gl_Position = w.x * gBuffer0[0] + w.y * gBuffer0[1] + w.z * gBuffer0[2] + w.w * gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor * gBuffer1[4];
    vTex0 = inTex0.xy + gBuffer1[5].xy;
}
)";

// PROGRAM 0 untextured, 1 textured opaque, 2 textured translucent (model alpha applied).
constexpr const char* kPixel = R"(
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex0;
layout(location = 0) out vec4 outColor;
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gBuffer1[6]; };
#if PROGRAM != 0
layout(binding = 0) uniform sampler2D BaseTexture;
#endif
void main() {
#if PROGRAM != 0
    vec4 t = texture(BaseTexture, vTex0);
#else
    vec4 t = vec4(1.0);
#endif
    vec4 v = vColor;
#if PROGRAM != 1
    v.a *= gBuffer1[5].w;
#endif
    outColor = blendOutput(t * v, t.a, v.a);
}
)";

}  // namespace

const char* cMSConstant::vertexSource() {
    return kVertex;
}

std::vector<std::string> cMSConstant::pixelSources(int program) {
    return Zarnik::glslBlendVariants("#version 450 core\n#define PROGRAM " + std::to_string(program) + "\n" +
                                     model_shader::kPixelVariants + kPixel);
}

cMSConstant::cMSConstant() : mBuffer(Zarnik::createConstantBuffer(kBufferBytes)) {
    for (int program = 0; program < 3; ++program) {
        mPrograms[program] = Zarnik::createShaderFromGlsl(kVertex, std::string(), pixelSources(program));
    }
}

cMSConstant::~cMSConstant() = default;

int cMSConstant::chooseProgram(bool textured, float alpha) {
    if (!textured) return PROGRAM_UNTEXTURED;
    return alpha <= 0.99999f ? PROGRAM_TEXTURED_TRANSLUCENT : PROGRAM_TEXTURED_OPAQUE;
}

uint32_t cMSConstant::writeMask(uint32_t blendMode) {
    return blendMode <= 2 || blendMode == 8 ? 15u : 7u;
}

void cMSConstant::fillConstants(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material,
                                cbConstant& out) {
    const auto& ctx = *static_cast<const cModel::DRAW_CONTEXT_T*>(context);
    (ctx.mpMatrix ? *ctx.mpMatrix : Matrix::identity).storeFloats(out.mWorld);
    const cModel::MATERIAL_SB_T& setup = *ctx.mpMaterial;
    for (int i = 0; i < 4; ++i) out.mColor[i] = setup.mColor[i] * (material.color ? material.color[i] : 1.0f);
    for (int i = 0; i < 3; ++i) out.mScroll[i] = setup.mScroll[i];
    out.mAlpha = ctx.mpModel->mAlpha.mCurrent;
}

void cMSConstant::apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T&,
                        const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    const auto* ctx = static_cast<const cModel::DRAW_CONTEXT_T*>(context);
    if (!ctx || !ctx->mpModel || !ctx->mpMaterial || !Zarnik::hasGpuContext()) return;
    cScopedMapCB<cbConstant> constants(*mBuffer, kSlot);
    fillConstants(ctx, material, *constants);
    ctx->mpModel->setMeshRenderStates(*ctx);
    if (!ctx->mbReuse) {
        const int32_t blendMode = static_cast<int32_t>(ctx->mpMaterial->mBlendMode);
        uint32_t mask = writeMask(ctx->mpMaterial->mBlendMode);
        const bool textured = material.viewCount > 0;
        if (textured) {
            model_shader::bindMaterialTextures(material);
        } else {
            mask = 15;
        }
        mPrograms[chooseProgram(textured, ctx->mpModel->mAlpha.mCurrent)]->apply(blendMode, mask);
    }
}

}  // namespace Vx
