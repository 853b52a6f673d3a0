#include "widget/tHudGauss.h"

#include <algorithm>
#include <cmath>

#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "file/cFileContents.h"
#include "graphics/cTexture.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// The layout height every HUD is authored in.
constexpr float kHudScreenHeight = 720.0f;

const char* const kSizeKeys[2] = {"mRenderTargetSize[0]", "mRenderTargetSize[1]"};

}  // namespace

tHudGauss::~tHudGauss() = default;

void tHudGauss::createTargets(uint16_t width, uint16_t height) {
    // The device refuses empty textures and cannot hold every 16-bit size; a panel never needs
    // more than a 4K screen's width.
    uint16_t size[2] = {width, height};
    for (uint16_t& s : size) {
        if (s >= 1 && s <= kMaxTargetSize) continue;
        const uint16_t fixed = s == 0 ? uint16_t{1} : kMaxTargetSize;
        VX_WARNING("tHudGauss::createTargets: target size %u outside 1-%u, %u used (%s)",
                   static_cast<unsigned>(s), static_cast<unsigned>(kMaxTargetSize),
                   static_cast<unsigned>(fixed), mName.c_str());
        s = fixed;
    }
    width = size[0];
    height = size[1];
    mpImageTarget = Zarnik::createRenderTarget(width, height, 0, 7, 1, 1);
    mpWorkTarget = Zarnik::createRenderTarget(width, height, 0, 7, 1, 1);
    // New targets hold nothing yet: the next render captures.
    mLastDispersion = -1.0f;
}

uint16_t tHudGauss::calcTargetSize(uint16_t stored, float units, float pixelsPerUnit) {
    if (stored != 0) return stored;
    const float pixels = pixelsPerUnit * units;
    // Truncated to 16 bits as the stored sizes are; a size that is not a number is none.
    const auto s = static_cast<uint16_t>(
        std::isfinite(pixels) && pixels > 0.0f ? static_cast<uint32_t>(std::min(pixels, 65535.0f)) : 0u);
    if (s <= 16) return 16;
    uint32_t size = 32;
    while (size < s) size <<= 1;
    // Above 32768 the next power does not fit 16 bits: the largest one does.
    return static_cast<uint16_t>(std::min<uint32_t>(size, 32768u));
}

float tHudGauss::targetPixelsPerUnit() {
    const sGraphics* graphics = sGraphics::get();
    int32_t height = graphics ? graphics->getRenderHeight() : 0;
    if (height <= 0) height = static_cast<int32_t>(Zarnik::INITIALIZE_PARAM_T{}.height);
    return static_cast<float>(height) / kHudScreenHeight;
}

void tHudGauss::resolveSource() {
    const sTexture* textures = sTexture::get();
    mpSource = mSrcTextureHash != 0 && textures ? textures->getTextureView(mSrcTextureHash) : nullptr;
}

void tHudGauss::updateA() {
    tHudTexture::updateA();
    mFilter.mDispersion = mDispersion.mCurrent;
    mDispersion.update(getFrameDelta());
}

bool tHudGauss::isDrawable() const {
    return tHudTexture::isDrawable() && mpImageTarget && mpWorkTarget;
}

void tHudGauss::capture(float dispersion) {
    Zarnik::CURRENT_STATE_T& current = Zarnik::getCurrentState();
    Zarnik::CRenderTarget* color = current.colorTarget;
    Zarnik::CDepthTarget* depth = current.depthTarget;
    const auto& data = mpImageTarget->getRenderTargetData();
    const auto width = static_cast<uint32_t>(std::max(data->getWidth(), 0));
    const auto height = static_cast<uint32_t>(std::max(data->getHeight(), 0));
    // The copy shader with blend "None" over the whole target, default depth and rasterizer
    // states; the blit binds the current targets again itself.
    constexpr int32_t kCopyShader = 4;
    if (mpSource) {
        Zarnik::blit(mpImageTarget.get(), width, height, *mpSource, kCopyShader);
    } else {
        const Zarnik::CRenderTarget* scene = color ? color : Zarnik::getBackBuffer().get();
        if (scene) Zarnik::blit(mpImageTarget.get(), width, height, *scene, kCopyShader);
    }
    if (dispersion >= kMinDispersion) {
        // The blur uses the strength being recorded, so the image always matches the value
        // the next frame compares with.
        mFilter.mDispersion = dispersion;
        static constexpr float kPositions[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
        static constexpr float kTexcoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        const float extent[2] = {static_cast<float>(width) * 3.0f * mGaussScale,
                                 static_cast<float>(height) * 3.0f * mGaussScale};
        mFilter.blur(mpImageTarget.get(), mpImageTarget.get(), mpWorkTarget.get(), kPositions, kTexcoords,
                     extent);
    }
    Zarnik::setRenderTarget(color, depth);
    mLastDispersion = dispersion;
    ++mCaptureCount;
}

void tHudGauss::render() {
    if (!mpImageTarget || !mpWorkTarget) return;
    cTextureInfo& base = mLayers[LAYER_BASE];
    // The picture is the panel's own: the base layer never names a texture file.
    base.mIds.fill(0);
    const float dispersion = mDispersion.mCurrent;
    const bool direct = mpSource && dispersion < kMinDispersion;
    if (!direct && std::fabs(mLastDispersion - dispersion) >= kMinDispersion && Zarnik::hasGpuContext() &&
        Zarnik::isMainThread()) {
        capture(dispersion);
        // The capture left default states: the HUD's depth and rasterizer states again (the
        // HUD target, when the widget draws into it, is bound again by the capture itself).
        if (mHudF & HUDF_ZTEST) {
            const bool write = mBlend == 2 && (mHudF & HUDF_NOZWRITE) == 0;
            Zarnik::setDepthStencilState(write ? 3 : 1);
        } else {
            Zarnik::setDepthStencilState(0);
        }
        Zarnik::setRasterizerState(0);
    }
    base.mpView = direct ? mpSource : mpImageTarget.get();
    tHudTexture::render();
    // Not a layer of the layout: nothing of it is written back.
    base.mpView = nullptr;
}

void tHudGauss::reloadTextures() {
    tHudTexture::reloadTextures();
    resolveSource();
}

void tHudGauss::collectTexturePaths(std::vector<std::string>& list) {
    tHudTexture::collectTexturePaths(list);
    const sTexture* textures = sTexture::get();
    const cTexture* texture =
        textures && mSrcTextureHash != 0 ? textures->findTexture(mSrcTextureHash) : nullptr;
    if (!texture || !texture->getEntry()) return;
    const std::string& path = texture->getEntry()->getPath().getFullPath();
    if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
}

void tHudGauss::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    tHudTexture::writeJson(text, depth, inner);
    for (uint32_t i = 0; i < 2; ++i) {
        if (mRenderTargetSize[i] != 0) jsonWriteU16(text, kSizeKeys[i], mRenderTargetSize[i], depth, ",");
    }
    if (mDispersion.mCurrent != 0.0f)
        jsonWriteFloat(text, "GaussDispersion", mDispersion.mCurrent, depth, ",");
    if (mGaussScale != 1.0f) jsonWriteFloat(text, "mGaussScale", mGaussScale, depth, ",");
    if (mSrcTextureHash != 0) jsonWriteU32(text, "mSrcTextureHash", mSrcTextureHash, depth, ",");
}

void tHudGauss::readJson(const picojson::object& object) {
    tHudTexture::readJson(object);
    for (uint32_t i = 0; i < 2; ++i) {
        int16_t size = 0;
        if (jsonGetS16(size, object, kSizeKeys[i])) mRenderTargetSize[i] = static_cast<uint16_t>(size);
    }
    float dispersion = 0.0f;
    if (jsonGetFloat(dispersion, object, "GaussDispersion")) mDispersion.setValue(dispersion);
    jsonGetFloat(mGaussScale, object, "mGaussScale");
    if (jsonGetU32(mSrcTextureHash, object, "mSrcTextureHash")) resolveSource();
    if (mSrcTextureHash != 0 && !mpSource)
        VX_WARNING("tHudGauss::readJson: no texture 0x%08x, the panel blurs the scene (%s)", mSrcTextureHash,
                   mName.c_str());
    const float perUnit = targetPixelsPerUnit();
    createTargets(calcTargetSize(mRenderTargetSize[0], mWidth, perUnit),
                  calcTargetSize(mRenderTargetSize[1], mHeight, perUnit));
}

}  // namespace Vx
