/*
 * Maps the scene's colours through a filmic curve and adds a bloom made from the same picture.
 * cToneMap::render copies the scene to a work target, lets cBloom::process build the bloom from
 * that copy, then draws both back into the scene. The bloom works in two square targets: bright
 * pass into B, smaller levels into A, blur, and the weighted sum into B again. Both classes share
 * the curve's numbers through fillParams, which also carries the bloom's contrast and power.
 */
#include "graphics/cToneMap.h"

#include <algorithm>

#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "graphics/FilterPasses.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "system/StringUtil.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// An index for filterpass::applyShader; kCopyShader has the same number but belongs to the
// built-in shaders.
constexpr int32_t kToneShader = 4;
constexpr int32_t kBrightShader = 5;
constexpr int32_t kScaleShader = 6;
constexpr int32_t kToneBuffer = 2;
constexpr int32_t kBloomBuffer = 3;
// The device's copy shader.
constexpr int32_t kCopyShader = 4;
constexpr int32_t kAddBlendMode = 3;
constexpr uint32_t kBlackTexture = 1;
// 9/16 of the atlas height: the 16:9 screen in a square.
constexpr float kScreenRows = 0.5625f;
constexpr float kWholeTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};

uint8_t configBloom() {
    const sConfig* config = sConfig::get();
    // Without a configuration the level is 2, a work size of 512.
    return config ? config->mBloom : 2;
}

}  // namespace

// ---- cBloom ----

cBloom::cBloom(cToneMap* owner) : mpOwner(owner) {
    // The configured level sets the size here; process reads it again only to see whether it is 0.
    setResolution(configBloom());
}

void cBloom::setResolution(uint8_t index) {
    if (index > kLevelMax) {
        VX_WARNING("cBloom::setResolution: level %u is past the last level; %u is used", index, kLevelMax);
        index = kLevelMax;
    }
    setWorkSize(kWorkSizes[index]);
}

void cBloom::setWorkSize(uint16_t size) {
    // A size of 0 would make the margin below a division by zero.
    mWorkSize = size != 0 ? size : 1;
    mMargin = 16.0f / static_cast<float>(mWorkSize);
    const float m = mMargin;
    // Each rectangle keeps the 16:9 shape, at full, quarter and sixteenth width, and the margin of
    // 16 texels holds the small ones off the bottom edge and each other. At size 512 the margin is
    // 0.03125, so the second spans 0 to 0.25 across and 0.828125 to 0.96875 down, and the third
    // starts at 0.28125.
    const float rects[3][4] = {{0.0f, 0.0f, 1.0f, kScreenRows},
                               {0.0f, 1.0f - m - 0.140625f, 0.25f, 1.0f - m},
                               {0.25f + m, 1.0f - m - 0.03515625f, 0.3125f + m, 1.0f - m}};
    std::copy(&rects[0][0], &rects[0][0] + 12, &mRects[0][0]);
}

float cBloom::getDensity(uint32_t level) const {
    // Level 0 lies halfway between minimum and maximum, later levels at the maximum: with 0.5 and
    // 1.0 they get 0.75, 1.0 and 1.0. From size 1024 on, where a third level joins the sum, each
    // is scaled by 0.86.
    const float t = std::clamp(static_cast<float>(level + 1) * 0.5f, 0.0f, 1.0f);
    const float density = (BlendDensity.mMax - BlendDensity.mMin) * t + BlendDensity.mMin;
    return mWorkSize >= 1024 ? density * 0.86f : density;
}

bool cBloom::process(const Zarnik::CViewBase& source) {
    if (mbEnabled == 0 || configBloom() == 0 || !filterpass::hasGpu()) return false;
    const int32_t size = mWorkSize;
    // A's width stands for both targets, as they are always fitted together; a changed work size
    // is picked up here.
    if (!mpTargetA || mpTargetA->getRenderTargetData()->getWidth() != size) {
        filterpass::fit(mpTargetA, size, size, sRenderer::kSceneFormat);
        filterpass::fit(mpTargetB, size, size, sRenderer::kSceneFormat);
    }
    if (!mpTargetA || !mpTargetB) return false;
    // Takes the tone map's base exposure without its modifiers; those go into toneParams through
    // getExposure.
    const float exposure = (mpOwner ? mpOwner->mExposure : 0.0f) + mExposure;
    float bloomParams[4] = {exposure, mSaturationAdd, 1.0f, 0.0f};
    float toneParams[cToneMap::kParamFloats] = {};
    if (mpOwner) mpOwner->fillParams(toneParams);
    const uint32_t levels = getLevelCount();
    float clip[3][4];
    for (uint32_t i = 0; i < 3; ++i) filterpass::rectToClip(mRects[i], clip[i]);

    // Bright pass over the screen rows of B.
    filterpass::bindTarget(mpTargetB.get());
    if (!filterpass::applyShader(kBrightShader, 0)) return false;
    filterpass::setBuffer(kToneBuffer, 1, toneParams, sizeof(toneParams));
    filterpass::setBuffer(kBloomBuffer, 2, bloomParams, sizeof(bloomParams));
    source.bindPs(0);
    filterpass::drawQuad(clip[0], kWholeTexture);

    // The levels, each smaller, into A.
    filterpass::bindTarget(mpTargetA.get());
    static constexpr float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The quads below cover only the rectangles, so the clear is what empties the space between
    // them.
    Zarnik::clearRenderTarget(kZero);
    filterpass::bindTarget(mpTargetA.get());
    const auto& copyShader = Zarnik::getBuiltinShader(kCopyShader);
    if (!copyShader) return false;
    copyShader->apply(0, 15);
    // B can be read now that A has replaced it as the target.
    mpTargetB->bindPs(0);
    // Every level is drawn straight from the full bright pass, not from the level before it.
    for (uint32_t i = 0; i < levels; ++i) filterpass::drawQuad(clip[i], mRects[0]);

    const float blurSize[2] = {3.0f * static_cast<float>(size), 3.0f * static_cast<float>(size)};
    for (uint32_t i = 0; i < levels; ++i) {
        // The bright pass is already copied into A, so B's contents are no longer needed and it
        // can be handed to the blur.
        mBlur.blur(mpTargetA.get(), mpTargetA.get(), mpTargetB.get(), clip[i], mRects[i], blurSize);
    }

    // The levels summed over the screen rows of B.
    filterpass::bindTarget(mpTargetB.get());
    Zarnik::clearRenderTarget(kZero);
    filterpass::bindTarget(mpTargetB.get());
    if (!filterpass::applyShader(kScaleShader, kAddBlendMode)) return false;
    mpTargetA->bindPs(0);
    for (uint32_t i = 0; i < levels; ++i) {
        // Only the density differs between levels, and it has to be in the buffer before that
        // level's quad is drawn.
        bloomParams[2] = getDensity(i);
        filterpass::setBuffer(kBloomBuffer, 2, bloomParams, sizeof(bloomParams));
        filterpass::drawQuad(clip[0], mRects[i]);
    }
    filterpass::bindTarget(filterpass::sceneTarget());
    // Counts complete runs only; render waits for the second one.
    ++mFramesRendered;
    return true;
}

std::string cBloom::makeExportLine() const {
    return formatString("eftBloom_setting( %0.2f, %0.2f, %0.2f, %0.2f, %0.2f, %0.2f, %0.2f );", mExposure,
                        mSaturationAdd, BlendDensity.mMin, BlendDensity.mMax, mContrast, mPower,
                        mBlur.mDispersion);
}

void cBloom::exportToClipboard() {
    exportLine(makeExportLine());
}

bool cBloom::readJson(const picojson::object& members) {
    // The pair is read through a local array and put back with set; it starts from the present
    // values, so a block without this key changes nothing.
    float density[2] = {BlendDensity.mMin, BlendDensity.mMax};
    const JSON_FIELD_T fields[] = {{"mExposure", &mExposure, 1}, {"mSaturationAdd", &mSaturationAdd, 1},
                                   {"BlendDensity", density, 2}, {"mContrast", &mContrast, 1},
                                   {"mPower", &mPower, 1},       {"Dispersion", &mBlur.mDispersion, 1}};
    if (!readJsonBlock(members, "Bloom", fields)) return false;
    BlendDensity.set(density[0], density[1]);
    return true;
}

void cBloom::writeJson(std::string& out, uint8_t depth) {
    float density[2] = {BlendDensity.mMin, BlendDensity.mMax};
    const JSON_FIELD_T fields[] = {{"mExposure", &mExposure, 1}, {"mSaturationAdd", &mSaturationAdd, 1},
                                   {"BlendDensity", density, 2}, {"mContrast", &mContrast, 1},
                                   {"mPower", &mPower, 1},       {"Dispersion", &mBlur.mDispersion, 1}};
    writeJsonBlock(out, "Bloom", depth, fields);
}

// ---- cToneMap ----

cToneMap::cToneMap() : mBloom(this) {}

float cToneMap::getExposure() const {
    float exposure = mExposure;
    if (mbApplyModifiers != 0) {
        // With mExposure 0.5, a modifier of value 2 and weight 0.25 gives 1.0.
        for (const auto& [key, modifier] : mModifiers) exposure += modifier.mValue * modifier.mWeight;
    }
    return exposure;
}

cToneMap::MODIFIER_T* cToneMap::findModifier(uint32_t key) {
    const auto found = mModifiers.find(key);
    // The pointer survives the adding of other keys, since an unordered_map does not move its
    // elements, but not eraseModifier of its own key.
    return found == mModifiers.end() ? nullptr : &found->second;
}

cToneMap::MODIFIER_T& cToneMap::takeModifier(uint32_t key) {
    return mModifiers[key];
}

void cToneMap::eraseModifier(uint32_t key) {
    mModifiers.erase(key);
}

// Precomputes the constant products of the curve (x(ax + cb) + de) / (x(ax + b) + df) - e/f.
// mToeDenominator must not be 0, because e/f is taken on its own.
void cToneMap::fillParams(float out[kParamFloats]) const {
    const float a = mShoulderStrength, b = mLinearStrength, c = mLinearAngle;
    const float d = mToeStrength, e = mToeNumerator, f = mToeDenominator, w = mLinearWhite;
    out[0] = a;
    out[1] = b;
    out[2] = c * b;
    out[3] = d * e;
    out[4] = d * f;
    out[5] = e / f;
    // The curve's value at mLinearWhite; the default settings give 0.6415 / 1.3725 - 0.0667, about
    // 0.401.
    out[6] = ((w * (a * w + c * b) + d * e) / (w * (a * w + b) + d * f)) - e / f;
    out[7] = getExposure();
    out[8] = mBloom.mContrast;
    // A disabled bloom gets power 0 here, whatever mPower holds.
    out[9] = mBloom.isEnabled() ? mBloom.mPower : 0.0f;
}

void cToneMap::render() {
    if (mbEnabled == 0 || !filterpass::hasGpu()) return;
    sRenderer* renderer = sRenderer::get();
    Zarnik::CRenderTarget* scene = filterpass::sceneTarget();
    if (!renderer || !scene) return;
    Zarnik::CRenderTarget* copy = renderer->getWorkTarget(0).get();
    if (!copy) return;
    renderer->fitTarget(copy, 0, false);
    // The pass draws into the scene, so it has to read the picture from a copy.
    filterpass::copy(copy, *scene);
    bool bloomRan = false;
    if (mBloom.isEnabled() && configBloom() != 0) {
        // The first complete run brings the count to 1 and the scene is left as it was; from the
        // second on the tone map is drawn.
        bloomRan = mBloom.process(*copy);
        // The bloom's first frames are not yet worth adding.
        if (mBloom.getFramesRendered() < 2) return;
    }
    float params[kParamFloats];
    fillParams(params);
    filterpass::bindTarget(scene);
    if (!filterpass::applyShader(kToneShader, mBlendMode)) return;
    filterpass::setBuffer(kToneBuffer, 1, params, sizeof(params));
    copy->bindPs(0);
    const sGraphics* graphics = sGraphics::get();
    const Zarnik::CViewBase* bloom = bloomRan ? mBloom.getTargetB().get() : nullptr;
    // When no bloom was made, black takes its slot, so the shader does not read a texture left
    // there by an earlier draw.
    if (!bloom && graphics) bloom = graphics->getTexture(kBlackTexture);
    if (bloom) bloom->bindPs(1);
    Zarnik::drawFullScreen();
}

std::string cToneMap::makeExportLine() const {
    // The values are told apart by position alone, so their order matters.
    return formatString("eftToneMap_setting( %0.3f, %0.3f, %0.3f, %0.3f, %0.3f, %0.3f, %0.3f, %0.3f );",
                        mExposure, mShoulderStrength, mLinearStrength, mLinearAngle, mToeStrength,
                        mToeNumerator, mToeDenominator, mLinearWhite);
}

void cToneMap::exportToClipboard() {
    exportLine(makeExportLine());
}

std::array<iFilter::JSON_FIELD_T, 8> cToneMap::jsonFields() {
    // The entries point into this object, so reading writes straight to the members and the array
    // must not outlive it.
    return {{{"mExposure", &mExposure, 1},
             {"mShoulderStrength", &mShoulderStrength, 1},
             {"mLinearStrength", &mLinearStrength, 1},
             {"mLinearAngle", &mLinearAngle, 1},
             {"mToeStrength", &mToeStrength, 1},
             {"mToeNumerator", &mToeNumerator, 1},
             {"mToeDenominator", &mToeDenominator, 1},
             {"mLinearWhite", &mLinearWhite, 1}}};
}

bool cToneMap::readJson(const picojson::object& members) {
    return readJsonBlock(members, "ToneMap", jsonFields());
}

void cToneMap::writeJson(std::string& out, uint8_t depth) {
    writeJsonBlock(out, "ToneMap", depth, jsonFields());
}

}  // namespace Vx
