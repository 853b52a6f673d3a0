#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Zarnik {

class CViewBase;

// What every texture that shaders read has in common: the format variant (1 linear,
// 2 sRGB, 3 typeless), the size, the GPU formats of the three variants (0 where there is
// none) and the GPU texture. Asked for off the main thread, the texture is made on the main
// thread at its first use.
class CTextureData {
public:
    CTextureData() = default;
    virtual ~CTextureData();
    CTextureData(const CTextureData&) = delete;
    CTextureData& operator=(const CTextureData&) = delete;

    int32_t getVariant() const { return mVariant; }
    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    // The GPU texture, made here first when it was asked for off the main thread; 0 while
    // it does not exist.
    uint32_t getTexture() const;
    // The GPU format of a variant (0 means the data's own); falls back to the linear one.
    uint32_t getFormat(int32_t variant) const;
    // The GPU texture kind (2D, 2D array, cube ...), its storage format, mip levels and
    // array layers.
    uint32_t getTarget() const { return mTarget; }
    uint32_t getStorageFormat() const { return mStorageFormat; }
    uint32_t getLevels() const { return mLevels; }
    uint32_t getLayers() const { return mLayers; }
    // Counts the textures made for this data, so views notice a new one.
    uint32_t getGeneration() const { return mGeneration; }
    // The views made on this data (the list a resize walks).
    size_t getViewCount() const;

protected:
    // Makes the texture of the current size now, or records it for the main thread.
    // Throws CGraphicsException "ID3D11Device::CreateTexture2D is failed." for a size that
    // is not positive, and when the GPU refuses the texture.
    void requestTexture(uint32_t target, uint32_t format, uint32_t layers, uint32_t levels = 1);
    // Releases the texture and every view's own texture view.
    void releaseTexture();
    // Makes the GPU texture of a request (main thread); the default makes empty storage.
    virtual uint32_t makeGpuTexture() const;

    int32_t mVariant = 1;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint32_t mFormats[3] = {};
    mutable uint32_t mTexture = 0;

private:
    friend class CViewBase;
    void makePendingTexture() const;
    void attachView(CViewBase* view);
    void detachView(CViewBase* view);

    uint32_t mTarget = 0;
    uint32_t mStorageFormat = 0;
    uint32_t mLayers = 1;
    uint32_t mLevels = 1;
    mutable uint32_t mGeneration = 0;
    mutable bool mbPending = false;
    mutable std::mutex mViewsMutex;
    std::vector<CViewBase*> mViews;
};

// A colour texture that can be drawn into. Families: 0 and 1 RGBA8 (with an sRGB variant),
// 2 RGBA16F, 3 RGBA32F, 4 R8, 5 RG8, 6 R32F.
class CRenderTargetData : public CTextureData {
public:
    // Throws CGraphicsException "ID3D11Device::CreateTexture2D is failed." when the GPU
    // refuses the texture. An unknown family is taken as family 0.
    CRenderTargetData(int32_t width, int32_t height, int32_t family, int32_t variant);

    int32_t getFamily() const { return mFamily; }
    // A new texture of the new size; every target on this data stays valid.
    void resize(int32_t width, int32_t height);

private:
    void createTexture();

    int32_t mFamily;
};

// Depth (24 bits) and stencil (8 bits), readable by shaders as depth.
class CDepthTargetData : public CTextureData {
public:
    CDepthTargetData(int32_t width, int32_t height, uint32_t arraySize = 1);

    uint32_t getArraySize() const { return mArraySize; }
    void resize(int32_t width, int32_t height);

private:
    void createTexture();

    uint32_t mArraySize;
};

// The part every view has: a readable texture with its sampler (made on the main thread at
// its first use when the view is asked for elsewhere). A view in another format than the
// data's storage (the linear view of sRGB data) or of one array slice reads through a GPU
// texture view of the data's immutable storage, kept in the data's view list and made anew
// after a resize; a family-1 target viewed with another variant reads nothing.
class CViewBase {
public:
    CViewBase(CTextureData* data, int32_t variant, int32_t slice, int32_t filter, int32_t addressU,
              int32_t addressV, int32_t addressW, int32_t border);
    virtual ~CViewBase();
    CViewBase(const CViewBase&) = delete;
    CViewBase& operator=(const CViewBase&) = delete;

    CTextureData* getData() const { return mData; }
    int32_t getVariant() const { return mVariant; }
    int32_t getSlice() const { return mSlice; }
    // The GPU sampler, made here first when the view was asked for off the main thread.
    uint32_t getSampler() const;
    // The sampler's indices: 0 filter, 1-3 address U, V, W, 4 border colour.
    int32_t getSamplerIndex(int32_t which) const { return which >= 0 && which < 5 ? mSamplerDesc[which] : 0; }

    // The texture shaders read through this view: the data's texture, the view's own
    // texture view, or 0 when the view has none.
    uint32_t getShaderTexture() const;
    // Whether the view reads through a texture view of its own.
    bool needsOwnView() const;
    // Whether the view can be read at all (family 1 in another variant cannot).
    bool hasShaderView() const;

    // Binds the texture and sampler to a pixel-shader slot (texture unit = slot).
    void bindPs(uint32_t slot) const;
    void bindVsGs(uint32_t slot) const { bindPs(slot); }

protected:
    friend class CTextureData;
    // The own texture view goes with the data's texture; made anew on the next read.
    void releaseOwnView() const;
    // Makes the own texture view now when the data's texture exists (main thread).
    void makeOwnView() const;

    CTextureData* mData;
    int32_t mVariant;
    int32_t mSlice;
    mutable uint32_t mSampler = 0;
    mutable uint32_t mOwnView = 0;
    mutable uint32_t mOwnViewGeneration = 0;

private:
    // The sampler's indices, kept for a sampler made later.
    int32_t mSamplerDesc[5];
};

class CDepthTarget;

class CRenderTarget : public CViewBase {
public:
    CRenderTarget(std::shared_ptr<CRenderTargetData> data, int32_t variant, int32_t filter, int32_t addressU,
                  int32_t addressV);
    ~CRenderTarget() override;

    const std::shared_ptr<CRenderTargetData>& getRenderTargetData() const { return mDataShared; }
    const std::shared_ptr<CDepthTarget>& getDepthTarget() const { return mDepthTarget; }
    void setDepthTarget(std::shared_ptr<CDepthTarget> depth) { mDepthTarget = std::move(depth); }

    // The texture as RGBA8 rows, top row first (4 bytes a pixel). False when the target is
    // not an RGBA8 target or the GPU refuses.
    bool readPixels(std::vector<uint8_t>& rgba) const;
    // Writes the texture to a PNG file (path in UTF-8, relative to the working folder): RGBA8
    // targets (sRGB ones too, bytes unchanged) as 8 bits a channel, RGBA16F targets as 16
    // bits a channel (halves clamped to [0, 1]). False, with no file written, for any other
    // format or when reading or writing fails. Main thread only.
    bool saveAsPng(const char* path) const;

private:
    std::shared_ptr<CRenderTargetData> mDataShared;
    std::shared_ptr<CDepthTarget> mDepthTarget;
};

class CDepthTarget : public CViewBase {
public:
    CDepthTarget(std::shared_ptr<CDepthTargetData> data, int32_t slice, int32_t filter, int32_t addressU,
                 int32_t addressV, int32_t border);
    ~CDepthTarget() override;

    const std::shared_ptr<CDepthTargetData>& getDepthTargetData() const { return mDataShared; }

private:
    std::shared_ptr<CDepthTargetData> mDataShared;
};

// The scene depth copied into a readable colour texture (R32F, family 6) that can be drawn
// into, so a shader can write depth into it as colour.
class CCapturedDepthTextureData : public CRenderTargetData {
public:
    CCapturedDepthTextureData(int32_t width, int32_t height) : CRenderTargetData(width, height, 6, 1) {}
    // A new texture of the size; every view on this data stays valid.
    void create(int32_t width, int32_t height) { resize(width, height); }
};

// The readable view of captured depth: linear filter, clamped in U, V and W.
class CCapturedDepthTexture : public CRenderTarget {
public:
    explicit CCapturedDepthTexture(std::shared_ptr<CCapturedDepthTextureData> data)
        : CRenderTarget(data, 1, 7, 1, 1), mCapturedData(std::move(data)) {}

    const std::shared_ptr<CCapturedDepthTextureData>& getCapturedData() const { return mCapturedData; }

private:
    std::shared_ptr<CCapturedDepthTextureData> mCapturedData;
};

// A target of its own data: data variant (sRGB when the back buffer is), all slices,
// address W clamp, border colour 0.
std::shared_ptr<CRenderTarget> createRenderTarget(int32_t width, int32_t height, int32_t family,
                                                  int32_t filter, int32_t addressU, int32_t addressV);
// Array size 1, linear filter, clamped.
std::shared_ptr<CDepthTarget> createDepthTarget(int32_t width, int32_t height);

}  // namespace Zarnik
