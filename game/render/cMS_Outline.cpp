/*
 * Draws outlines in two ways that share the cbOutline layout and slot 1. One shader takes colour
 * and width from the mesh record and sets its own depth and rasterizer states; the other takes its
 * numbers from the material's parameters, uses the mesh's usual states and binds the outline
 * texture. Both fill their buffer and set states before testing mbReuse, so a reused draw still
 * gets its own constants and skips only the bindings and the program.
 */
#include "render/cMS_Outline.h"

#include <algorithm>

#include "device/Buffer.h"
#include "device/RenderState.h"
#include "device/Shader.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sGraphics.h"
#include "render/ModelShaderBuffers.h"
#include "render/ModelShaderSupport.h"

using namespace model_shaders;

namespace {

constexpr uint32_t kSlot = 1;
constexpr int32_t kOutlineDepthEntry = 3;
// The outline texture the common resources set among the system textures.
constexpr uint32_t kOutlineTexture = 7;

}  // namespace

cMS_Outline::cMS_Outline(const std::string& path)
    : Vx::iModelShader(path), mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbOutline))) {}
cMS_Outline::~cMS_Outline() = default;

void cMS_Outline::fill(const void* context, void* out) const {
    const auto& ctx = *static_cast<const DRAW_CONTEXT_T*>(context);
    auto& cb = *static_cast<Vx::cbOutline*>(out);
    storeWorld(ctx, cb.mWorld);
    const Vx::cModel::MESH_DRAW_T* record = ctx.mpMesh;
    // A draw without a mesh record gets zeros for its colour and numbers, instead of whatever the
    // mapped memory held.
    for (int i = 0; i < 4; ++i) cb.mColor[i] = record ? record->mOutlineColor[i] : 0.0f;
    cb.mFirst[0] = record ? record->mOutlineParams[0] : 0.0f;
    cb.mFirst[1] = record ? record->mOutlineParams[1] : 0.0f;
    cb.mSecond[0] = record ? record->mOutlineParam : 0.0f;
    cb.mSecond[1] = record ? record->mOutlineWidth : 0.0f;
}

void cMS_Outline::apply(const Zarnik::MATERIAL_INSTANCE_T&, const Zarnik::JOINT_INSTANCE_T&,
                        const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx || !mProgram) return;
    Vx::cScopedMapCB<Vx::cbOutline> constants(*mBuffer, kSlot);
    fill(ctx, constants.get());
    Zarnik::setDepthStencilState(kOutlineDepthEntry);
    // Without a mesh record the mesh counts as rasterizer 0, which chooseRasterizer turns into 1;
    // the alpha below then counts as 1, giving blend 0.
    Zarnik::setRasterizerState(chooseRasterizer(ctx->mpMesh ? ctx->mpMesh->mRasterizer : 0));
    if (ctx->mbReuse) return;
    mProgram->apply(chooseBlend(ctx->mpMesh ? ctx->mpMesh->mOutlineColor[3] : 1.0f), 15);
}

// The dither choice is made once from the program's path, which lets the plain and the dithered
// entries share this class.
cMS_OutlineVC::cMS_OutlineVC(const std::string& path)
    : Vx::iModelShader(path),
      mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbOutline))),
      mbDither(isDitherPath(path.c_str())) {}
cMS_OutlineVC::~cMS_OutlineVC() = default;

void cMS_OutlineVC::fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material, void* out) const {
    const auto& ctx = *static_cast<const DRAW_CONTEXT_T*>(context);
    const MATERIAL_SB_T& m = *ctx.mpMaterial;
    auto& cb = *static_cast<Vx::cbOutline*>(out);
    storeWorld(ctx, cb.mWorld);
    storeColor(ctx, material, cb.mColor);
    // The parameters go out with the pairs swapped: the defaults 1, 1, -1, 0 put -1 and 0 in
    // mFirst, and 1 and 1 in mSecond.
    cb.mFirst[0] = param(m, 2);
    cb.mFirst[1] = param(m, 3);
    cb.mSecond[0] = param(m, 0);
    cb.mSecond[1] = param(m, 1);
    cb.mAlpha = ctx.mpModel->mAlpha.mCurrent;
}

void cMS_OutlineVC::apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T&,
                          const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx || !mProgram) return;
    Vx::cScopedMapCB<Vx::cbOutline> constants(*mBuffer, kSlot);
    fill(ctx, material, constants.get());
    ctx->mpModel->setMeshRenderStates(*ctx);
    if (ctx->mbReuse) return;
    const Vx::sGraphics* graphics = Vx::sGraphics::get();
    bindView(0, graphics ? graphics->getTexture(kOutlineTexture) : nullptr, 1);
    if (mbDither) bindDitherPattern();
    mProgram->apply(static_cast<int32_t>(ctx->mpMaterial->mBlendMode), 15);
}

void cMS_OutlineVC::setDefaultParams(void* material) const {
    if (!material) return;
    // One value for each of the four parameters that getParamCount reports; fill reads all of
    // them.
    const float values[4] = {1, 1, -1, 0};
    std::copy(std::begin(values), std::end(values), params(*static_cast<MATERIAL_SB_T*>(material)));
}
