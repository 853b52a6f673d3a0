/*
 * Two scene filters that blur towards a centre at reduced size and then composite the result over
 * the full scene. The radial blur copies the scene to a quarter-size target, blurs it into a
 * second one and composites that. The god ray derives from it and reuses its parameter rows and
 * composite, but first reduces the scene to its bright sky and works in targets of its own. It
 * also keeps an exposure modifier registered in the tone map while it is enabled with an exposure
 * set.
 */
#include "graphics/cRadialBlur.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "graphics/FilterPasses.h"
#include "graphics/cToneMap.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "system/cRandomPool.h"
#include "system/sConfig.h"

namespace Vx {

namespace {

constexpr int32_t kRadialShader = 2;
constexpr int32_t kCompositeShader = 3;
constexpr int32_t kGodRayShader = 11;
constexpr int32_t kSkyMaskShader = 12;
constexpr int32_t kRadialBuffer = 1;
constexpr int32_t kGodRayBuffer = 6;
constexpr int32_t kFormat = 0;
// Red, green and blue: the scene's alpha stays.
constexpr uint32_t kColorMask = 7;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Adding 0.5 rounds to the nearest step instead of truncating: 0.5 gives 127.5 + 0.5 = 128. The
// clamp keeps out-of-range colours from wrapping.
uint8_t toByte(float value) {
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

// ---- cRadialBlur ----

cRadialBlur::cRadialBlur()
    : mCenter{filterpass::referenceWidth() * 0.5f, filterpass::referenceHeight() * 0.5f} {
    mbEnabled = 0;
}

// The centre sample starts with weight 1 and the taps fall off linearly, scaled by the force;
// dividing by the sum makes all seventeen weights add up to 1, so the blur keeps the brightness.
// At force 1 the taps add up to 136 / 17 = 8 and the sum is 9: the centre gets 1/9, the first tap
// 16/153 and the last 1/153.
void cRadialBlur::fillParams(float random, float out[kParamFloats]) const {
    float sum = 1.0f;
    for (int i = 0; i < 16; ++i) {
        out[4 + i] = static_cast<float>(16 - i) / 17.0f * mForce;
        sum += out[4 + i];
    }
    for (int i = 0; i < 16; ++i) out[4 + i] /= sum;
    out[0] = mCenter[0] / filterpass::referenceWidth();
    out[1] = mCenter[1] / filterpass::referenceHeight();
    out[2] = mPower;
    out[3] = 1.0f / sum;
    out[20] = mColor[0];
    out[21] = mColor[1];
    out[22] = mColor[2];
    out[23] = mColor[3] * mAlpha;
    out[24] = random;
    out[25] = mNoise;
    // The last two floats are padding, cleared because render uploads the whole array.
    out[26] = 0.0f;
    out[27] = 0.0f;
}

void cRadialBlur::composite(const Zarnik::CRenderTarget& source, uint32_t color) const {
    sGraphics* graphics = sGraphics::get();
    Zarnik::CRenderTarget* scene = filterpass::sceneTarget();
    if (!graphics || !scene) return;
    filterpass::bindTarget(scene);
    // Kind -1 keeps this shader applied.
    if (!filterpass::applyShader(kCompositeShader, mBlendMode, kColorMask)) return;
    graphics->drawFullScreenColor(color, &source, -1);
}

void cRadialBlur::render() {
    if (mbEnabled == 0 || mForce < kMinStrength || !filterpass::hasGpu()) return;
    Zarnik::CRenderTarget* scene = filterpass::sceneTarget();
    const int32_t width = filterpass::renderWidth() / 4;
    const int32_t height = filterpass::renderHeight() / 4;
    // The first target receives the shrunken scene and the second the blur, since a pass cannot
    // read the target it is drawing into.
    if (!scene || !filterpass::fit(mpWork[0], width, height, kFormat) ||
        !filterpass::fit(mpWork[1], width, height, kFormat)) {
        return;
    }
    filterpass::copy(mpWork[0].get(), *scene);
    float params[kParamFloats];
    fillParams(randomFloat(0.0f, 1.0f), params);
    filterpass::bindTarget(mpWork[1].get());
    if (!filterpass::applyShader(kRadialShader, 0)) return;
    filterpass::setBuffer(kRadialBuffer, 0, params, sizeof(params));
    mpWork[0]->bindPs(0);
    Zarnik::drawFullScreen();
    // Packed with alpha in the top byte, then red, green and blue. params[23] is already the
    // colour's alpha times the filter's alpha, so fading either one fades the composite.
    const uint32_t color = (uint32_t{toByte(params[23])} << 24) | (uint32_t{toByte(mColor[0])} << 16) |
                           (uint32_t{toByte(mColor[1])} << 8) | toByte(mColor[2]);
    composite(*mpWork[1], color);
}

// ---- cGodRay ----

cGodRay::cGodRay() : mToneExposure(std::numeric_limits<float>::quiet_NaN()) {
    mBlur.mDispersion = 0.2f;
    mPower = 0.25f;
    mBlendMode = 3;
    mbEnabled = 0;
}

// The modifier lives in the tone map, not here, so it would go on shifting the exposure after this
// filter is gone.
cGodRay::~cGodRay() {
    if (mbExposureRegistered == 0) return;
    sRenderer* renderer = sRenderer::get();
    if (auto* tone = renderer ? dynamic_cast<cToneMap*>(renderer->findFilterByName("ToneMap")) : nullptr) {
        tone->eraseModifier(kExposureKey);
    }
}

// Brings the tone map's modifier in line with the current settings. A disabled filter counts as
// having no exposure (NaN), which withdraws a modifier registered earlier; when there is neither
// an exposure nor a registration, the filter lookup is skipped.
void cGodRay::coupleToneMap() {
    const float exposure = mbEnabled != 0 ? mToneExposure : std::numeric_limits<float>::quiet_NaN();
    if (std::isnan(exposure) && mbExposureRegistered == 0) return;
    sRenderer* renderer = sRenderer::get();
    auto* tone = renderer ? dynamic_cast<cToneMap*>(renderer->findFilterByName("ToneMap")) : nullptr;
    if (!tone) return;
    if (!std::isnan(exposure)) {
        // Rewritten on each call, so changes to the exposure or alpha reach the tone map without
        // registering again.
        cToneMap::MODIFIER_T& modifier = tone->takeModifier(kExposureKey);
        modifier.mValue = exposure;
        modifier.mWeight = mAlpha;
        mbExposureRegistered = 1;
    } else {
        tone->eraseModifier(kExposureKey);
        mbExposureRegistered = 0;
    }
}

void cGodRay::render() {
    // Must stay ahead of the early returns below: a disabled filter draws nothing but still has to
    // take its modifier back.
    coupleToneMap();
    const sConfig* config = sConfig::get();
    // Without a configuration the effect counts as switched on.
    const bool switchedOn = config == nullptr || config->mbGodRay;
    if (mbEnabled == 0 || !switchedOn || mForce < kMinStrength || mColor[3] * mAlpha < kMinStrength ||
        !filterpass::hasGpu()) {
        return;
    }
    sRenderer* renderer = sRenderer::get();
    Zarnik::CRenderTarget* scene = filterpass::sceneTarget();
    // A scale of 0 would divide by zero, so it is treated as full size.
    const int32_t scale = std::max<int32_t>(mRtScale, 1);
    const int32_t width = filterpass::renderWidth() / scale;
    const int32_t height = filterpass::renderHeight() / scale;
    if (!renderer || !scene || !filterpass::fit(mpScaled[0], width, height, kFormat) ||
        !filterpass::fit(mpScaled[1], width, height, kFormat)) {
        return;
    }
    const float rayParams[kParamFloats] = {mMaskRange.mMin, mMaskRange.mMax, mContrast, mSaturationAdd};
    const Zarnik::CRenderTarget* depth = renderer->getCapturedDepth().get();
    // Both branches leave the ray pass's input in mpScaled[1]: either the scene masked with the
    // captured depth, or a plain copy when the mask is off or no depth was captured.
    if (mbSkyMask != 0 && depth) {
        filterpass::copy(mpScaled[0].get(), *scene);
        filterpass::bindTarget(mpScaled[1].get());
        if (!filterpass::applyShader(kSkyMaskShader, 0)) return;
        filterpass::setBuffer(kGodRayBuffer, 1, rayParams, sizeof(rayParams));
        mpScaled[0]->bindPs(0);
        depth->bindPs(1);
        Zarnik::drawFullScreen();
    } else {
        filterpass::copy(mpScaled[1].get(), *scene);
    }
    float params[cRadialBlur::kParamFloats];
    fillParams(randomFloat(0.0f, 1.0f), params);
    // mpScaled[0] is free to be overwritten now, as the mask pass has already consumed the copy it
    // held.
    filterpass::bindTarget(mpScaled[0].get());
    if (!filterpass::applyShader(kGodRayShader, 0)) return;
    filterpass::setBuffer(kRadialBuffer, 0, params, sizeof(params));
    filterpass::setBuffer(kGodRayBuffer, 1, rayParams, sizeof(rayParams));
    mpScaled[1]->bindPs(0);
    Zarnik::drawFullScreen();
    // White leaves the rays untinted here; the colour and alpha went to the ray shader in params.
    composite(*mpScaled[0], kOpaqueWhite);
}

}  // namespace Vx
