/*
 * Owns the GPU textures behind colour and depth targets and the views through which shaders read
 * them. A data object records size and format and makes its texture at once if the GPU can be used
 * now, otherwise on the first getTexture call that can. Views register with their data, so a
 * resize or destruction can drop their own GL views, and a generation counter tells them when the
 * texture was replaced. GL names are deleted through runOnMainThread, so releasing them is not
 * tied to the calling thread. A mutex guards the list of views.
 */
#include "device/RenderTarget.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "device/Device.h"
#include "device/GlCheck.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/Sampler.h"

namespace Zarnik {

namespace {

constexpr const char* kCreateTextureFailed = "ID3D11Device::CreateTexture2D is failed.";

// The formats of variants 1, 2 and 3, in that order. A 0 means the family lacks the variant, and
// getFormat then answers with the linear format.
struct FAMILY_T {
    GLenum linear, srgb, typeless;
};

// Indexed by family. The range check in the CRenderTargetData constructor uses the literal 7, so
// it must change together with the number of rows.
const FAMILY_T kFamilies[] = {
    {GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA8},
    {GL_RGBA8, GL_SRGB8_ALPHA8, 0},
    {GL_RGBA16F, 0, 0},
    {GL_RGBA32F, 0, 0},
    {GL_R8, 0, 0},
    {GL_RG8, 0, 0},
    {GL_R32F, 0, 0},
};

GLuint makeTexture(GLenum target, GLenum format, int32_t width, int32_t height, uint32_t layers) {
    checkGlThread("makeTexture");
    if (!hasGpuContext() || width <= 0 || height <= 0) throwGl(kCreateTextureFailed, GL_INVALID_VALUE);
    // Errors left by earlier calls are dropped first, so the check below reports only this
    // texture's creation.
    clearGlErrors();
    GLuint texture = 0;
    glCreateTextures(target, 1, &texture);
    if (texture == 0) throwGl(kCreateTextureFailed, glGetError());
    // glTextureStorage allocates immutable storage, which glTextureView in makeOwnView requires of
    // its source.
    if (target == GL_TEXTURE_2D_ARRAY) {
        glTextureStorage3D(texture, 1, format, width, height, static_cast<GLsizei>(layers));
    } else {
        glTextureStorage2D(texture, 1, format, width, height);
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        throwGl(kCreateTextureFailed, error);
    }
    return texture;
}

}  // namespace

// When a target holds the last reference, its mDataShared member is destroyed before its CViewBase
// part, so this runs while the view is still listed. Clearing mData makes ~CViewBase skip
// detachView on the dead object. releaseTexture takes and frees the mutex itself, so it must be
// called before the lock here.
CTextureData::~CTextureData() {
    releaseTexture();
    // Views still listed are being destroyed themselves (their shared reference was the
    // last one): they must not reach back into this data.
    std::lock_guard<std::mutex> lock(mViewsMutex);
    for (CViewBase* view : mViews) view->mData = nullptr;
    mViews.clear();
}

// Variant 0 means the data's own variant. For example, family 2 with variant 2 finds 0 in the
// table and yields GL_RGBA16F.
uint32_t CTextureData::getFormat(int32_t variant) const {
    if (variant == 0) variant = mVariant;
    const uint32_t format = variant >= 1 && variant <= 3 ? mFormats[variant - 1] : 0;
    return format != 0 ? format : mFormats[0];
}

uint32_t CTextureData::getTexture() const {
    if (mbPending && canMakeGpuObjectNow()) makePendingTexture();
    return mTexture;
}

size_t CTextureData::getViewCount() const {
    std::lock_guard<std::mutex> lock(mViewsMutex);
    return mViews.size();
}

void CTextureData::attachView(CViewBase* view) {
    std::lock_guard<std::mutex> lock(mViewsMutex);
    mViews.push_back(view);
}

void CTextureData::detachView(CViewBase* view) {
    std::lock_guard<std::mutex> lock(mViewsMutex);
    std::erase(mViews, view);
}

// Stores the request before trying to fulfil it, so a call made while no GPU object can be created
// is completed later by getTexture. A size of zero or less is reported before anything becomes
// pending.
void CTextureData::requestTexture(uint32_t target, uint32_t format, uint32_t layers, uint32_t levels) {
    if (mWidth <= 0 || mHeight <= 0) throwGl(kCreateTextureFailed, GL_INVALID_VALUE);
    mTarget = target;
    mStorageFormat = format;
    mLayers = layers;
    mLevels = levels == 0 ? 1 : levels;
    mbPending = true;
    if (canMakeGpuObjectNow()) {
        makePendingTexture();
        // A resize makes the views of every attached view again at once.
        std::lock_guard<std::mutex> lock(mViewsMutex);
        // makeOwnView calls back into getTexture and getGeneration, which do not take mViewsMutex;
        // locking it there would deadlock.
        for (CViewBase* view : mViews) view->makeOwnView();
    }
}

uint32_t CTextureData::makeGpuTexture() const {
    return makeTexture(mTarget, mStorageFormat, mWidth, mHeight, mLayers);
}

// The pending flag is cleared last, so if creation throws, the next getTexture tries again. The
// new generation marks views of the old texture as stale.
void CTextureData::makePendingTexture() const {
    mTexture = makeGpuTexture();
    ++mGeneration;
    mbPending = false;
}

void CTextureData::releaseTexture() {
    {
        // Views go first because a GL texture view keeps the shared storage alive even after the
        // original texture name is deleted.
        std::lock_guard<std::mutex> lock(mViewsMutex);
        for (CViewBase* view : mViews) view->releaseOwnView();
    }
    mbPending = false;
    const GLuint texture = mTexture;
    mTexture = 0;
    if (texture == 0 || !hasGpuContext()) return;
    // The name is captured by value, as this object may be gone by the time the deletion runs.
    runOnMainThread([texture] {
        if (hasGpuContext()) glDeleteTextures(1, &texture);
    });
}

CRenderTargetData::CRenderTargetData(int32_t width, int32_t height, int32_t family, int32_t variant)
    : mFamily(family >= 0 && family < 7 ? family : 0) {
    mVariant = variant >= 1 && variant <= 3 ? variant : 1;
    mWidth = width;
    mHeight = height;
    mFormats[0] = kFamilies[mFamily].linear;
    mFormats[1] = kFamilies[mFamily].srgb;
    mFormats[2] = kFamilies[mFamily].typeless;
    createTexture();
}

void CRenderTargetData::createTexture() {
    requestTexture(GL_TEXTURE_2D, getFormat(mVariant), 1);
}

// Keeps the same data object, so attached views stay registered and move to the new texture. The
// old texture is released before the size changes.
void CRenderTargetData::resize(int32_t width, int32_t height) {
    releaseTexture();
    mWidth = width;
    mHeight = height;
    createTexture();
}

CDepthTargetData::CDepthTargetData(int32_t width, int32_t height, uint32_t arraySize)
    : mArraySize(arraySize == 0 ? 1 : arraySize) {
    mVariant = 1;
    mWidth = width;
    mHeight = height;
    mFormats[0] = GL_DEPTH24_STENCIL8;
    createTexture();
}

void CDepthTargetData::createTexture() {
    // Only more than one layer makes an array texture, and views decide by this target whether
    // their slice counts.
    requestTexture(mArraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, GL_DEPTH24_STENCIL8, mArraySize);
}

void CDepthTargetData::resize(int32_t width, int32_t height) {
    releaseTexture();
    mWidth = width;
    mHeight = height;
    createTexture();
}

// Registers with the data and makes the sampler and view now if possible; otherwise getSampler and
// getShaderTexture make them on first use.
CViewBase::CViewBase(CTextureData* data, int32_t variant, int32_t slice, int32_t filter, int32_t addressU,
                     int32_t addressV, int32_t addressW, int32_t border)
    : mData(data),
      mVariant(variant == 0 && data ? data->getVariant() : variant),
      mSlice(slice),
      mSamplerDesc{filter, addressU, addressV, addressW, border} {
    if (mData) mData->attachView(this);
    if (canMakeGpuObjectNow()) {
        getSampler();
        makeOwnView();
    }
}

CViewBase::~CViewBase() {
    if (mData) mData->detachView(this);
    releaseOwnView();
    deleteSampler(mSampler);
}

// A family 1 target can be read only in its own variant: created with variant 1 and viewed as
// variant 2, it gives shaders texture 0.
bool CViewBase::hasShaderView() const {
    const auto* target = dynamic_cast<const CRenderTargetData*>(mData);
    return !(target && target->getFamily() == 1 && mVariant != target->getVariant());
}

// The data's texture serves directly unless the view reinterprets the format, such as GL_RGBA8
// over GL_SRGB8_ALPHA8 storage, or picks one slice of an array.
bool CViewBase::needsOwnView() const {
    if (!mData) return false;
    const bool otherFormat = mData->getFormat(mVariant) != mData->getStorageFormat();
    const bool oneSlice = mSlice >= 0 && mData->getTarget() == GL_TEXTURE_2D_ARRAY;
    return otherFormat || oneSlice;
}

void CViewBase::releaseOwnView() const {
    const GLuint view = mOwnView;
    mOwnView = 0;
    if (view == 0 || !hasGpuContext()) return;
    runOnMainThread([view] {
        if (hasGpuContext()) glDeleteTextures(1, &view);
    });
}

void CViewBase::makeOwnView() const {
    if (!mData || !hasShaderView() || !needsOwnView() || !canMakeGpuObjectNow()) return;
    // Must come before the generation check, because getTexture may create the pending texture and
    // advance the generation.
    const GLuint texture = mData->getTexture();
    if (texture == 0) return;
    if (mOwnView != 0 && mOwnViewGeneration == mData->getGeneration()) return;
    releaseOwnView();
    const bool oneSlice = mSlice >= 0 && mData->getTarget() == GL_TEXTURE_2D_ARRAY;
    const GLuint firstLayer = oneSlice ? static_cast<GLuint>(mSlice) : 0;
    // A single slice is still viewed as an array, now one layer deep, so the shader addresses it
    // as layer 0.
    const GLuint layers = oneSlice ? 1 : mData->getLayers();
    if (oneSlice && firstLayer >= mData->getLayers()) return;
    clearGlErrors();
    GLuint view = 0;
    // glTextureView needs a name that has no target yet, so glGenTextures is used here and not
    // glCreateTextures.
    glGenTextures(1, &view);
    glTextureView(view, mData->getTarget(), texture, mData->getFormat(mVariant), 0, mData->getLevels(),
                  firstLayer, layers);
    if (glGetError() != GL_NO_ERROR) {
        // Formats of different sizes cannot share storage: the view reads nothing.
        glDeleteTextures(1, &view);
        return;
    }
    mOwnView = view;
    mOwnViewGeneration = mData->getGeneration();
}

uint32_t CViewBase::getShaderTexture() const {
    if (!mData || !hasShaderView()) return 0;
    const uint32_t texture = mData->getTexture();
    if (texture == 0 || !needsOwnView()) return texture;
    makeOwnView();
    return mOwnView;
}

// The sampler does not depend on the texture, so it is made once and survives resizes.
uint32_t CViewBase::getSampler() const {
    if (mSampler == 0 && canMakeGpuObjectNow()) {
        mSampler = createSampler(mSamplerDesc[0], mSamplerDesc[1], mSamplerDesc[2], mSamplerDesc[3],
                                 mSamplerDesc[4]);
    }
    return mSampler;
}

void CViewBase::bindPs(uint32_t slot) const {
    checkGlThread("CViewBase::bindPs");
    glBindTextureUnit(slot, getShaderTexture());
    glBindSampler(slot, getSampler());
}

// The base is initialised before the member, so it takes the raw pointer while the parameter still
// owns the data; only then is the data moved.
CRenderTarget::CRenderTarget(std::shared_ptr<CRenderTargetData> data, int32_t variant, int32_t filter,
                             int32_t addressU, int32_t addressV)
    : CViewBase(data.get(), variant, -1, filter, addressU, addressV, 1, 0), mDataShared(std::move(data)) {}

CRenderTarget::~CRenderTarget() {
    // A destroyed target must not stay bound by address.
    CURRENT_STATE_T& current = getCurrentState();
    if (current.colorTarget == this) current.colorTarget = nullptr;
}

// Returns false without touching the vector for formats other than the two 8-bit RGBA ones. Four
// bytes a pixel fit the default pack alignment, so rows have no padding: 64 by 32 pixels give 8192
// bytes.
bool CRenderTarget::readPixels(std::vector<uint8_t>& rgba) const {
    if (!mDataShared || !canMakeGpuObjectNow()) return false;
    const GLenum format = mDataShared->getFormat(mVariant);
    if (format != GL_RGBA8 && format != GL_SRGB8_ALPHA8) return false;
    const size_t size = static_cast<size_t>(mDataShared->getWidth()) * mDataShared->getHeight() * 4;
    rgba.resize(size);
    clearGlErrors();
    glGetTextureImage(mDataShared->getTexture(), 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(size),
                      rgba.data());
    return glGetError() == GL_NO_ERROR;
}

CDepthTarget::CDepthTarget(std::shared_ptr<CDepthTargetData> data, int32_t slice, int32_t filter,
                           int32_t addressU, int32_t addressV, int32_t border)
    : CViewBase(data.get(), 1, slice, filter, addressU, addressV, 1, border), mDataShared(std::move(data)) {}

// Clears the current depth target if it is this one, since the record holds a plain pointer.
CDepthTarget::~CDepthTarget() {
    CURRENT_STATE_T& current = getCurrentState();
    if (current.depthTarget == this) current.depthTarget = nullptr;
}

std::shared_ptr<CRenderTarget> createRenderTarget(int32_t width, int32_t height, int32_t family,
                                                  int32_t filter, int32_t addressU, int32_t addressV) {
    // The data picks the sRGB variant when isSrgb() says so, and view variant 0 below follows it,
    // so the target needs no GL view of its own.
    auto data = std::make_shared<CRenderTargetData>(width, height, family, isSrgb() ? 2 : 1);
    return std::make_shared<CRenderTarget>(std::move(data), 0, filter, addressU, addressV);
}

std::shared_ptr<CDepthTarget> createDepthTarget(int32_t width, int32_t height) {
    auto data = std::make_shared<CDepthTargetData>(width, height, 1);
    return std::make_shared<CDepthTarget>(std::move(data), -1, 7, 1, 1, 0);
}

}  // namespace Zarnik
