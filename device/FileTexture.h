#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/RenderTarget.h"

namespace Zarnik {

// A texture image (.zktex): little-endian, offsets as below, texels already in the GPU's
// layout. The top bit of each 64-bit count is a flag and masked off.
//   0x00 u64 offset of a byte block kept with the texture, 0x08 u64 its size,
//   0x10 u64 offset of the descriptor D, 0x18 u64 its size (not read).
//   D+0x10 u32 format (linear back buffer), D+0x14 format (sRGB back buffer), D+0x18 the
//   typeless format, D+0x1C dimension (2 1D, 3 2D, 4 3D), D+0x20 width, D+0x24 height,
//   D+0x28 depth, D+0x2C array size (6 x cubes for cube maps), D+0x30 mip levels, D+0x34
//   cube flag byte, D+0x48 u64 offset (from D+0x48) of the subresource table, D+0x50 u64
//   entry count.
//   Entry (24 bytes, per array slice each mip from the largest): u32 row pitch, u32 slice
//   pitch (3D: per depth slice), u64 offset of the texels (from entry+0x08), u64 size (not
//   read).
namespace texture_image {
constexpr size_t kHeaderSize = 0x20;
constexpr size_t kDescriptorSize = 0x58;
constexpr size_t kEntrySize = 24;
constexpr uint32_t kDimension1D = 2;
constexpr uint32_t kDimension2D = 3;
constexpr uint32_t kDimension3D = 4;
}  // namespace texture_image

// A texel format the layer takes from images, by its DXGI number.
struct TEXTURE_FORMAT_T {
    uint32_t dxgi;
    uint32_t internalFormat;  // GPU internal format
    uint32_t format;          // upload format and type (0 for block formats)
    uint32_t type;
    uint32_t bytes;           // per texel, or per 4 x 4 block
    bool compressed;
};
// Null for a number outside the table: 2, 10, 28, 29, 41, 49, 61, 71, 72, 74, 75, 77, 78,
// 80, 83, 87, 91, 98, 99.
const TEXTURE_FORMAT_T* findTextureFormat(uint32_t dxgi);

// One subresource, with its place in the image and the bytes it needs there.
struct TEXTURE_SUBRESOURCE_T {
    uint32_t rowPitch = 0;
    uint32_t slicePitch = 0;
    uint64_t offset = 0;  // from the start of the image
    uint64_t bytes = 0;   // what the texels take from offset on, by the pitches
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t mip = 0;
    uint32_t slice = 0;
};

struct TEXTURE_IMAGE_T {
    uint64_t blockOffset = 0;
    uint64_t blockSize = 0;
    uint32_t formats[3] = {};
    uint32_t dimension = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t arraySize = 0;
    uint32_t mipLevels = 0;
    bool cube = false;
    std::vector<TEXTURE_SUBRESOURCE_T> subresources;
};

// Reads and checks an image for the format variant (1 linear, 2 sRGB): every offset,
// size, pitch and count against the image and the format's layout. Throws
// CGraphicsException "Unknown format texture." (code 13) for a bad dimension or a format
// outside the table, and the creation text of the dimension ("ID3D11Device::CreateTexture2D
// is failed." ...) for anything else that does not fit. Nothing is read past the image.
TEXTURE_IMAGE_T readTextureImage(const void* image, size_t size, int32_t variant);

// A texture made from an image: the data fields of every texture, the block the image
// carries, and the GPU texture with all its subresources. Made on another thread, it keeps
// a copy of the texels until the main thread makes the texture at its first use there (or
// at the next frame begin).
class CFileTextureData : public CTextureData {
public:
    // Throws as readTextureImage, and the creation text when the GPU refuses the texture.
    CFileTextureData(const void* image, size_t size);
    ~CFileTextureData() override;

    const std::vector<uint8_t>& getBlock() const { return mBlock; }
    uint32_t getDimension() const { return mDesc.dimension; }
    uint32_t getDepth() const { return mDesc.depth; }
    uint32_t getArraySize() const { return mDesc.arraySize; }
    uint32_t getMipLevels() const { return mDesc.mipLevels; }
    bool isCube() const { return mDesc.cube; }
    // Whether the texels still wait for the main thread.
    bool isPending() const { return !mPendingTexels.empty(); }

protected:
    uint32_t makeGpuTexture() const override;

private:
    uint32_t upload(const uint8_t* image) const;

    TEXTURE_IMAGE_T mDesc;
    std::vector<uint8_t> mBlock;
    // The image's texels, at the offsets of the descriptor, while the texture waits.
    mutable std::vector<uint8_t> mPendingTexels;
    mutable const uint8_t* mpSource = nullptr;
};

// A readable view of a file texture: the data's variant, all slices, border colour 0.
class CFileTexture : public CViewBase {
public:
    CFileTexture(std::shared_ptr<CFileTextureData> data, int32_t filter, int32_t addressU, int32_t addressV,
                 int32_t addressW);

    const std::shared_ptr<CFileTextureData>& getFileTextureData() const { return mDataShared; }

private:
    std::shared_ptr<CFileTextureData> mDataShared;
};

// The texture of an image; the image may be freed afterwards.
std::shared_ptr<CFileTextureData> createTexture(const void* image, size_t size);

}  // namespace Zarnik
