/*
 * Draws meshes with the unlit shader family, each class pairing its own constant buffer layout
 * with one common draw routine. A class's apply hands applyUnlit its program, buffer, blend mode,
 * a callback into its fill and a callback for a second texture. applyUnlit checks the draw record,
 * fills the buffer, sets the mesh states and then binds textures and program unless the draw
 * reuses the previous setup. The fill methods rely on that check and dereference the context
 * directly. Defaults are written straight into the material's parameter block, in the order the
 * fill methods read them.
 */
#include "render/cMS_Constant.h"

#include <algorithm>
#include <cstring>

#include "device/Buffer.h"
#include "device/Shader.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sTexture.h"
#include "render/ModelShaderBuffers.h"
#include "render/ModelShaderSupport.h"

using namespace model_shaders;

namespace {

// The constant buffer slot for these classes' main buffers; slot 0 holds the scene's constants.
constexpr uint32_t kSlot = 1;
// Holds either the material's extend texture 0 or the scene depth, depending on the class. Slot 8
// is left to the dither pattern.
constexpr uint32_t kSecondTextureSlot = 9;
// The renderer's captured scene depth among the texture views.
constexpr uint32_t kSceneDepthTexture = 3;

// Values land from p0 upwards and parameters past the end of the list keep what they had. The list
// must fit the material's 64 parameters, as the copy has no bound of its own.
void writeDefaults(void* material, std::initializer_list<float> values) {
    if (!material) return;
    std::copy(values.begin(), values.end(), params(*static_cast<MATERIAL_SB_T*>(material)));
}

// The shared draw: fill the buffer, set the mesh's states and, unless the previous draw used
// this shader, bind the first texture, the class's extra texture and the program.
template <class T, class Fill, class BindExtra>
void applyUnlit(const std::shared_ptr<Zarnik::CShader>& program, Zarnik::CConstantBuffer& buffer,
                const void* context, int32_t blend, Fill fill, BindExtra bindExtra) {
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    // Leaving here, before the buffer is mapped, means a draw without a model, material, GPU or
    // program changes no state.
    if (!ctx || !program) return;
    // A mapping with discard keeps none of the old contents, so fill has to write each member the
    // program reads, on every draw.
    Vx::cScopedMapCB<T> constants(buffer, kSlot);
    fill(ctx, constants.get());
    ctx->mpModel->setMeshRenderStates(*ctx);
    // Constants and mesh states differ from draw to draw, so they are set above even on reuse;
    // only the bindings below can be carried over from the previous draw.
    if (ctx->mbReuse) return;
    // The main texture falls back to the default of kind 1, while the extra textures below use
    // kind 0.
    bindTexture(0, ctx->mpMaterial->getSlotTexture(0), 1);
    bindExtra(*ctx);
    program->apply(blend, 15);
}

// For classes that sample only the texture at slot 0.
void noExtra(const DRAW_CONTEXT_T&) {}

void bindExtend0(const DRAW_CONTEXT_T& ctx) {
    bindTexture(kSecondTextureSlot, ctx.mpMaterial->getExtendTexture(0), 0);
}

// Null without sTexture; bindView then puts the default texture of kind 0 in its place.
const Zarnik::CViewBase* sceneDepth() {
    const Vx::sTexture* textures = Vx::sTexture::get();
    return textures ? textures->getTextureView(kSceneDepthTexture) : nullptr;
}

// The material's blend mode as it is.
int32_t ownBlend(const void* context) {
    // This runs as an argument, before applyUnlit has checked the context, so it must do its own
    // null tests. The 0 it returns then is never drawn with, because applyUnlit gives up on the
    // same condition.
    const auto* ctx = static_cast<const DRAW_CONTEXT_T*>(context);
    return ctx && ctx->mpMaterial ? static_cast<int32_t>(ctx->mpMaterial->mBlendMode) : 0;
}

}  // namespace

// cMS_Constant

cMS_Constant::cMS_Constant(const std::string& path)
    : Vx::iModelShader(path), mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbConstantFog))) {}
cMS_Constant::~cMS_Constant() = default;

void cMS_Constant::fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material, void* out) const {
    const auto& ctx = *static_cast<const DRAW_CONTEXT_T*>(context);
    auto& cb = *static_cast<Vx::cbConstantFog*>(out);
    storeWorld(ctx, cb.mWorld);
    storeColor(ctx, material, cb.mColor);
    // Must follow storeColor, which overwrites all four components. A colour alpha of 0.8 on a
    // model at 0.5 gives 0.4, so the mesh fades with its model; the other fills here leave the
    // model's alpha out.
    cb.mColor[3] *= ctx.mpModel->mAlpha.mCurrent;
    storeScroll(ctx, cb.mScroll);
}

void cMS_Constant::apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T&,
                         const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    // Needed although applyUnlit checks again: blendMode below dereferences the material while the
    // arguments are being built.
    const auto* ctx = drawContext(context);
    if (!ctx) return;
    // Unlike the other classes here, this one goes through blendMode, so mode 1 becomes 0 when the
    // shader's flag bit 0 is set.
    applyUnlit<Vx::cbConstantFog>(
        mProgram, *mBuffer, context, blendMode(*this, *ctx->mpMaterial),
        [&](const DRAW_CONTEXT_T* c, void* out) { fill(c, material, out); }, noExtra);
}

// cMS_Constant_Height

cMS_Constant_Height::cMS_Constant_Height(const std::string& path)
    : Vx::iModelShader(path), mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbConstantHeight))) {}
cMS_Constant_Height::~cMS_Constant_Height() = default;

void cMS_Constant_Height::fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material,
                               void* out) const {
    const auto& ctx = *static_cast<const DRAW_CONTEXT_T*>(context);
    const MATERIAL_SB_T& m = *ctx.mpMaterial;
    const float time = ctx.mpModel->mTime;
    auto& cb = *static_cast<Vx::cbConstantHeight*>(out);
    storeWorld(ctx, cb.mWorld);
    storeColor(ctx, material, cb.mColor);
    storeScroll(ctx, cb.mScroll);
    cb.mRange[0] = param(m, 0);
    cb.mRange[1] = param(m, 1);
    // p6 and p7 are the times one unit of flow takes, and p2 and p3 are fixed offsets used when
    // those are near 0. At model time 12, a p6 of 4 gives 3, while a p6 of 0 gives p2.
    cb.mFlow[0] = timeOr(time, param(m, 6), param(m, 2));
    cb.mFlow[1] = timeOr(time, param(m, 7), param(m, 3));
    cb.mScale[0] = param(m, 4);
    cb.mScale[1] = param(m, 5);
}

void cMS_Constant_Height::apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T&,
                                const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    // The blend mode is passed unchanged, whatever the shader's flags say.
    applyUnlit<Vx::cbConstantHeight>(
        mProgram, *mBuffer, context, ownBlend(context),
        [&](const DRAW_CONTEXT_T* c, void* out) { fill(c, material, out); }, bindExtend0);
}

void cMS_Constant_Height::setDefaultParams(void* material) const {
    // Range -50 to 50, no flow and a scale of 1. With p6 and p7 at 0 the flow stays at p2 and p3,
    // which are 0 as well.
    writeDefaults(material, {-50, 50, 0, 0, 1, 1, 0, 0});
}

// cMS_Constant_UvDistortion

cMS_Constant_UvDistortion::cMS_Constant_UvDistortion(const std::string& path)
    : Vx::iModelShader(path), mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbConstantUvDistortion))) {}
cMS_Constant_UvDistortion::~cMS_Constant_UvDistortion() = default;

void cMS_Constant_UvDistortion::fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material,
                                     void* out) const {
    const auto& ctx = *static_cast<const DRAW_CONTEXT_T*>(context);
    const MATERIAL_SB_T& m = *ctx.mpMaterial;
    const float time = ctx.mpModel->mTime;
    auto& cb = *static_cast<Vx::cbConstantUvDistortion*>(out);
    storeWorld(ctx, cb.mWorld);
    storeColor(ctx, material, cb.mColor);
    storeScroll(ctx, cb.mScroll);
    // Parameters p2 to p7 mean the same as in the height shader; only p0 and p1 differ, being
    // strengths here instead of a range.
    cb.mFlow[0] = timeOr(time, param(m, 6), param(m, 2));
    cb.mFlow[1] = timeOr(time, param(m, 7), param(m, 3));
    cb.mScale[0] = param(m, 4);
    cb.mScale[1] = param(m, 5);
    cb.mStrength[0] = param(m, 0);
    cb.mStrength[1] = param(m, 1);
}

void cMS_Constant_UvDistortion::apply(const Zarnik::MATERIAL_INSTANCE_T& material,
                                      const Zarnik::JOINT_INSTANCE_T&, const Zarnik::MESH_INSTANCE_T&,
                                      const void* context) const {
    applyUnlit<Vx::cbConstantUvDistortion>(
        mProgram, *mBuffer, context, ownBlend(context),
        [&](const DRAW_CONTEXT_T* c, void* out) { fill(c, material, out); }, bindExtend0);
}

void cMS_Constant_UvDistortion::setDefaultParams(void* material) const {
    // Strength 0.2 on both axes, with a still flow and a scale of 1.
    writeDefaults(material, {0.2f, 0.2f, 0, 0, 1, 1, 0, 0});
}

// cMS_Constant_BandingDither

cMS_Constant_BandingDither::cMS_Constant_BandingDither(const std::string& path)
    : Vx::iModelShader(path), mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbConstantBandingDither))) {}
cMS_Constant_BandingDither::~cMS_Constant_BandingDither() = default;

void cMS_Constant_BandingDither::fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material,
                                      void* out) const {
    const auto& ctx = *static_cast<const DRAW_CONTEXT_T*>(context);
    auto& cb = *static_cast<Vx::cbConstantBandingDither*>(out);
    storeWorld(ctx, cb.mWorld);
    storeColor(ctx, material, cb.mColor);
    storeScroll(ctx, cb.mScroll);
    // The cast to unsigned comes first so that a negative draw cannot give a negative result: -1
    // becomes 4294967295 and yields 1. The value therefore lies from 0 to 1, both included, and is
    // drawn anew on each fill, even for draws that reuse the bindings.
    cb.mRandom = static_cast<float>(static_cast<uint32_t>(mRandom.next())) / 4294967295.0f;
    cb.mStrength = param(*ctx.mpMaterial, 0);
}

void cMS_Constant_BandingDither::apply(const Zarnik::MATERIAL_INSTANCE_T& material,
                                       const Zarnik::JOINT_INSTANCE_T&, const Zarnik::MESH_INSTANCE_T&,
                                       const void* context) const {
    applyUnlit<Vx::cbConstantBandingDither>(
        mProgram, *mBuffer, context, ownBlend(context),
        [&](const DRAW_CONTEXT_T* c, void* out) { fill(c, material, out); }, noExtra);
}

void cMS_Constant_BandingDither::setDefaultParams(void* material) const {
    // Only p0, the strength, is set; this class reads no other parameter.
    writeDefaults(material, {0.05f});
}

// cMS_Constant_DepthFade

cMS_Constant_DepthFade::cMS_Constant_DepthFade(const std::string& path)
    : Vx::iModelShader(path), mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbConstantDepthFade))) {}
cMS_Constant_DepthFade::~cMS_Constant_DepthFade() = default;

void cMS_Constant_DepthFade::fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material,
                                  void* out) const {
    const auto& ctx = *static_cast<const DRAW_CONTEXT_T*>(context);
    const MATERIAL_SB_T& m = *ctx.mpMaterial;
    auto& cb = *static_cast<Vx::cbConstantDepthFade*>(out);
    float p22 = 0.0f;
    float p32 = 1.0f;
    // Reads the current camera, so the constants match the captured depth only if that camera also
    // rendered it.
    cameraDepthElements(p22, p32);
    storeWorld(ctx, cb.mWorld);
    // For a projection whose w is the view depth z, a stored depth D equals p22 + p32 / z. The
    // program can then get 1 / z as D * mDepth[0] + mDepth[1], with no matrix inverse.
    cb.mDepth[0] = 1.0f / p32;
    cb.mDepth[1] = -p22 / p32;
    // Stored inverted so that the program can multiply: a p0 of 50 becomes 0.02.
    cb.mDepth[2] = 1.0f / param(m, 0);
    cb.mDepth[3] = param(m, 1);
    for (uint32_t i = 0; i < 4; ++i) cb.mParam[i] = param(m, 2 + i);
    storeColor(ctx, material, cb.mColor);
    storeScroll(ctx, cb.mScroll);
}

void cMS_Constant_DepthFade::apply(const Zarnik::MATERIAL_INSTANCE_T& material,
                                   const Zarnik::JOINT_INSTANCE_T&, const Zarnik::MESH_INSTANCE_T&,
                                   const void* context) const {
    // The scene depth takes the second texture's slot, so this class ignores the material's extend
    // texture.
    applyUnlit<Vx::cbConstantDepthFade>(
        mProgram, *mBuffer, context, ownBlend(context),
        [&](const DRAW_CONTEXT_T* c, void* out) { fill(c, material, out); },
        [](const DRAW_CONTEXT_T&) { bindView(kSecondTextureSlot, sceneDepth(), 0); });
}

void cMS_Constant_DepthFade::setDefaultParams(void* material) const {
    // p5 has no place in the buffer and keeps its value.
    writeDefaults(material, {50, 1, 1, 1, 1});
}

// cMS_AlphaCrunch

cMS_AlphaCrunch::cMS_AlphaCrunch(const std::string& path)
    : Vx::iModelShader(path), mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbAlphaCrunch))) {}
cMS_AlphaCrunch::~cMS_AlphaCrunch() = default;

void cMS_AlphaCrunch::fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material,
                           void* out) const {
    const auto& ctx = *static_cast<const DRAW_CONTEXT_T*>(context);
    auto& cb = *static_cast<Vx::cbAlphaCrunch*>(out);
    storeWorld(ctx, cb.mWorld);
    storeColor(ctx, material, cb.mColor);
    storeScroll(ctx, cb.mScroll);
    // p0 to p2 are copied as they are; the buffer's last three floats are padding and stay
    // unwritten.
    for (uint32_t i = 0; i < 3; ++i) cb.mParam[i] = param(*ctx.mpMaterial, i);
}

void cMS_AlphaCrunch::apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T&,
                            const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    applyUnlit<Vx::cbAlphaCrunch>(
        mProgram, *mBuffer, context, ownBlend(context),
        [&](const DRAW_CONTEXT_T* c, void* out) { fill(c, material, out); }, bindExtend0);
}

void cMS_AlphaCrunch::setDefaultParams(void* material) const {
    // Covers exactly the three parameters that fill copies.
    writeDefaults(material, {0.5f, 0.04f, 0});
}
