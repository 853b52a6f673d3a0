/*
 * Prepares a lava draw by writing its constants and binding its textures and program. Without a
 * draw context or a program, apply does nothing; otherwise it maps mBuffer, has fill write the
 * world matrix, colours, material parameters and time into it, and sets the mesh's render states.
 * A draw marked for reuse stops there and runs with the textures and program that are already
 * bound.
 */
#include "render/cMS_Magma.h"

#include <algorithm>

#include "device/Buffer.h"
#include "device/Shader.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "render/ModelShaderBuffers.h"
#include "render/ModelShaderSupport.h"

using namespace model_shaders;

namespace {

constexpr uint32_t kSlot = 1;
// Indexes the views of sTexture, while kCrustFallback indexes the textures of sGraphics; the two
// numbers belong to separate tables.
constexpr uint32_t kSceneDepthTexture = 3;
constexpr uint32_t kCrustFallback = 2;

}  // namespace

cMS_Magma::cMS_Magma(const std::string& path)
    : Vx::iModelShader(path), mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbMagma))) {}
cMS_Magma::~cMS_Magma() = default;

void cMS_Magma::fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material, void* out) const {
    const auto& ctx = *static_cast<const DRAW_CONTEXT_T*>(context);
    const MATERIAL_SB_T& m = *ctx.mpMaterial;
    const auto p = [&](uint32_t i) { return param(m, i); };
    const float time = ctx.mpModel->mTime;
    auto& cb = *static_cast<Vx::cbMagma*>(out);
    float p22 = 0.0f;
    float p32 = 1.0f;
    cameraDepthElements(p22, p32);
    storeWorld(ctx, cb.mWorld);
    // For a depth d, d * mDepth[0] + mDepth[1] equals (d - p22) / p32. With p22 = 1 and p32 = 2
    // the pair is 0.5 and -0.5.
    cb.mDepth[0] = 1.0f / p32;
    cb.mDepth[1] = -p22 / p32;
    cb.mDepth[2] = 1.0f / p(20);
    cb.mDepth[3] = p(21);
    cb.mDepthColor[0] = p(22);
    cb.mDepthColor[1] = p(23);
    cb.mDepthColor[2] = p(24);
    cb.mDepthColor[3] = 1.0f;
    storeColor(ctx, material, cb.mColor);
    storeScroll(ctx, cb.mScroll);
    // The order is that of mParam, not of the material: p2, p3, p6 and p7 share entries 2 and 3,
    // so p8 lands in entry 6. Divisors go out as reciprocals, the default p17 of 300 as 1/300.
    const float values[18] = {p(0),
                              p(1),
                              timeOr(time, p(6), p(2)),
                              timeOr(time, p(7), p(3)),
                              p(4),
                              p(5),
                              p(8),
                              p(9),
                              p(10),
                              p(11),
                              p(12),
                              p(13),
                              p(14),
                              p(15),
                              p(16),
                              1.0f / p(17),
                              p(18),
                              1.0f / p(19)};
    std::copy(std::begin(values), std::end(values), cb.mParam);
    cb.mTime = runningTime();
    cb.mFrameParity = frameParity();
}

void cMS_Magma::apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T&,
                      const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx || !mProgram) return;
    Vx::cScopedMapCB<Vx::cbMagma> constants(*mBuffer, kSlot);
    fill(ctx, material, constants.get());
    ctx->mpModel->setMeshRenderStates(*ctx);
    if (ctx->mbReuse) return;
    const MATERIAL_SB_T& m = *ctx->mpMaterial;
    bindTexture(9, m.getExtendTexture(0), 0);
    bindTexture(0, m.getSlotTexture(0), 1);
    bindTexture(10, m.getExtendTexture(2), 0);
    const Vx::sGraphics* graphics = Vx::sGraphics::get();
    const Vx::cTexture* crust = m.getExtendTexture(1);
    if (crust) {
        bindTexture(11, crust, 0);
    } else {
        bindView(11, graphics ? graphics->getTexture(kCrustFallback) : nullptr, 0);
    }
    // The same test by which sShader::chooseShader swaps in the depth fade entry, so the scene
    // depth is bound when that entry draws.
    if (param(m, kDepthFadeParam) >= kEpsilon) {
        const Vx::sTexture* textures = Vx::sTexture::get();
        bindView(12, textures ? textures->getTextureView(kSceneDepthTexture) : nullptr, 0);
    }
    mProgram->apply(static_cast<int32_t>(m.mBlendMode), 15);
}

void cMS_Magma::setDefaultParams(void* material) const {
    if (!material) return;
    // The length has to match getParamCount. p20 is 0 here, so a material with default parameters
    // has no depth fade.
    const float values[25] = {-50, 50, 0, 0, 1,   1,    0,   0, 0, 0, 1, 1, 0,
                              0,   1,  1, 1, 300, 0.5f, 480, 0, 1, 1, 1, 1};
    std::copy(std::begin(values), std::end(values), params(*static_cast<MATERIAL_SB_T*>(material)));
}
