/*
 * Turns a draw and its material into numbers and bindings that a model shader's program can use. A
 * caller first passes its untyped record through drawContext, since the store helpers dereference
 * the material without checking it again. The store, rate and fill helpers then write into a
 * constant buffer the caller supplies, taking time, wind and camera values from the engine's
 * singletons and using fixed values where one is absent. The bind helpers choose views for texture
 * slots and fall back to default textures.
 */
#include "render/ModelShaderSupport.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "device/FileTexture.h"
#include "device/MainThread.h"
#include "device/Model.h"
#include "device/RenderTarget.h"
#include "flow/iGame.h"
#include "graphics/ModelShaderCommon.h"
#include "graphics/cTexture.h"
#include "graphics/iModelShader.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sShadow.h"
#include "graphics/tCamera.h"
#include "render/ModelShaderBuffers.h"
#include "render/sShader.h"
#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/sTimer.h"

namespace model_shaders {

namespace {

constexpr uint32_t kDitherSlot = 8;
// An index into sGraphics' own textures, not a slot; it merely equals kDitherSlot.
constexpr uint32_t kBayerTexture = 8;

// The active camera wins, then camera 0; the result is null when there is no camera singleton, so
// callers must test it.
const Vx::tCamera* currentCamera() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!cameras) return nullptr;
    if (const Vx::tCamera* active = cameras->getActiveCamera()) return active;
    return cameras->findCamera(0);
}

}  // namespace

// The cast is unchecked: the pointer must really be a DRAW_CONTEXT_T.
const DRAW_CONTEXT_T* drawContext(const void* context) {
    const auto* ctx = static_cast<const DRAW_CONTEXT_T*>(context);
    if (!ctx || !ctx->mpModel || !ctx->mpMaterial || !Zarnik::hasGpuContext()) return nullptr;
    return ctx;
}

float param(const MATERIAL_SB_T& material, uint32_t i) {
    // Four parameters share a vector, so p6 is vector 1, component 2. An index of 64 or more reads
    // as 0.
    return i < 64 ? material.mParam.mVectors[i / 4][i % 4] : 0.0f;
}

float* params(MATERIAL_SB_T& material) {
    return &material.mParam.mVectors[0][0];
}

void storeWorld(const DRAW_CONTEXT_T& context, float out[16]) {
    (context.mpMatrix ? *context.mpMatrix : Vx::Matrix::identity).storeFloats(out);
}

void storeColor(const DRAW_CONTEXT_T& context, const Zarnik::MATERIAL_INSTANCE_T& material, float out[4]) {
    // A material definition without a colour counts as white: 0.5 stays 0.5, while a definition
    // value of 0.8 makes it 0.4.
    for (int i = 0; i < 4; ++i) {
        out[i] = context.mpMaterial->mColor[i] * (material.color ? material.color[i] : 1.0f);
    }
}

void storeScroll(const DRAW_CONTEXT_T& context, float out[2]) {
    out[0] = context.mpMaterial->mScroll[0];
    out[1] = context.mpMaterial->mScroll[1];
}

float rate(float t, float x) {
    return std::fabs(x) < kEpsilon ? 0.0f : t / x;
}

float timeOr(float modelTime, float x, float otherwise) {
    return std::fabs(x) < kEpsilon ? otherwise : modelTime / x;
}

float runningTime() {
    if (sSpec::getWorld().hasGameProcess()) {
        if (const iGame* game = iGame::get()) return game->mTime.mGameTime;
    }
    // Also reached when a game process runs but iGame does not exist yet.
    const Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? timer->mTotalTime : 0.0f;
}

float frameRate() {
    const Vx::sTimer* timer = Vx::sTimer::get();
    if (!timer) return 60.0f;
    // A rate of 0 would make every wave phase infinite.
    const uint16_t fps = static_cast<uint16_t>(timer->mFpsLimit);
    // Zero is tested after narrowing to 16 bits, so the divisor is at least 1.
    return fps != 0 ? static_cast<float>(fps) : 1.0f;
}

float frameParity() {
    const Vx::sTimer* timer = Vx::sTimer::get();
    return timer && (timer->mFrameCount & 1u) != 0 ? 0.0f : 1.0f;
}

void cameraDepthElements(float& p22, float& p32) {
    if (const Vx::tCamera* camera = currentCamera()) {
        const Vx::Matrix& projection = camera->getProjectionMatrix();
        p22 = projection.r2.z;
        p32 = projection.r3.z;
    } else {
        // These values keep a caller's 1 / p32 and p22 / p32 finite.
        p22 = 0.0f;
        p32 = 1.0f;
    }
}

void fillWind(const MATERIAL_SB_T& material, Vx::cbWind& out) {
    float dx = 0.0f;
    float dz = 0.0f;
    if (const sSpec* spec = sSpec::get()) {
        if (const cSpecDate* date = spec->getDate()) {
            dx = date->mWind.mDirection.x;
            dz = date->mWind.mDirection.z;
        }
    }
    // Without sShader both strengths are 0, which stills the sway but leaves mWave[0] and the
    // phase in mWave[3] filled.
    const sShader* shaders = sShader::get();
    const float w1 = shaders ? shaders->mWind[3] : 0.0f;
    const float w2 = shaders ? shaders->mWind[4] : 0.0f;
    const float d = param(material, 0) * w1;
    const float c = param(material, 0) * w2;
    out.mSway[0] = -d * dx;
    out.mSway[1] = -d * dz;
    out.mSway[2] = -c * dx;
    out.mSway[3] = -c * dz;
    out.mWave[0] = 40.0f * param(material, 1);
    out.mWave[1] = 2.0f * d * param(material, 2);
    out.mWave[2] = d * param(material, 3);
    out.mWave[3] = runningTime() / frameRate();
}

void fillFlag(const MATERIAL_SB_T& material, Vx::cbFlag& out) {
    const float t = runningTime();
    const auto p = [&](uint32_t i) { return param(material, i); };
    // The order is the buffer's, not the parameters'. Near-zero divisors give 0 through rate, and
    // p9 counts full turns: 0.5 becomes pi.
    const float values[11] = {
        rate(t, p(2)),          rate(t, p(3)), p(0), p(1), rate(t, p(6)),
        rate(t, p(7)),          p(4),          p(5), p(8), 2.0f * std::numbers::pi_v<float> * p(9),
        t / frameRate() * p(10)};
    std::memcpy(out.mValues, values, sizeof(values));
}

void bindView(uint32_t slot, const Zarnik::CViewBase* view, uint8_t kind) {
    // If the default is null too, nothing is bound and the slot keeps its earlier view.
    if (!view) view = Vx::model_shader::defaultTexture(kind);
    if (view) view->bindPs(slot);
}

void bindTexture(uint32_t slot, const Vx::cTexture* texture, uint8_t kind) {
    bindView(slot, texture ? texture->getView().get() : nullptr, kind);
}

int32_t blendMode(const Vx::iModelShader& shader, const MATERIAL_SB_T& material) {
    if (material.mBlendMode == 1 && (shader.mFlags & 1u) != 0) return 0;
    return static_cast<int32_t>(material.mBlendMode);
}

void bindShadowMap() {
    if (const Vx::sShadow* shadow = Vx::sShadow::get()) shadow->bindShadowMap();
}

void bindDitherPattern() {
    if (const Vx::sGraphics* graphics = Vx::sGraphics::get()) {
        if (const Zarnik::CViewBase* bayer = graphics->getTexture(kBayerTexture)) bayer->bindPs(kDitherSlot);
    }
}

bool isDitherPath(const char* path) {
    // The match is case-sensitive and needs the underscore: "A_Dither" passes, "A_BandingDither"
    // does not.
    return path && std::strstr(path, "_Dither") != nullptr;
}

}  // namespace model_shaders
