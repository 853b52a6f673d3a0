/*
 * Draws a model so that one of its textures, or its vertex colour, can be inspected through a
 * channel mask. The base class's apply does the work for every view: it fills the constants, sets
 * the mesh states, and then binds textures and the program. The derived views differ only in
 * bindViewTexture, which apply calls after binding texture 0.
 */
#include "render/cMS_Debug_Diffuse.h"

#include "device/Buffer.h"
#include "device/Shader.h"
#include "graphics/cScopedMapCB.h"
#include "render/ModelShaderBuffers.h"
#include "render/ModelShaderSupport.h"

using namespace model_shaders;

namespace {

constexpr uint32_t kSlot = 1;
constexpr uint32_t kViewSlot = 1;

// The index and kind pairs passed in match the lit shaders' table: 1 with 3, 2 with 2, 3 with 4.
// Without a context or material, slot 1 is left as it was.
void bindMaterialView(const void* context, uint32_t textureIndex, uint8_t kind) {
    const auto* ctx = static_cast<const DRAW_CONTEXT_T*>(context);
    if (ctx && ctx->mpMaterial) bindTexture(kViewSlot, ctx->mpMaterial->getSlotTexture(textureIndex), kind);
}

}  // namespace

cMS_Debug_Diffuse::cMS_Debug_Diffuse(const std::string& path, uint8_t mask)
    : Vx::iModelShader(path), mMask(mask), mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbDebug))) {}
cMS_Debug_Diffuse::~cMS_Debug_Diffuse() = default;

void cMS_Debug_Diffuse::fill(const void* context, void* out) const {
    const auto& ctx = *static_cast<const DRAW_CONTEXT_T*>(context);
    auto& cb = *static_cast<Vx::cbDebug*>(out);
    storeWorld(ctx, cb.mWorld);
    // Expands the bits to floats: mask 7 gives 1, 1, 1, 0, and mask 8 gives 0, 0, 0, 1.
    for (int i = 0; i < 4; ++i) cb.mMask[i] = (mMask & (1u << i)) != 0 ? 1.0f : 0.0f;
    storeScroll(ctx, cb.mScroll);
}

void cMS_Debug_Diffuse::apply(const Zarnik::MATERIAL_INSTANCE_T&, const Zarnik::JOINT_INSTANCE_T&,
                              const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx || !mProgram) return;
    Vx::cScopedMapCB<Vx::cbDebug> constants(*mBuffer, kSlot);
    fill(ctx, constants.get());
    ctx->mpModel->setMeshRenderStates(*ctx);
    // World, mask and scroll change per draw, so they are written before this exit; a reused draw
    // keeps the textures and program already bound.
    if (ctx->mbReuse) return;
    bindTexture(0, ctx->mpMaterial->getSlotTexture(0), 1);
    bindViewTexture(ctx);
    mProgram->apply(static_cast<int32_t>(ctx->mpMaterial->mBlendMode), 15);
}

void cMS_Debug_Normal::bindViewTexture(const void* context) const {
    bindMaterialView(context, 1, 3);
}

void cMS_Debug_Specular::bindViewTexture(const void* context) const {
    bindMaterialView(context, 2, 2);
}

void cMS_Debug_FresnelRoughness::bindViewTexture(const void* context) const {
    bindMaterialView(context, 3, 4);
}
