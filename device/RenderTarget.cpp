#include "device/RenderTarget.h"

#include <epoxy/gl.h>

#include "device/Device.h"
#include "device/GlCheck.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/Sampler.h"

namespace Zarnik {

namespace {

constexpr const char* kCreateTextureFailed = "ID3D11Device::CreateTexture2D is failed.";

struct FAMILY_T {
    GLenum linear, srgb, typeless;
};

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
    clearGlErrors();
    GLuint texture = 0;
    glCreateTextures(target, 1, &texture);
    if (texture == 0) throwGl(kCreateTextureFailed, glGetError());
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

CTextureData::~CTextureData() {
    releaseTexture();
}

uint32_t CTextureData::getFormat(int32_t variant) const {
    if (variant == 0) variant = mVariant;
    const uint32_t format = variant >= 1 && variant <= 3 ? mFormats[variant - 1] : 0;
    return format != 0 ? format : mFormats[0];
}

uint32_t CTextureData::getTexture() const {
    if (mbPending && canMakeGpuObjectNow()) makePendingTexture();
    return mTexture;
}

void CTextureData::requestTexture(uint32_t target, uint32_t format, uint32_t layers) {
    if (mWidth <= 0 || mHeight <= 0) throwGl(kCreateTextureFailed, GL_INVALID_VALUE);
    mTarget = target;
    mStorageFormat = format;
    mLayers = layers;
    mbPending = true;
    if (canMakeGpuObjectNow()) makePendingTexture();
}

void CTextureData::makePendingTexture() const {
    mTexture = makeTexture(mTarget, mStorageFormat, mWidth, mHeight, mLayers);
    mbPending = false;
}

void CTextureData::releaseTexture() {
    mbPending = false;
    const GLuint texture = mTexture;
    mTexture = 0;
    if (texture == 0 || !hasGpuContext()) return;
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
    requestTexture(mArraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, GL_DEPTH24_STENCIL8, mArraySize);
}

void CDepthTargetData::resize(int32_t width, int32_t height) {
    releaseTexture();
    mWidth = width;
    mHeight = height;
    createTexture();
}

CViewBase::CViewBase(CTextureData* data, int32_t variant, int32_t slice, int32_t filter, int32_t addressU,
                     int32_t addressV, int32_t addressW, int32_t border)
    : mData(data),
      mVariant(variant == 0 && data ? data->getVariant() : variant),
      mSlice(slice),
      mSamplerDesc{filter, addressU, addressV, addressW, border} {
    if (canMakeGpuObjectNow()) getSampler();
}

CViewBase::~CViewBase() {
    deleteSampler(mSampler);
}

uint32_t CViewBase::getSampler() const {
    if (mSampler == 0 && canMakeGpuObjectNow()) {
        mSampler = createSampler(mSamplerDesc[0], mSamplerDesc[1], mSamplerDesc[2], mSamplerDesc[3],
                                 mSamplerDesc[4]);
    }
    return mSampler;
}

void CViewBase::bindPs(uint32_t slot) const {
    checkGlThread("CViewBase::bindPs");
    glBindTextureUnit(slot, mData ? mData->getTexture() : 0);
    glBindSampler(slot, getSampler());
}

CRenderTarget::CRenderTarget(std::shared_ptr<CRenderTargetData> data, int32_t variant, int32_t filter,
                             int32_t addressU, int32_t addressV)
    : CViewBase(data.get(), variant, -1, filter, addressU, addressV, 1, 0), mDataShared(std::move(data)) {}

CRenderTarget::~CRenderTarget() {
    // A destroyed target must not stay bound by address.
    CURRENT_STATE_T& current = getCurrentState();
    if (current.colorTarget == this) current.colorTarget = nullptr;
}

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

CDepthTarget::~CDepthTarget() {
    CURRENT_STATE_T& current = getCurrentState();
    if (current.depthTarget == this) current.depthTarget = nullptr;
}

std::shared_ptr<CRenderTarget> createRenderTarget(int32_t width, int32_t height, int32_t family,
                                                  int32_t filter, int32_t addressU, int32_t addressV) {
    auto data = std::make_shared<CRenderTargetData>(width, height, family, isSrgb() ? 2 : 1);
    return std::make_shared<CRenderTarget>(std::move(data), 0, filter, addressU, addressV);
}

std::shared_ptr<CDepthTarget> createDepthTarget(int32_t width, int32_t height) {
    auto data = std::make_shared<CDepthTargetData>(width, height, 1);
    return std::make_shared<CDepthTarget>(std::move(data), -1, 7, 1, 1, 0);
}

}  // namespace Zarnik
