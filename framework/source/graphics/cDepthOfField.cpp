/*
 * Softens the scene outside a depth band. render copies the scene into a smaller work target,
 * blurs it there, then draws the blurred copy back over the scene with a shader that chooseShader
 * picks and constants from fillParams. Blur strength follows the working width through
 * calcResolutionFactor. The export line and the JSON block carry the band, its fade and the blur's
 * dispersion; the other settings stay out of both.
 */
#include "graphics/cDepthOfField.h"

#include <algorithm>

#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "graphics/FilterPasses.h"
#include "graphics/cScreenColorDiff.h"
#include "graphics/sRenderer.h"
#include "system/StringUtil.h"
#include "system/sConfig.h"

namespace Vx {

namespace {

constexpr int32_t kDofBuffer = 5;
constexpr int32_t kFormat = 0;
constexpr int32_t kBlendMode = 2;
constexpr float kMinMaskScale = 1e-5f;

const cScreenColorDiff* findDifference() {
    sRenderer* renderer = sRenderer::get();
    // Null without a renderer, and also when the filter found under that name is of another type.
    return renderer ? dynamic_cast<const cScreenColorDiff*>(renderer->findFilterByName("ScreenColorDiff"))
                    : nullptr;
}

}  // namespace

cDepthOfField::cDepthOfField() {
    mBlur.mDispersion = 0.2f;
    mbEnabled = 0;
}

void cDepthOfField::getCappedSize(int32_t& width, int32_t& height) const {
    // An RtScale of 0 is treated as 1, which keeps the division valid.
    const float scale = static_cast<float>(std::max<uint8_t>(mRtScale, 1));
    const float cap = filterpass::capFactor();
    width = static_cast<int32_t>(static_cast<float>(filterpass::renderWidth()) / scale * cap);
    height = static_cast<int32_t>(static_cast<float>(filterpass::renderHeight()) / scale * cap);
}

// With RtScale 2 the range is 960 to 3840, so a capped width of 1920 gives 960 / 2880 = 0.333;
// widths outside the range clamp to 0 or 1.
float cDepthOfField::calcResolutionFactor(int32_t cappedWidth, uint8_t rtScale) {
    const float scale = static_cast<float>(std::max<uint8_t>(rtScale, 1));
    const float low = 1920.0f / scale;
    const float high = 7680.0f / scale;
    return std::clamp((static_cast<float>(cappedWidth) - low) / (high - low), 0.0f, 1.0f);
}

int32_t cDepthOfField::chooseShader() const {
    // A mask scale this small skips the filter look-up altogether.
    if (mMaskScale < kMinMaskScale) return kPlainShader;
    const cScreenColorDiff* difference = findDifference();
    const bool ready = difference && difference->isEnabled() && difference->isResultReady() &&
                       difference->getResultTarget() != nullptr;
    return ready ? kMaskedShader : kPlainShader;
}

void cDepthOfField::fillParams(float out[kParamFloats]) const {
    // The band goes to the shader as centre and half width: the defaults 0.975 and 0.99 give
    // 0.9825 and 0.0075, and the fade of 0.01 makes the outer distance 0.0175.
    const float centre = (mDepthNear + mDepthFar) * 0.5f;
    const float half = mDepthFar - centre;
    out[0] = centre;
    out[1] = half;
    out[2] = half + mDepthFade;
    out[3] = mMaskScale;
    out[4] = mNoise;
}

void cDepthOfField::render() {
    const sConfig* config = sConfig::get();
    const bool switchedOn = config == nullptr || config->mbDoF;
    if (mbEnabled == 0 || !switchedOn || !filterpass::hasGpu()) return;
    sRenderer* renderer = sRenderer::get();
    Zarnik::CRenderTarget* scene = filterpass::sceneTarget();
    int32_t width = 0;
    int32_t height = 0;
    getCappedSize(width, height);
    // Both work targets must fit the current size before anything is drawn; a failure leaves the
    // scene as it was.
    if (!renderer || !scene || !filterpass::fit(mpWork[0], width, height, kFormat) ||
        !filterpass::fit(mpWork[1], width, height, kFormat)) {
        return;
    }
    // The scene is the target of the final draw, so the blur works on a copy that can be read
    // while the scene is written.
    filterpass::copy(mpWork[0].get(), *scene);
    const float d = calcResolutionFactor(width, mRtScale);
    const float dispersion = mBlur.mDispersion;
    // Raised just for this blur and put back afterwards; otherwise the increase would pile up
    // frame after frame and reach the exported and saved value.
    mBlur.mDispersion = dispersion * (1.0f + d);
    // Runs from mGaussScale at factor 0 to 2 at factor 1: with the default 4 and a factor of 0.333
    // it is about 3.33.
    const float f = (2.0f - mGaussScale) * d + mGaussScale;
    static constexpr float kPositions[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    static constexpr float kTexcoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float size[2] = {static_cast<float>(width) * f, static_cast<float>(height) * f};
    mBlur.blur(mpWork[0].get(), mpWork[0].get(), mpWork[1].get(), kPositions, kTexcoords, size);
    mBlur.mDispersion = dispersion;

    const int32_t shader = chooseShader();
    float params[kParamFloats];
    fillParams(params);
    filterpass::bindTarget(scene);
    if (!filterpass::applyShader(shader, kBlendMode)) return;
    filterpass::setBuffer(kDofBuffer, 0, params, sizeof(params));
    mpWork[0]->bindPs(0);
    if (const auto& depth = renderer->getCapturedDepth()) depth->bindPs(1);
    if (shader == kMaskedShader) {
        // chooseShader returned the masked shader after checking that this target exists, so it is
        // used here without another test.
        if (const cScreenColorDiff* difference = findDifference()) difference->getResultTarget()->bindPs(2);
    }
    Zarnik::drawFullScreen();
}

std::string cDepthOfField::makeExportLine() const {
    return formatString("eftDoF_set( _FNUM4(%0.3f, %0.3f, %0.3f, %0.3f) );", mDepthNear, mDepthFar,
                        mDepthFade, mBlur.mDispersion);
}

void cDepthOfField::exportToClipboard() {
    exportLine(makeExportLine());
}

std::array<iFilter::JSON_FIELD_T, 4> cDepthOfField::jsonFields() {
    // The fields point at the live members, so reader and writer work on the same values under the
    // same keys.
    return {{{"mDepthNear", &mDepthNear, 1},
             {"mDepthFar", &mDepthFar, 1},
             {"mDepthFade", &mDepthFade, 1},
             {"GaussDispersion", &mBlur.mDispersion, 1}}};
}

bool cDepthOfField::readJson(const picojson::object& members) {
    return readJsonBlock(members, "DepthOfField", jsonFields());
}

void cDepthOfField::writeJson(std::string& out, uint8_t depth) {
    writeJsonBlock(out, "DepthOfField", depth, jsonFields());
}

}  // namespace Vx
