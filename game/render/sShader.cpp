/*
 * Registers the game's model shaders, swaps the shader of a draw for a fitting variant, fills the
 * per-scene constant buffer and runs the wind simulation. setup installs two callbacks: the
 * registry's scene binder, which leads to setupScene and fillScene, and ModelDrawHook, which leads
 * to selectShader and chooseShader. The substitution tables name shaders by registry index, so
 * they depend on the order of kEntries and on setup having run. The scene fill keeps its computed
 * factors in mFactors, and the wind keeps its state in mWind and mWindHistory between updates.
 */
#include "render/sShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>

#include "device/Buffer.h"
#include "device/RenderTarget.h"
#include "flow/iGame.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/iModelShader.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "graphics/tCamera.h"
#include "render/ModelShaderBuffers.h"
#include "render/ModelShaderSupport.h"
#include "render/cMS_Constant.h"
#include "render/cMS_Debug_Diffuse.h"
#include "render/cMS_Depth_Wind.h"
#include "render/cMS_HalfLambert.h"
#include "render/cMS_Magma.h"
#include "render/cMS_Outline.h"
#include "render/cMS_Toon.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"

namespace {

using Vx::cModel;

// Lies just below 1, so a model at full alpha stays opaque and one that has barely begun to fade
// already counts as translucent.
constexpr float kTranslucentAlpha = 0.99999f;
// Serves both as the smallest range span to divide by and as the smallest alpha at which a point
// light counts.
constexpr float kMinSpan = 0.00001f;
// Registry index minus 2 gives the position in kEntries: shader 2 is element 0 and shader 52 is
// element 50.
constexpr uint32_t kFirstGameEntry = 2;

using Factory = Vx::iModelShader* (*)(const std::string& path);

template <class T>
Vx::iModelShader* make(const std::string& path) {
    return new T(path);
}
// A Factory receives nothing but the path, so the channel mask has to be a template argument. The
// masks are bits: 7 is 1 + 2 + 4, the R, G and B entries together.
template <uint8_t Mask>
Vx::iModelShader* makeDebug(const std::string& path) {
    return new cMS_Debug_Diffuse(path, Mask);
}

struct ENTRY_T {
    const char* mName;
    Factory mFactory;
    // Set where several entries share one program file, as the four single-channel vertex colour
    // entries do.
    const char* mFile;  // null: "Model_" + the name
};

// Entries 2 to 52, in registration order.
const ENTRY_T kEntries[] = {
    {"HalfLambert", make<cMS_HalfLambert>, nullptr},
    {"HalfLambert_Wind", make<cMS_HalfLambert_Wind>, nullptr},
    {"HalfLambert_Nrm", make<cMS_HalfLambert_Nrm>, nullptr},
    {"HalfLambert_Nrm_Detail", make<cMS_HalfLambert_Nrm_Detail>, nullptr},
    {"HalfLambert_Nrm_Wind", make<cMS_HalfLambert_Nrm_Wind>, nullptr},
    {"HalfLambert_Nrm_Spc", make<cMS_HalfLambert_Nrm_Spc>, nullptr},
    {"HalfLambert_Nrm_Spc_Detail", make<cMS_HalfLambert_Nrm_Spc_Detail>, nullptr},
    {"HalfLambert_Nrm_Spc_Wind", make<cMS_HalfLambert_Nrm_Spc_Wind>, nullptr},
    {"HalfLambert_Nrm_Spc_FresnelAlpha", make<cMS_HalfLambert_Nrm_Spc_FresnelAlpha>, nullptr},
    {"HalfLambert_Nrm2_Spc_FresnelAlpha", make<cMS_HalfLambert_Nrm_Spc_FresnelAlpha>, nullptr},
    {"HalfLambert_Nrm_Spc_Flag", make<cMS_HalfLambert_Nrm_Spc_Flag>, nullptr},
    {"Toon", make<cMS_Toon>, nullptr},
    {"Constant_Fog", make<cMS_Constant>, nullptr},
    {"Constant_Height", make<cMS_Constant_Height>, nullptr},
    {"Constant_UvDistortion", make<cMS_Constant_UvDistortion>, nullptr},
    {"Constant_BandingDither", make<cMS_Constant_BandingDither>, nullptr},
    {"Constant_DepthFade", make<cMS_Constant_DepthFade>, nullptr},
    {"AlphaCrunch", make<cMS_AlphaCrunch>, nullptr},
    {"OutlineVC", make<cMS_OutlineVC>, nullptr},
    {"Magma", make<cMS_Magma>, nullptr},
    {"Constant_AtC", make<cMS_Constant>, nullptr},
    {"HalfLambert_Wind_AtC", make<cMS_HalfLambert_Wind>, nullptr},
    {"HalfLambert_Nrm_AtC", make<cMS_HalfLambert_Nrm>, nullptr},
    {"HalfLambert_Nrm_Wind_AtC", make<cMS_HalfLambert_Nrm_Wind>, nullptr},
    {"HalfLambert_Nrm_Spc_AtC", make<cMS_HalfLambert_Nrm_Spc>, nullptr},
    {"HalfLambert_Nrm_Spc_Wind_AtC", make<cMS_HalfLambert_Nrm_Spc_Wind>, nullptr},
    {"HalfLambert_Nrm_Spc_Dither", make<cMS_HalfLambert_Nrm_Spc>, nullptr},
    {"HalfLambert_Nrm_Spc_FresnelAlpha_Dither", make<cMS_HalfLambert_Nrm_Spc_FresnelAlpha>, nullptr},
    {"Toon_AtC", make<cMS_Toon>, nullptr},
    {"Toon_Dither", make<cMS_Toon>, nullptr},
    {"HalfLambert_Nrm_Spc_Doublesided", make<cMS_HalfLambert_Nrm_Spc>, nullptr},
    {"HalfLambert_Nrm_Spc_Wind_Doublesided", make<cMS_HalfLambert_Nrm_Spc_Wind>, nullptr},
    {"Toon_Doublesided", make<cMS_Toon>, nullptr},
    {"Toon_AtC_Doublesided", make<cMS_Toon>, nullptr},
    {"Toon_Dither_Doublesided", make<cMS_Toon>, nullptr},
    {"Toon_WeaponClose", make<cMS_Toon_WeaponClose>, nullptr},
    {"Outline", make<cMS_Outline>, nullptr},
    {"OutlineVC_Dither", make<cMS_OutlineVC>, nullptr},
    {"OutlineVC_WeaponClose", make<cMS_OutlineVC>, nullptr},
    {"Magma_DepthFade", make<cMS_Magma>, nullptr},
    {"Depth_Wind", make<cMS_Depth_Wind>, nullptr},
    {"Depth_Flag", make<cMS_Depth_Flag>, nullptr},
    {"Debug_VertexColor", makeDebug<7>, nullptr},
    {"Debug_VertexColorR", makeDebug<1>, "Debug_VertexColor"},
    {"Debug_VertexColorG", makeDebug<2>, "Debug_VertexColor"},
    {"Debug_VertexColorB", makeDebug<4>, "Debug_VertexColor"},
    {"Debug_VertexColorA", makeDebug<8>, "Debug_VertexColor"},
    {"Debug_Diffuse", makeDebug<7>, nullptr},
    {"Debug_Normal", make<cMS_Debug_Normal>, nullptr},
    {"Debug_Specular", make<cMS_Debug_Specular>, nullptr},
    {"Debug_FresnelRoughness", make<cMS_Debug_FresnelRoughness>, nullptr},
};
// 51 entries and the first 2 make 53. This catches a changed count but not a changed order, and
// the pair tables below use literal indices, so moving an entry means renumbering them.
static_assert(std::size(kEntries) + kFirstGameEntry == sShader::kShaderCount);

// Both members are registry indices; {13, 34}, for example, turns Toon into Toon_Doublesided.
struct PAIR_T {
    uint32_t mFrom;
    uint32_t mTo;
};
// Tried in order; the first pair whose "from" is the current shader replaces it.
constexpr PAIR_T kShadowPass[] = {{3, 42}, {6, 42}, {9, 42}, {12, 43}};
constexpr PAIR_T kDoubleSided[] = {{7, 32}, {9, 33}, {13, 34}};
// Includes 34 to 36 because the double-sided step runs earlier and may already have turned 13 into
// 34.
constexpr PAIR_T kTranslucent[] = {{13, 31}, {34, 36}, {7, 28}, {10, 29}, {20, 39}};
// Lists neither 31 nor 36, so a toon draw that became dithered through translucency stays dithered
// even when its blend mode is 1.
constexpr PAIR_T kAlphaTested[] = {{13, 30}, {34, 35}};

template <size_t N>
const Zarnik::IModelShader* substitute(const Vx::sShader& registry, const Zarnik::IModelShader* shader,
                                       const PAIR_T (&pairs)[N]) {
    // Compares registry pointers and stops at the first match, so one call makes one swap at most
    // and never chains within a table. A shader that is not listed comes back unchanged.
    for (const PAIR_T& pair : pairs) {
        if (shader == registry.getShader(pair.mFrom)) return registry.getShader(pair.mTo);
    }
    return shader;
}

// Prefers the active camera and falls back to camera 0. The result can be null, so callers need
// their own defaults.
const Vx::tCamera* currentCamera() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!cameras) return nullptr;
    if (const Vx::tCamera* active = cameras->getActiveCamera()) return active;
    return cameras->findCamera(0);
}

// Touches three floats only, so a value stored right behind them is kept.
void put3(float* out, float x, float y, float z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Whole rows are copied, so they go out as one 16-byte store each: the buffer's 1088 bytes
// written a float at a time cost more than everything the binder computes.
static_assert(sizeof(Vx::ColorF) == 4 * sizeof(float) && sizeof(Vx::Vec4) == 4 * sizeof(float));

void put4(float* out, const Vx::ColorF& c) {
    std::memcpy(out, &c, sizeof(c));
}

void putRow(float* out, float x, float y, float z, float w) {
    const float row[4] = {x, y, z, w};
    std::memcpy(out, row, sizeof(row));
}

// Rows go out in order without a transpose: r1 starts at float 4 and r3 at float 12.
void putMatrix(float* out, const Vx::Matrix& m) {
    std::memcpy(out, &m.r0, sizeof(Vx::Vec4));
    std::memcpy(out + 4, &m.r1, sizeof(Vx::Vec4));
    std::memcpy(out + 8, &m.r2, sizeof(Vx::Vec4));
    std::memcpy(out + 12, &m.r3, sizeof(Vx::Vec4));
}

// The pair made from these key values: computed again only when they differ, bit for bit, from
// the ones it was last made from, so the result is the one a fresh computation gives.
template <class Compute>
const float* cachedPair(::sShader::FACTOR_CACHE_T::PAIR_T& pair, const float (&key)[4], Compute compute) {
    // The comparison is on bytes, so 0 and -0 count as different keys and cause a harmless
    // recomputation, while an unchanged NaN key still matches.
    if (!pair.mbValid || std::memcmp(key, pair.mKey, sizeof(key)) != 0) {
        const Vx::Vec2 factor = compute();
        pair.mFactor[0] = factor.x;
        pair.mFactor[1] = factor.y;
        std::memcpy(pair.mKey, key, sizeof(key));
        pair.mbValid = true;
    }
    // Points into the cache entry, so the values last until the same pair is computed again with
    // another key.
    return pair.mFactor;
}

// Writes the ambient, directional, point, rim and camera light fields. The point lights come as a
// separate list, not from the group, and without a group they are ignored as well.
void fillLights(const Vx::cLightGroup* group, const std::vector<Vx::iLight*>& pointLights,
                const Vx::tCamera* camera, Vx::cbScene& out, ::sShader::FACTOR_CACHE_T& factors) {
    if (!group) {
        // Mapped with discard, the buffer holds nothing defined: no lights, all black.
        std::fill_n(out.mAmbientSky, 3, 0.0f);
        put3(out.mHemisphereAxis, 0.0f, -1.0f, 0.0f);
        std::fill_n(out.mAmbientGround, 3, 0.0f);
        out.mDirectionalCount = 0;
        out.mPointCount = 0;
        // One call clears the run of arrays named in the size and two floats behind them, so it
        // relies on these fields lying next to each other in this order in cbScene.
        std::memset(out.mDirectionalColor, 0,
                    sizeof(out.mDirectionalColor) + sizeof(out.mDirectionalDirection) +
                        sizeof(out.mPointPosition) + sizeof(out.mPointColor) + sizeof(out.mPointAttenuation) +
                        sizeof(out.mCameraLightColor) + 2 * sizeof(float));
        std::fill_n(out.mRimDirection, 3, 0.0f);
        std::fill_n(out.mRimColor, 4, 0.0f);
        return;
    }
    // Sky and ground get the same colour, so a blend between them gives that colour whatever the
    // axis. Alpha acts as intensity and is multiplied in: 0.5 at alpha 2 is written as 1.
    if (group->mAmbientMode == Vx::cLightGroup::AMBIENT_FLAT) {
        const Vx::ColorF& c = group->mAmbient.mColor;
        put3(out.mAmbientSky, c.r * c.a, c.g * c.a, c.b * c.a);
        put3(out.mHemisphereAxis, 0.0f, -1.0f, 0.0f);
        put3(out.mAmbientGround, c.r * c.a, c.g * c.a, c.b * c.a);
    } else if (group->mAmbientMode == Vx::cLightGroup::AMBIENT_HEMISPHERE) {
        const Vx::cHemisphereLight& h = group->mHemisphere;
        put3(out.mAmbientSky, h.mColorSky.r * h.mColorSky.a, h.mColorSky.g * h.mColorSky.a,
             h.mColorSky.b * h.mColorSky.a);
        // The axis is the light's direction reversed, so a light pointing straight down, (0, -1,
        // 0), gives (0, 1, 0).
        put3(out.mHemisphereAxis, -h.mDirection.x, -h.mDirection.y, -h.mDirection.z);
        put3(out.mAmbientGround, h.mColor.r * h.mColor.a, h.mColor.g * h.mColor.a, h.mColor.b * h.mColor.a);
    }

    // The buffer holds two: a group with more lights writes its first two.
    int32_t directional = 0;
    for (const auto& light : group->mDirectionalLights) {
        if (directional == 2) break;
        // An exact type test: a cast that searches the class tree would cost more than the
        // rest of the binder.
        if (!light || typeid(*light) != typeid(Vx::cDirectionalLight)) continue;
        const auto* d = static_cast<const Vx::cDirectionalLight*>(light.get());
        put4(out.mDirectionalColor[directional], d->mColor);
        putRow(out.mDirectionalDirection[directional], d->mDirection.x, d->mDirection.y, d->mDirection.z,
               1.0f);
        ++directional;
    }
    out.mDirectionalCount = directional;

    int32_t points = 0;
    for (const Vx::iLight* light : pointLights) {
        // Four is the limit: the first four lights that pass the tests are taken in list order,
        // without ranking by distance or brightness.
        if (points == 4) break;
        if (!light || typeid(*light) != typeid(Vx::cPointLight)) continue;
        const auto* p = static_cast<const Vx::cPointLight*>(light);
        // Written as a negated >= so that a NaN alpha is rejected too.
        if (!p->mbEnable || !(p->mColor.a >= kMinSpan)) continue;
        putRow(out.mPointPosition[points], p->mPos.x, p->mPos.y, p->mPos.z, 0.0f);
        put4(out.mPointColor[points], p->mColor);
        // The cache belongs to the output place, not to the light. When another light moves into
        // this place its ranges differ from the key and the pair is computed again; if they are
        // equal, the old pair is still right.
        const float key[4] = {p->mRangeMin, p->mRangeMax, 0.0f, 0.0f};
        const float* attenuation = cachedPair(factors.mAttenuation[points], key, [p] {
            // Ranges that meet divide by the smallest span: a hard but finite edge.
            float span = p->mRangeMax - p->mRangeMin;
            // A tiny negative span becomes positive as well, while a clearly negative one keeps
            // its sign. With both ranges at 20 the pair is about 2000000 and -100000, which
            // crosses zero at distance 20.
            if (std::fabs(span) < kMinSpan) span = kMinSpan;
            // First plus second times distance falls from 1 at mRangeMin to 0 at mRangeMax. Ranges
            // 10 and 50 give 1.25 and -0.025: 1.25 - 0.25 = 1 at 10, and 1.25 - 1.25 = 0 at 50.
            return Vx::Vec2(p->mRangeMax / span, -1.0f / span);
        });
        putRow(out.mPointAttenuation[points], attenuation[0], attenuation[1], 1.0f, 0.0f);
        ++points;
    }
    out.mPointCount = points;

    const Vx::Vec3& rim = group->mRim.mDirection;
    const Vx::Matrix& world = camera ? camera->getWorldMatrix() : Vx::Matrix::identity;
    // Rotates the rim direction by the camera's world matrix as a row vector, leaving out the
    // translation in r3, then reverses it. With the identity, (0, 0, 1) becomes (0, 0, -1).
    put3(out.mRimDirection, -(rim.x * world.r0.x + rim.y * world.r1.x + rim.z * world.r2.x),
         -(rim.x * world.r0.y + rim.y * world.r1.y + rim.z * world.r2.y),
         -(rim.x * world.r0.z + rim.y * world.r1.z + rim.z * world.r2.z));
    put4(out.mRimColor, group->mRim.mColor);
    put4(out.mCameraLightColor, group->mCameraLight.mColor);
    out.mCameraLightMin = group->mCameraLight.mThreshold.mMin;
    out.mCameraLightMax = group->mCameraLight.mThreshold.mMax;
}

void fillFog(const Vx::cFogGroup* group, float eyeHeight, Vx::cbScene& out,
             ::sShader::FACTOR_CACHE_T& factors) {
    // The fields are written even without a fog group, since the mapped buffer has no earlier
    // contents to fall back on: each factor pair becomes 1 and 0, and the colours white.
    if (!group) {
        const float none[4] = {1.0f, 0.0f, 1.0f, 0.0f};
        std::copy(std::begin(none), std::end(none), out.mDistanceFogFactor);
        std::fill_n(out.mDistanceFogColor[0], 4, 1.0f);
        std::fill_n(out.mDistanceFogColor[1], 4, 1.0f);
        std::fill_n(out.mHeightFogColor, 4, 1.0f);
        out.mHeightFogFactor[0] = 1.0f;
        out.mHeightFogFactor[1] = 0.0f;
        return;
    }
    // Each distance fog has its own cache pair, so computing the far one cannot overwrite the
    // values that near points to.
    const float* near =
        cachedPair(factors.mDistanceFog[0], {group->mDistance[0].mNear, group->mDistance[0].mFar, 0.0f, 0.0f},
                   [group] { return group->mDistance[0].calcFactor(); });
    const float* far =
        cachedPair(factors.mDistanceFog[1], {group->mDistance[1].mNear, group->mDistance[1].mFar, 0.0f, 0.0f},
                   [group] { return group->mDistance[1].calcFactor(); });
    put4(out.mDistanceFogColor[0], group->mDistance[0].mColor);
    put4(out.mDistanceFogColor[1], group->mDistance[1].mColor);
    putRow(out.mDistanceFogFactor, near[0], near[1], far[0], far[1]);
    put4(out.mHeightFogColor, group->mHeight.mColor);
    // The eye counts only for a relative fog.
    const Vx::cFogHeight& heightFog = group->mHeight;
    // For an absolute fog the key holds 0 in place of the eye height, so a moving camera causes no
    // recomputation. The flag is part of the key because a relative fog with the eye at height 0
    // would otherwise look like an absolute one.
    const float* height =
        cachedPair(factors.mHeightFog,
                   {heightFog.mHigh, heightFog.mLow, heightFog.mbRelative ? eyeHeight : 0.0f,
                    heightFog.mbRelative ? 1.0f : 0.0f},
                   [&heightFog, eyeHeight] { return heightFog.calcFactor(eyeHeight); });
    out.mHeightFogFactor[0] = height[0];
    out.mHeightFogFactor[1] = height[1];
}

void fillShadows(Vx::cbScene& out) {
    const Vx::sShadow* shadow = Vx::sShadow::get();
    const size_t cascades = shadow ? shadow->getCascadeCount() : 0;
    // A size of 0 goes out when there is no shadow system or it has no cascades.
    out.mShadowMapSize = cascades > 0 ? static_cast<float>(shadow->getWidth()) : 0.0f;
    const Vx::Vec4 column = shadow ? shadow->mDepthColumn : Vx::Vec4{};
    putRow(out.mShadowDepthColumn, column.x, column.y, column.z, column.w);
    for (size_t k = 0; k < 4; ++k) {
        Vx::cbScene::CASCADE_T& cascade = out.mCascades[k];
        // All four elements are written whatever the count. Those past the last cascade get the
        // identity and a zero blend, and cascades beyond the fourth are left out.
        if (k < cascades) {
            const Vx::sShadow::CASCADE_T& source = shadow->getCascade(static_cast<uint8_t>(k));
            putMatrix(cascade.mTextureMatrix, source.mShadowTexture);
            putRow(cascade.mBlend, source.mBlend.x, source.mBlend.y, source.mBlend.z, source.mBlend.w);
        } else {
            putMatrix(cascade.mTextureMatrix, Vx::Matrix::identity);
            putRow(cascade.mBlend, 0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    for (int i = 0; i < 4; ++i) {
        const Vx::Vec2 offset = shadow ? shadow->mOffsets2x2[i] : Vx::Vec2{};
        putRow(out.mOffsets2x2[i], offset.x, offset.y, 0.0f, 0.0f);
    }
    for (int i = 0; i < 9; ++i) {
        const Vx::Vec2 offset = shadow ? shadow->mOffsets3x3[i] : Vx::Vec2{};
        putRow(out.mOffsets3x3[i], offset.x, offset.y, 0.0f, 0.0f);
    }
}

}  // namespace

sShader::sShader() : mConstantBuffer(Zarnik::createConstantBuffer(kConstantBufferBytes)) {}

sShader::~sShader() {
    // Clears the hook only while it still points at this object, so destroying an old instance
    // does not unhook a newer one.
    if (Vx::ModelDrawHook.mpContext == this) Vx::ModelDrawHook = Vx::MODEL_DRAW_HOOK_T{};
}

// Clears the history along with the current values; otherwise the delayed wind would go on
// replaying old samples.
void sShader::resetWind() {
    std::fill(std::begin(mWind), std::end(mWind), 0.0f);
    std::fill(std::begin(mWindHistory), std::end(mWindHistory), 0.0f);
    mWindWrite = 0;
    mWindFrame = 0.0f;
}

void sShader::updateWind() {
    Vx::sTimer* timer = Vx::sTimer::get();
    float step = 1.0f;
    if (const iGame* game = iGame::get()) {
        // The step is measured in frames. A running game supplies its own time scale, so hit stop
        // slows the wind too; without a game the timer's delta is used, and without a timer a step
        // of one frame.
        step = hitStop_getTimeScale(game->mTime);
    } else if (timer) {
        step = timer->getDeltaTime();
    }
    const float baseFps = timer ? static_cast<float>(timer->mBaseFps) : 60.0f;
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    const float wind = date ? date->mWindCurrent.length() : 0.0f;
    // The random source is passed in as a function, so the overload below depends only on its
    // arguments and the stored state.
    updateWind(step, baseFps, wind, [] { return Vx::randomFloat(0.0f, 1.0f); });
}

// Moves the wind smoothly from one random target to the next and records it. WIND_T counts down
// from 1 to 0, WIND_P and WIND_Q are the old and new targets, WIND_W is the current value and
// WIND_D a delayed copy.
void sShader::updateWind(float step, float baseFps, float wind, const std::function<float()>& draw) {
    float& t = mWind[WIND_T];
    float& p = mWind[WIND_P];
    float& q = mWind[WIND_Q];
    // At 60 frames per second a step of 1 takes 1/60 off, so a new target is due about once a
    // second. A base rate of zero or less counts as 60.
    t -= step / (baseFps > 0.0f ? baseFps : 60.0f);
    if (t <= 0.0f) {
        p = q;
        const float r = draw();
        // Adding 1 instead of setting 1 keeps the overshoot, so the changes of target do not drift
        // in time.
        t += 1.0f;
        // Cubing r favours the negative side: r = 0 gives -1.67 times wind, r = 0.5 gives -1.25
        // times and r = 1 gives +1.67 times.
        q = (2.0f * r * r * r - 1.0f) * 1.666667f * wind;
    }
    // A smoothstep between the targets: t = 1 gives p, t = 0.5 gives (p + q) / 2 and t = 0 gives
    // q. The slope is zero at both ends, so joining the next segment causes no kink.
    const float w = (2.0f * q - 2.0f * p) * t * t * t + (3.0f * p - 3.0f * q) * t * t + q;
    mWind[WIND_W] = w;
    // Stores a sample only when the frame counter passes a whole number, so with steps of 0.5
    // every second call stores one. This ties the delay to frames of wind time rather than to
    // calls.
    if (std::floor(mWindFrame + step) > std::floor(mWindFrame)) {
        // The write position moves backwards, so adding n to it reaches the sample n places older.
        // Adding kWindHistory before subtracting keeps the sum from going negative at position 0.
        mWindWrite = static_cast<uint8_t>((mWindWrite + kWindHistory - 1) % kWindHistory);
        mWindHistory[mWindWrite] = w;
    }
    const float e59 = mWindHistory[(mWindWrite + kWindDelay) % kWindHistory];
    const float e58 = mWindHistory[(mWindWrite + kWindDelay - 1) % kWindHistory];
    // Blends from the older sample towards the next newer one by the fraction of the frame
    // counter: at 0.25 the result is three quarters e59 and one quarter e58.
    mWind[WIND_D] = e59 + (e58 - e59) * (mWindFrame - std::floor(mWindFrame));
    // Advanced last, because the whole-frame test and the blend above both work from the value
    // before this step.
    mWindFrame += step;
}

const char* sShader::getEntryName(uint32_t index) {
    if (index < kFirstGameEntry || index >= kShaderCount) return nullptr;
    return kEntries[index - kFirstGameEntry].mName;
}

// Entry 21 gives Shader/Model/Model_Magma.zkshd, while entry 45 uses its mFile and gives
// Shader/Model/Model_Debug_VertexColor.zkshd. An index outside 2 to 52 gives an empty string.
std::string sShader::getEntryPath(uint32_t index) {
    if (index < kFirstGameEntry || index >= kShaderCount) return std::string();
    const ENTRY_T& entry = kEntries[index - kFirstGameEntry];
    return std::string("Shader/Model/Model_") + (entry.mFile ? entry.mFile : entry.mName) + ".zkshd";
}

// Registers all game entries and installs the callbacks. It can run again; without a registry only
// the count changes.
void sShader::setup() {
    ++mSetupCount;
    Vx::sShader* registry = Vx::sShader::get();
    if (!registry) return;
    registry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { setupScene(scene); });
    // The entries must land at index 2 and up for the pair tables to fit, so a registry that
    // already holds more than two shaders is reset before anything is added.
    if (registry->getShaderCount() > 2) registry->reset();
    for (uint32_t i = kFirstGameEntry; i < kShaderCount; ++i) {
        const ENTRY_T& entry = kEntries[i - kFirstGameEntry];
        registry->add(entry.mName, entry.mFactory(getEntryPath(i)));
    }
    for (uint32_t i = ENTRY_FIRST_ALPHA_TO_COVERAGE; i <= ENTRY_LAST_ALPHA_TO_COVERAGE; ++i) {
        // Sets bit 0 and leaves the other flags alone. An index without a shader is skipped.
        if (Vx::iModelShader* shader = registry->getShader(i)) shader->mFlags |= 1u;
    }
    Vx::ModelDrawHook.mpFunction = &sShader::selectShader;
    // Identifies the owner for the destructor's check; selectShader itself ignores the context it
    // is handed.
    Vx::ModelDrawHook.mpContext = this;
    if (Vx::sShadow* shadow = Vx::sShadow::get()) shadow->mShadowMapSlot = kShadowMapSlot;
}

// Starts from the model's own choice and passes it through the tables. The order matters, since
// each step looks up the result of the one before. Null means the draw lacks a context, model or
// material, or that the choice itself was null.
const Zarnik::IModelShader* sShader::chooseShader(const Vx::cModel::SHADER_SETUP_CB_PARAM_T& param) {
    const cModel::DRAW_CONTEXT_T* ctx = param.mpContext;
    if (!ctx || !ctx->mpModel || !ctx->mpMaterial || !param.mpMaterial) return nullptr;
    const Vx::sShader* registry = Vx::sShader::get();
    const Zarnik::IModelShader* shader = ctx->mpModel->selectStartShader(param);
    if (!registry) return shader;
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (renderer && renderer->getCurrentLayer() == Vx::sRenderer::kShadowLayer) {
        // The shadow layer uses its own table alone: wind shaders become Depth_Wind and the flag
        // shader Depth_Flag, while sidedness, alpha and blend mode play no part.
        return substitute(*registry, shader, kShadowPass);
    }
    // Has to precede the translucent step: a fading double-sided Toon goes 13 to 34 to 36. The
    // other way round it would become 31, which has no double-sided partner here.
    if (ctx->mpMesh && ctx->mpMesh->mRasterizer == 0) shader = substitute(*registry, shader, kDoubleSided);
    if (ctx->mpModel->mAlpha.mCurrent <= kTranslucentAlpha)
        shader = substitute(*registry, shader, kTranslucent);
    if (ctx->mpMaterial->mBlendMode == 1) shader = substitute(*registry, shader, kAlphaTested);
    // The null test keeps a missing shader from matching an unregistered Magma entry. The
    // parameter is read only for Magma, as index 20 has this meaning in its parameter list.
    if (shader != nullptr && shader == registry->getShader(ENTRY_MAGMA) &&
        model_shaders::param(*ctx->mpMaterial, cMS_Magma::kDepthFadeParam) >= model_shaders::kEpsilon) {
        shader = registry->getShader(ENTRY_MAGMA_DEPTH_FADE);
    }
    return shader;
}

bool sShader::selectShader(void*, const Vx::cModel::SHADER_SETUP_CB_PARAM_T& param) {
    // A non-null result also guarantees the context, its material and param.mpMaterial, which the
    // lines below dereference; chooseShader returns null if one of them is missing.
    const Zarnik::IModelShader* shader = chooseShader(param);
    // A substitute without its program leaves the draw to the material's own shader.
    if (!shader || shader == param.mpMaterial->shader || !shader->isReady()) return false;
    shader->apply(*param.mpMaterial, *param.mpJoint, *param.mpMesh, param.mpContext);
    // The substitute replaces only the shader, so the material's own follow-up still has to run,
    // and after apply.
    param.mpContext->mpMaterial->postApply(param);
    return true;
}

void sShader::fillScene(const Vx::sShader::SCENE_T& scene, Vx::cbScene& out) {
    // A cache of its own makes this overload independent of mFactors, at the price of computing
    // each factor again.
    FACTOR_CACHE_T factors;
    fillScene(scene, out, factors);
}

// Fills the scene buffer from the current camera, the scene's light and fog groups and the shadow
// system. Each source may be absent; without a camera the view projection is the identity, and the
// eye, near and far are 0.
void sShader::fillScene(const Vx::sShader::SCENE_T& scene, Vx::cbScene& out, FACTOR_CACHE_T& factors) {
    const Vx::tCamera* camera = currentCamera();
    putMatrix(out.mViewProjection, camera ? camera->getViewProjectionMatrix() : Vx::Matrix::identity);
    // The last row of the camera's world matrix is its position; its y also feeds the relative
    // height fog.
    const Vx::Vec4 eye = camera ? camera->getWorldMatrix().r3 : Vx::Vec4{};
    putRow(out.mEye, eye.x, eye.y, eye.z, 0.0f);
    out.mNear = camera ? camera->mNear : 0.0f;
    out.mFar = camera ? camera->mFar : 0.0f;
    fillLights(scene.mpLightGroup, scene.mPointLights, camera, out, factors);
    fillFog(scene.mpFogGroup, eye.y, out, factors);
    fillShadows(out);
}

void sShader::setupScene(const Vx::sShader::SCENE_T& scene) {
    Vx::cScopedMapCB<Vx::cbScene> constants(*mConstantBuffer, kSceneSlot, scene.mbGeometryStage);
    // Passing mFactors carries the factors over from one scene to the next, so unchanged ranges
    // are not computed again.
    fillScene(scene, *constants, mFactors);
}
