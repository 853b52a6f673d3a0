/*
 * Draws model meshes with a flat colour, optionally textured, through three pixel programs built
 * from one source. The constructor compiles them and creates the shared constant buffer. For each
 * mesh, apply fills that buffer, sets the model's render states and then, unless the context says
 * the previous setup is reused, binds textures and the program.
 */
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
#include "graphics/glsl/ModelConstantPixel.glsl.h"
#include "graphics/glsl/ModelConstantVertex.glsl.h"
#include "model/cModel.h"

namespace Vx {

namespace {

// glsl/ModelConstantVertex.glsl and glsl/ModelConstantPixel.glsl.
constexpr const char* kVertex = glsl::kModelConstantVertex;
constexpr const char* kPixel = glsl::kModelConstantPixel;

}  // namespace

const char* cMSConstant::vertexSource() {
    return kVertex;
}

std::vector<std::string> cMSConstant::pixelSources(int program) {
    // GLSL wants the version directive first, so it is put ahead of the PROGRAM define and the
    // shared source, which selects its branch by that number.
    return Zarnik::glslBlendVariants("#version 450 core\n#define PROGRAM " + std::to_string(program) + "\n" +
                                     kPixel);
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
    // Blend modes 0 to 2 and 8 keep all four mask bits; mode 3, for instance, gives 7, which drops
    // the fourth.
    return blendMode <= 2 || blendMode == 8 ? 15u : 7u;
}

// The context must hold a model and a material, which apply checks beforehand; the matrix and the
// material's colour may be null and then count as identity and 1.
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
    // Constants and render states are set above even on reuse, because they can differ between
    // meshes that share textures and program.
    if (!ctx->mbReuse) {
        const int32_t blendMode = static_cast<int32_t>(ctx->mpMaterial->mBlendMode);
        uint32_t mask = writeMask(ctx->mpMaterial->mBlendMode);
        const bool textured = material.viewCount > 0;
        if (textured) {
            model_shader::bindMaterialTextures(material);
        } else {
            // Untextured meshes write with the full mask whatever their blend mode.
            mask = 15;
        }
        mPrograms[chooseProgram(textured, ctx->mpModel->mAlpha.mCurrent)]->apply(blendMode, mask);
    }
}

}  // namespace Vx
