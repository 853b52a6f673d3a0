/*
 * Fills the constants and binds the textures for lit model draws. cMS_HalfLambert::apply is the
 * common path: it writes cbLambert, sets the mesh states and, unless the draw reuses the previous
 * bindings, binds textures, shadow map and program. Two virtual methods steer it: bindTextures
 * picks the material textures and writesSpecular decides how much of the buffer is filled. The
 * derived shaders call their base's apply first and then write a second buffer from the same
 * material parameters. That second step also runs for reused draws, since it lies outside the
 * base's early exit.
 */
#include "render/cMS_HalfLambert.h"

#include <algorithm>
#include <cstring>

#include "device/Buffer.h"
#include "device/Shader.h"
#include "graphics/cScopedMapCB.h"
#include "render/ModelShaderBuffers.h"
#include "render/ModelShaderSupport.h"

using namespace model_shaders;

namespace {

// The fallback kinds of texture indices 0-3: diffuse, normal, specular, Fresnel and roughness.
constexpr uint8_t kTextureKinds[4] = {1, 3, 2, 4};
// Follows directly after the material's own slots 0-3, so the two sets never overlap.
constexpr uint32_t kEnvironmentSlot = 4;
constexpr uint8_t kEnvironmentKind = 6;
constexpr uint32_t kDetailSlot = 9;

// Copies exactly as many values as the list holds, without checking the size of the target. Each
// list must therefore match the getParamCount of its shader; parameters past its end keep their
// values. A null material is ignored.
void writeDefaults(void* material, std::initializer_list<float> values) {
    if (!material) return;
    std::copy(values.begin(), values.end(), params(*static_cast<MATERIAL_SB_T*>(material)));
}

// Slot k takes texture index k and its fallback kind. The count must not exceed 4, the length of
// kTextureKinds; the callers pass 1, 2 and 4.
void bindSlots(const MATERIAL_SB_T& material, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) bindTexture(k, material.getSlotTexture(k), kTextureKinds[k]);
}

// The stage's environment cube once stages carry scenes; until then the default.
void bindEnvironment() {
    bindView(kEnvironmentSlot, nullptr, kEnvironmentKind);
}

}  // namespace

// The twelve values serve the lit flag shader and its shadow-pass counterpart, so both start with
// the same displacement. The lit shader also reads entries 8, 9 and 10 as its specular scalars,
// here 30, 1 and 1.
void setFlagDefaults(void* material) {
    writeDefaults(material, {1, 1, 0, 0, 1, 1, 0, 0, 30, 1, 1, 0.5f});
}

cMS_HalfLambert::cMS_HalfLambert(const std::string& path)
    : Vx::iModelShader(path),
      mBuffer(Zarnik::createConstantBuffer(sizeof(Vx::cbLambert))),
      mbDither(isDitherPath(path.c_str())) {}

cMS_HalfLambert::~cMS_HalfLambert() = default;

// Translates a draw into cbLambert. The context must not be null, because it is dereferenced at
// once. Parameters are read by position, so a derived shader that uses p0 onward for its second
// buffer has the same values copied into mVector1 too.
void cMS_HalfLambert::fillLambert(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material,
                                  bool specular, Vx::cbLambert& out) {
    const auto& ctx = *static_cast<const DRAW_CONTEXT_T*>(context);
    storeWorld(ctx, out.mWorld);
    storeColor(ctx, material, out.mColor);
    storeScroll(ctx, out.mScroll);
    out.mAlpha = ctx.mpModel->mAlpha.mCurrent;
    out.mReceiveShadow = ctx.mbReceiveShadow ? 1.0f : 0.0f;
    const float* values = ctx.mpMaterial->mParam.mParams;
    std::memcpy(out.mVector1, values, sizeof(out.mVector1));
    // Without specular the method stops here and mVector2 and the three scalars are not written.
    if (!specular) return;
    std::memcpy(out.mVector2, values + 4, sizeof(out.mVector2));
    // Keeps the scalar above zero: a parameter of 0 or below becomes 0.0001, while 30 stays 30.
    out.mScalar1 = std::max(values[8], 0.0001f);
    out.mScalar2 = values[9];
    out.mScalar3 = values[10];
}

// The order matters for reused draws: constants and mesh states are set for each one, and only the
// bindings below the mbReuse test are skipped. Nothing is done without a valid context or a
// program.
void cMS_HalfLambert::apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T&,
                            const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx || !mProgram) return;
    Vx::cScopedMapCB<Vx::cbLambert> constants(*mBuffer, kSlot);
    fillLambert(ctx, material, writesSpecular(), *constants);
    ctx->mpModel->setMeshRenderStates(*ctx);
    if (ctx->mbReuse) return;
    // A virtual call, so a derived shader changes its texture set without repeating this method.
    bindTextures(ctx);
    bindShadowMap();
    if (mbDither) bindDitherPattern();
    mProgram->apply(blendMode(*this, *ctx->mpMaterial), 15);
}

// Binds the diffuse texture alone.
void cMS_HalfLambert::bindTextures(const void* context) const {
    bindSlots(*static_cast<const DRAW_CONTEXT_T*>(context)->mpMaterial, 1);
}

// Binds diffuse and normal.
void cMS_HalfLambert_Nrm::bindTextures(const void* context) const {
    bindSlots(*static_cast<const DRAW_CONTEXT_T*>(context)->mpMaterial, 2);
}

// Binds all four material textures, then the environment at slot 4.
void cMS_HalfLambert_Nrm_Spc::bindTextures(const void* context) const {
    bindSlots(*static_cast<const DRAW_CONTEXT_T*>(context)->mpMaterial, 4);
    bindEnvironment();
}

// Wind.

cMS_HalfLambert_Wind::cMS_HalfLambert_Wind(const std::string& path)
    : cMS_HalfLambert(path), mSecond(Zarnik::createConstantBuffer(sizeof(Vx::cbWind))) {}

// Adds the wind buffer to the plain lit draw. The other two wind shaders do the same on top of
// their own bases, so a change here usually belongs in all three.
void cMS_HalfLambert_Wind::apply(const Zarnik::MATERIAL_INSTANCE_T& material,
                                 const Zarnik::JOINT_INSTANCE_T& joint, const Zarnik::MESH_INSTANCE_T& mesh,
                                 const void* context) const {
    cMS_HalfLambert::apply(material, joint, mesh, context);
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    // Tested again because a return inside the base's apply does not stop this method.
    if (!ctx) return;
    Vx::cScopedMapCB<Vx::cbWind> wind(*mSecond, kSecondSlot);
    fillWind(*ctx->mpMaterial, *wind);
}

void cMS_HalfLambert_Wind::setDefaultParams(void* material) const {
    writeDefaults(material, {1, 1, 1, 1});
}

cMS_HalfLambert_Nrm_Wind::cMS_HalfLambert_Nrm_Wind(const std::string& path)
    : cMS_HalfLambert_Nrm(path), mSecond(Zarnik::createConstantBuffer(sizeof(Vx::cbWind))) {}

void cMS_HalfLambert_Nrm_Wind::apply(const Zarnik::MATERIAL_INSTANCE_T& material,
                                     const Zarnik::JOINT_INSTANCE_T& joint,
                                     const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const {
    cMS_HalfLambert_Nrm::apply(material, joint, mesh, context);
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx) return;
    Vx::cScopedMapCB<Vx::cbWind> wind(*mSecond, kSecondSlot);
    fillWind(*ctx->mpMaterial, *wind);
}

void cMS_HalfLambert_Nrm_Wind::setDefaultParams(void* material) const {
    writeDefaults(material, {1, 1, 1, 1});
}

cMS_HalfLambert_Nrm_Spc_Wind::cMS_HalfLambert_Nrm_Spc_Wind(const std::string& path)
    : cMS_HalfLambert_Nrm_Spc(path), mSecond(Zarnik::createConstantBuffer(sizeof(Vx::cbWind))) {}

void cMS_HalfLambert_Nrm_Spc_Wind::apply(const Zarnik::MATERIAL_INSTANCE_T& material,
                                         const Zarnik::JOINT_INSTANCE_T& joint,
                                         const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const {
    cMS_HalfLambert_Nrm_Spc::apply(material, joint, mesh, context);
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx) return;
    Vx::cScopedMapCB<Vx::cbWind> wind(*mSecond, kSecondSlot);
    fillWind(*ctx->mpMaterial, *wind);
}

void cMS_HalfLambert_Nrm_Spc_Wind::setDefaultParams(void* material) const {
    writeDefaults(material, {1, 1, 1, 1});
}

// Detail.

cMS_HalfLambert_Nrm_Detail::cMS_HalfLambert_Nrm_Detail(const std::string& path)
    : cMS_HalfLambert_Nrm(path), mSecond(Zarnik::createConstantBuffer(sizeof(Vx::cbDetail))) {}

// Adds three detail parameters and a detail texture to the normal-mapped draw. The texture is
// bound here rather than in bindTextures, so it is also set when the draw reuses the other
// bindings.
void cMS_HalfLambert_Nrm_Detail::apply(const Zarnik::MATERIAL_INSTANCE_T& material,
                                       const Zarnik::JOINT_INSTANCE_T& joint,
                                       const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const {
    cMS_HalfLambert_Nrm::apply(material, joint, mesh, context);
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx) return;
    {
        Vx::cScopedMapCB<Vx::cbDetail> detail(*mSecond, kSecondSlot);
        for (uint32_t i = 0; i < 3; ++i) detail->mParam[i] = param(*ctx->mpMaterial, i);
    }
    // Index 4 is the first material texture past the four in kTextureKinds; its fallback kind is
    // the one used for normals.
    bindTexture(kDetailSlot, ctx->mpMaterial->getSlotTexture(4), 3);
}

void cMS_HalfLambert_Nrm_Detail::setDefaultParams(void* material) const {
    writeDefaults(material, {0, 500, 1});
}

cMS_HalfLambert_Nrm_Spc_Detail::cMS_HalfLambert_Nrm_Spc_Detail(const std::string& path)
    : cMS_HalfLambert_Nrm_Spc(path), mSecond(Zarnik::createConstantBuffer(sizeof(Vx::cbDetail))) {}

// Works like the detail shader without specular, but takes its detail texture from the extend
// textures and falls back to kind 0.
void cMS_HalfLambert_Nrm_Spc_Detail::apply(const Zarnik::MATERIAL_INSTANCE_T& material,
                                           const Zarnik::JOINT_INSTANCE_T& joint,
                                           const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const {
    cMS_HalfLambert_Nrm_Spc::apply(material, joint, mesh, context);
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx) return;
    {
        Vx::cScopedMapCB<Vx::cbDetail> detail(*mSecond, kSecondSlot);
        for (uint32_t i = 0; i < 3; ++i) detail->mParam[i] = param(*ctx->mpMaterial, i);
    }
    bindTexture(kDetailSlot, ctx->mpMaterial->getExtendTexture(0), 0);
}

void cMS_HalfLambert_Nrm_Spc_Detail::setDefaultParams(void* material) const {
    writeDefaults(material, {0, 500, 1});
}

// Flag.

cMS_HalfLambert_Nrm_Spc_Flag::cMS_HalfLambert_Nrm_Spc_Flag(const std::string& path)
    : cMS_HalfLambert_Nrm_Spc(path), mSecond(Zarnik::createConstantBuffer(sizeof(Vx::cbFlag))) {}

// Writes the flag buffer after the specular draw is set up, then binds the first extend texture at
// slot 9 with the normal fallback kind.
void cMS_HalfLambert_Nrm_Spc_Flag::apply(const Zarnik::MATERIAL_INSTANCE_T& material,
                                         const Zarnik::JOINT_INSTANCE_T& joint,
                                         const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const {
    cMS_HalfLambert_Nrm_Spc::apply(material, joint, mesh, context);
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx) return;
    {
        Vx::cScopedMapCB<Vx::cbFlag> flag(*mSecond, kSecondSlot);
        fillFlag(*ctx->mpMaterial, *flag);
    }
    bindTexture(kDetailSlot, ctx->mpMaterial->getExtendTexture(0), 3);
}

void cMS_HalfLambert_Nrm_Spc_Flag::setDefaultParams(void* material) const {
    setFlagDefaults(material);
}

// Fresnel alpha.

cMS_HalfLambert_Nrm_Spc_FresnelAlpha::cMS_HalfLambert_Nrm_Spc_FresnelAlpha(const std::string& path)
    : cMS_HalfLambert_Nrm_Spc(path), mSecond(Zarnik::createConstantBuffer(sizeof(Vx::cbFresnelAlpha))) {}

// Turns periods into offsets at time t, where a period of x moves the offset by 1 every x units of
// time. With t = 10, a scroll period of 5, p2 = 2 and p4 = 4, u is -(10 / 5) * 2 = -4 and out[0]
// is -4 + 10 / 4 = -1.5. The result is not wrapped, so it keeps growing with t.
void cMS_HalfLambert_Nrm_Spc_FresnelAlpha::fillFresnelAlpha(const void* context, float t, float out[6]) {
    const MATERIAL_SB_T& material = *static_cast<const DRAW_CONTEXT_T*>(context)->mpMaterial;
    // Unlike the other rates, only an exact 0 counts as none here.
    const auto q = [t](float x) { return x == 0.0f ? 0.0f : t / x; };
    const float u = -q(material.mParam.mScrollPeriods[0]) * param(material, 2);
    const float v = -q(material.mParam.mScrollPeriods[1]) * param(material, 3);
    out[0] = u + q(param(material, 4));
    out[1] = v + q(param(material, 5));
    out[2] = param(material, 2);
    out[3] = param(material, 3);
    out[4] = param(material, 0);
    out[5] = param(material, 1);
}

void cMS_HalfLambert_Nrm_Spc_FresnelAlpha::apply(const Zarnik::MATERIAL_INSTANCE_T& material,
                                                 const Zarnik::JOINT_INSTANCE_T& joint,
                                                 const Zarnik::MESH_INSTANCE_T& mesh,
                                                 const void* context) const {
    cMS_HalfLambert_Nrm_Spc::apply(material, joint, mesh, context);
    const DRAW_CONTEXT_T* ctx = drawContext(context);
    if (!ctx) return;
    Vx::cScopedMapCB<Vx::cbFresnelAlpha> fresnel(*mSecond, kSecondSlot);
    // The time is passed in as an argument, so fillFresnelAlpha itself depends only on the draw
    // and t.
    fillFresnelAlpha(ctx, runningTime(), fresnel->mValues);
}

void cMS_HalfLambert_Nrm_Spc_FresnelAlpha::setDefaultParams(void* material) const {
    // Zero for p4 and p5 leaves out their own motion, so only the material's scroll periods,
    // scaled by 2, move the offsets.
    writeDefaults(material, {0, 1, 2, 2, 0, 0});
}
