/*
 * Draws wind and flag meshes into the shadow map. Both shaders fill the same depth constants
 * through the static fillDepth, then write their own displacement buffer from the material's
 * parameters and set the mesh states. The wind shader goes on to bind the first texture and use
 * the material's blend mode, while the flag shader binds only its program. The displacement
 * helpers and flag defaults are shared with the lit shaders, so a change to them affects both
 * passes.
 */
#include "render/cMS_Depth_Wind.h"

#include <algorithm>

#include "device/Buffer.h"
#include "device/Shader.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sShadow.h"
#include "render/ModelShaderBuffers.h"
#include "render/ModelShaderSupport.h"
#include "render/cMS_HalfLambert.h"

using namespace model_shaders;

namespace {

constexpr uint32_t kSlot = 1;
constexpr uint32_t kSecondSlot = 2;

}  // namespace

void cMS_Depth_Wind::fillDepth(const void* context, void* out) {
    const auto& ctx = *static_cast<const DRAW_CONTEXT_T*>(context);
    auto& cb = *static_cast<Vx::cbDepthWindFlag*>(out);
    // The cascade is read at the moment of the draw, so mCurrentCascade must be set before apply
    // runs. With no shadow object the matrix is identity.
    const Vx::sShadow* shadow = Vx::sShadow::get();
    (shadow ? shadow->getLightViewProjection(shadow->mCurrentCascade) : Vx::Matrix::identity)
        .storeFloats(cb.mLightViewProjection);
    storeWorld(ctx, cb.mWorld);
    // Only the first scroll entry is passed on.
    cb.mScroll = ctx.mpMaterial->mScroll[0];
}

cMS_Depth_Wind::cMS_Depth_Wind(const std::string& path)
    : Vx::iModelShader(path),
      mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbDepthWindFlag))),
      mSecond(Zarnik::createConstantBuffer(sizeof(Vx::cbWind))) {}
cMS_Depth_Wind::~cMS_Depth_Wind() = default;

void cMS_Depth_Wind::apply(const Zarnik::MATERIAL_INSTANCE_T&, const Zarnik::JOINT_INSTANCE_T&,
                           const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx || !mProgram) return;
    {
        // The inner scope ends this mapping before the second buffer is mapped.
        Vx::cScopedMapCB<Vx::cbDepthWindFlag> depth(*mBuffer, kSlot);
        fillDepth(ctx, depth.get());
    }
    Vx::cScopedMapCB<Vx::cbWind> wind(*mSecond, kSecondSlot);
    fillWind(*ctx->mpMaterial, *wind);
    ctx->mpModel->setMeshRenderStates(*ctx);
    // Both buffers are already written here, so a reused draw skips only the texture and program
    // binding.
    if (ctx->mbReuse) return;
    bindTexture(0, ctx->mpMaterial->getSlotTexture(0), 1);
    mProgram->apply(static_cast<int32_t>(ctx->mpMaterial->mBlendMode), 15);
}

void cMS_Depth_Wind::setDefaultParams(void* material) const {
    if (!material) return;
    // Four values, matching getParamCount; later parameters are left alone.
    std::fill_n(params(*static_cast<MATERIAL_SB_T*>(material)), 4, 1.0f);
}

cMS_Depth_Flag::cMS_Depth_Flag(const std::string& path)
    : Vx::iModelShader(path),
      mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbDepthWindFlag))),
      mSecond(Zarnik::createConstantBuffer(sizeof(Vx::cbFlag))) {}
cMS_Depth_Flag::~cMS_Depth_Flag() = default;

void cMS_Depth_Flag::apply(const Zarnik::MATERIAL_INSTANCE_T&, const Zarnik::JOINT_INSTANCE_T&,
                           const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx || !mProgram) return;
    {
        Vx::cScopedMapCB<Vx::cbDepthWindFlag> depth(*mBuffer, kSlot);
        cMS_Depth_Wind::fillDepth(ctx, depth.get());
    }
    // The second buffer has the same slot as in the wind shader but a different layout, so each
    // class keeps its own pair of buffers.
    Vx::cScopedMapCB<Vx::cbFlag> flag(*mSecond, kSecondSlot);
    fillFlag(*ctx->mpMaterial, *flag);
    ctx->mpModel->setMeshRenderStates(*ctx);
    if (ctx->mbReuse) return;
    mProgram->apply(0, 15);
}

void cMS_Depth_Flag::setDefaultParams(void* material) const {
    setFlagDefaults(material);
}
