/*
 * Sets up a toon draw with two constant buffers, borrowing the half-Lambert shader's slots and its
 * fillLambert for the first. The mesh's states and both buffers are handled for each valid draw;
 * textures, shadow map, dither pattern and program are skipped when the draw is a reuse.
 * getMaterialColor computes the draw's colour without touching any buffer.
 */
#include "render/cMS_Toon.h"

#include "device/Buffer.h"
#include "device/Model.h"
#include "device/Shader.h"
#include "graphics/cScopedMapCB.h"
#include "render/ModelShaderBuffers.h"
#include "render/ModelShaderSupport.h"
#include "render/cMS_HalfLambert.h"

using namespace model_shaders;

namespace {

// Indexed by texture slot, as the last argument of bindTexture: slot 1 gets 3 and slot 2 gets 2.
constexpr uint8_t kTextureKinds[4] = {1, 3, 2, 4};
constexpr uint8_t kRampKind = 7;

}  // namespace

cMS_Toon::cMS_Toon(const std::string& path)
    : Vx::iModelShader(path),
      mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbLambert))),
      mSecond(Zarnik::createConstantBuffer(sizeof(Vx::cbToonParam))),
      mbDither(isDitherPath(path.c_str())) {}

cMS_Toon::~cMS_Toon() = default;

Vx::ColorF cMS_Toon::getMaterialColor(const void* context) const {
    const auto* ctx = static_cast<const DRAW_CONTEXT_T*>(context);
    Vx::ColorF color;
    // Missing context, model or material yields a default-constructed colour rather than an error.
    if (!ctx || !ctx->mpModel || !ctx->mpMaterial) return color;
    // The material definition's colour is the device material's of the draw's mesh: this
    // reads the one of the material's own index.
    float rgba[4];
    storeColor(*ctx, ctx->mpModel->getMaterial(ctx->mpMaterial->mIndex), rgba);
    return Vx::ColorF{rgba[0], rgba[1], rgba[2], rgba[3]};
}

void cMS_Toon::apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T&,
                     const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx || !mProgram) return;
    ctx->mpModel->setMeshRenderStates(*ctx);
    {
        // Each mapping has its own block, so it ends before the next one starts and before
        // anything is bound.
        Vx::cScopedMapCB<Vx::cbLambert> constants(*mBuffer, cMS_HalfLambert::kSlot);
        cMS_HalfLambert::fillLambert(ctx, material, true, *constants);
    }
    {
        Vx::cScopedMapCB<Vx::cbToonParam> toon(*mSecond, cMS_HalfLambert::kSecondSlot);
        toon->mParam[0] = param(*ctx->mpMaterial, 0);
        toon->mParam[1] = param(*ctx->mpMaterial, 1);
    }
    if (ctx->mbReuse) return;
    const MATERIAL_SB_T& setup = *ctx->mpMaterial;
    for (uint32_t k = 0; k < 4; ++k) bindTexture(k, setup.getSlotTexture(k), kTextureKinds[k]);
    bindView(4, nullptr, 6);
    // The material's fifth texture goes to slot 9, not to slot 4, which the line above clears.
    bindTexture(kRampSlot, setup.getSlotTexture(4), kRampKind);
    bindShadowMap();
    if (mbDither) bindDitherPattern();
    mProgram->apply(blendMode(*this, setup), 15);
}
