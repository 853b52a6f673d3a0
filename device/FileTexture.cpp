/*
 * Reads a texture image held in memory, checks it and makes an OpenGL texture from it.
 * readTextureImage turns the bytes into a description whose offsets are all checked against the
 * image size, and upload relies on those checks when it copies the texels. If a GPU object can be
 * made at once, the caller's image is read directly; otherwise the texels are copied and the
 * texture is made later on the main thread. The choice between linear and sRGB format is fixed at
 * construction and must come out the same in parsing and upload.
 */
#include "device/FileTexture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "device/CGraphicsException.h"
#include "device/Device.h"
#include "device/GlCheck.h"
#include "device/MainThread.h"

namespace Zarnik {

namespace {

using namespace texture_image;

constexpr const char* kUnknownFormat = "Unknown format texture.";
constexpr int32_t kUnknownFormatCode = 13;
// Drops the top bit of a stored 64-bit count or size.
constexpr uint64_t kCountMask = 0x7FFFFFFFFFFFFFFFull;
// Limits of the GPU's textures: larger sizes cannot be made, so they are refused before
// anything is read.
constexpr uint32_t kMaxSize = 16384;
constexpr uint32_t kMax3DSize = 2048;
constexpr uint32_t kMaxLayers = 2048;

// Columns: file format number, GL internal format, upload format and type, bytes per texel or per
// 4x4 block, and whether it is block-compressed. Compressed rows have no upload format or type
// because their upload calls take the internal format. 87 and 28 share GL_RGBA8 and differ just in
// the channel order of the source texels.
const TEXTURE_FORMAT_T kFormats[] = {
    {2, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false},
    {10, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false},
    {28, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false},
    {29, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false},
    {41, GL_R32F, GL_RED, GL_FLOAT, 4, false},
    {49, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, false},
    {61, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false},
    {71, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, true},
    {72, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, 0, 0, 8, true},
    {74, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, true},
    {75, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, 16, true},
    {77, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, true},
    {78, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, 16, true},
    {80, GL_COMPRESSED_RED_RGTC1, 0, 0, 8, true},
    {83, GL_COMPRESSED_RG_RGTC2, 0, 0, 16, true},
    {87, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false},
    {91, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false},
    {98, GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, 16, true},
    {99, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 0, 0, 16, true},
};

// Copied with memcpy because the offsets come from the image and need not be aligned. The bytes
// are taken in the host's order.
uint32_t readU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint64_t readU64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

const char* creationText(uint32_t dimension) {
    switch (dimension) {
        case kDimension1D:
            return "ID3D11Device::CreateTexture1D is failed.";
        case kDimension3D:
            return "ID3D11Device::CreateTexture3D is failed.";
        default:
            return "ID3D11Device::CreateTexture2D is failed.";
    }
}

// Reports a malformed image in the same way as a failed texture creation, although no GL call has
// been made yet.
[[noreturn]] void fail(uint32_t dimension) {
    throw CGraphicsException(creationText(dimension), GL_INVALID_VALUE);
}

// Whether [offset, offset + bytes) lies inside size, without overflow.
bool fits(uint64_t offset, uint64_t bytes, uint64_t size) {
    // The first test keeps size - offset from wrapping. Offset 90 with 20 bytes in a size of 100
    // fails, as just 10 remain.
    return offset <= size && bytes <= size - offset;
}

// A side stops at 1 while the longer ones go on shrinking: in a 256x4 texture, mip 3 is 32x1.
uint32_t mipSize(uint32_t size, uint32_t mip) {
    return std::max<uint32_t>(1, size >> mip);
}

// Rows of texels (or of blocks) and bytes of one such row.
void rowLayout(const TEXTURE_FORMAT_T& format, uint32_t width, uint32_t height, uint64_t& rowBytes,
               uint32_t& rows) {
    // Partial blocks count as whole ones: a 10x10 image with 8-byte blocks has 3 block rows of 3 *
    // 8 = 24 bytes.
    if (format.compressed) {
        rowBytes = static_cast<uint64_t>((width + 3) / 4) * format.bytes;
        rows = (height + 3) / 4;
    } else {
        rowBytes = static_cast<uint64_t>(width) * format.bytes;
        rows = height;
    }
}

GLenum glTarget(const TEXTURE_IMAGE_T& desc) {
    switch (desc.dimension) {
        case kDimension1D:
            return desc.arraySize > 1 ? GL_TEXTURE_1D_ARRAY : GL_TEXTURE_1D;
        case kDimension3D:
            return GL_TEXTURE_3D;
        default:
            // For cubes arraySize counts faces, so 6 is a single cube and 12 an array of two.
            if (desc.cube) return desc.arraySize > 6 ? GL_TEXTURE_CUBE_MAP_ARRAY : GL_TEXTURE_CUBE_MAP;
            return desc.arraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    }
}

}  // namespace

const TEXTURE_FORMAT_T* findTextureFormat(uint32_t dxgi) {
    for (const TEXTURE_FORMAT_T& format : kFormats) {
        if (format.dxgi == dxgi) return &format;
    }
    return nullptr;
}

// Returns a description of offsets into the image, not pointers, so it can be applied to a copy
// that starts at the same byte. Every malformed field throws, and no partial result is returned.
TEXTURE_IMAGE_T readTextureImage(const void* image, size_t size, int32_t variant) {
    const auto* bytes = static_cast<const uint8_t*>(image);
    TEXTURE_IMAGE_T desc;
    if (!bytes || size < kHeaderSize) fail(kDimension2D);
    desc.blockOffset = readU64(bytes);
    desc.blockSize = readU64(bytes + 0x08) & kCountMask;
    if (!fits(desc.blockOffset, desc.blockSize, size)) fail(kDimension2D);
    // The descriptor is found through an offset from the start of the image, while the table and
    // texel offsets further down are relative to their own fields.
    const uint64_t d = readU64(bytes + 0x10);
    if (!fits(d, kDescriptorSize, size)) fail(kDimension2D);
    const uint8_t* descriptor = bytes + d;
    desc.dimension = readU32(descriptor + 0x1C);
    if (desc.dimension < kDimension1D || desc.dimension > kDimension3D) {
        throw CGraphicsException(kUnknownFormat, kUnknownFormatCode);
    }
    for (int i = 0; i < 3; ++i) desc.formats[i] = readU32(descriptor + 0x10 + 4 * i);
    // Variant 2 falls back to the first format when the second is 0. The constructor and upload
    // repeat this choice; if they differed, the row sizes checked here would not match the ones
    // uploaded.
    const uint32_t used = variant == 2 && desc.formats[1] != 0 ? desc.formats[1] : desc.formats[0];
    const TEXTURE_FORMAT_T* format = findTextureFormat(used);
    if (!format) throw CGraphicsException(kUnknownFormat, kUnknownFormatCode);

    const uint32_t dim = desc.dimension;
    desc.width = readU32(descriptor + 0x20);
    // Sizes a dimension does not use are set to 1 whatever the image holds, so the checks and mip
    // arithmetic below serve all three dimensions.
    desc.height = dim == kDimension1D ? 1 : readU32(descriptor + 0x24);
    desc.depth = dim == kDimension3D ? readU32(descriptor + 0x28) : 1;
    desc.arraySize = dim == kDimension3D ? 1 : readU32(descriptor + 0x2C);
    desc.mipLevels = readU32(descriptor + 0x30);
    desc.cube = dim == kDimension2D && descriptor[0x34] != 0;

    const uint32_t maxSize = dim == kDimension3D ? kMax3DSize : kMaxSize;
    if (desc.width == 0 || desc.height == 0 || desc.depth == 0 || desc.width > maxSize ||
        desc.height > maxSize || desc.depth > maxSize || desc.arraySize == 0 || desc.arraySize > kMaxLayers) {
        fail(dim);
    }
    // Counts the halvings of the longest side down to 1: 256 gives 9 levels, and so does 300. GL
    // refuses storage with more levels than that.
    uint32_t largest = std::max({desc.width, desc.height, desc.depth});
    uint32_t possibleMips = 1;
    while (largest > 1) {
        largest >>= 1;
        ++possibleMips;
    }
    if (desc.mipLevels == 0 || desc.mipLevels > possibleMips) fail(dim);
    // Faces are square and come in sets of six.
    if (desc.cube && (desc.arraySize % 6 != 0 || desc.width != desc.height)) fail(dim);
    // Block formats are for two-dimensional textures only here.
    if (format->compressed && dim != kDimension2D) fail(dim);

    // The table offset is relative to the field that holds it: with d = 0x40 and a stored 0x18,
    // the table starts at 0x40 + 0x48 + 0x18 = 0xA0.
    const uint64_t tableBase = d + 0x48;
    const uint64_t tableOffset = readU64(descriptor + 0x48);
    const uint64_t count = readU64(descriptor + 0x50) & kCountMask;
    // The size limits above keep this product small, so multiplying it by the entry size below
    // cannot overflow. A table may hold more entries than needed; the rest are ignored.
    const uint64_t needed = static_cast<uint64_t>(desc.arraySize) * desc.mipLevels;
    if (count < needed) fail(dim);
    if (tableOffset > size || !fits(tableBase, tableOffset, size)) fail(dim);
    const uint64_t table = tableBase + tableOffset;
    if (!fits(table, needed * kEntrySize, size)) fail(dim);

    desc.subresources.reserve(static_cast<size_t>(needed));
    for (uint32_t slice = 0; slice < desc.arraySize; ++slice) {
        for (uint32_t mip = 0; mip < desc.mipLevels; ++mip) {
            // Entries run through all mips of one slice before the next slice: with 4 mips, slice
            // 1 mip 2 is entry 6.
            const uint64_t at = table + (static_cast<uint64_t>(slice) * desc.mipLevels + mip) * kEntrySize;
            TEXTURE_SUBRESOURCE_T sub;
            sub.rowPitch = readU32(bytes + at);
            sub.slicePitch = readU32(bytes + at + 4);
            const uint64_t relative = readU64(bytes + at + 8);
            sub.width = mipSize(desc.width, mip);
            sub.height = mipSize(desc.height, mip);
            sub.depth = mipSize(desc.depth, mip);
            sub.mip = mip;
            sub.slice = slice;
            uint64_t rowBytes = 0;
            uint32_t rows = 0;
            rowLayout(*format, sub.width, sub.height, rowBytes, rows);
            // A pitch may exceed the row's bytes, which leaves padding, but a smaller one would
            // make rows overlap.
            if (sub.rowPitch < rowBytes) fail(dim);
            // The last row needs no padding after it: 3 rows of 24 bytes at pitch 32 take 2 * 32 +
            // 24 = 88 bytes. rows is at least 1, so the subtraction cannot wrap.
            uint64_t total = static_cast<uint64_t>(rows - 1) * sub.rowPitch + rowBytes;
            if (sub.depth > 1) {
                // The slice pitch is tested when there are several depth slices; with one slice it
                // is not used to find texels.
                if (sub.slicePitch < static_cast<uint64_t>(rows) * sub.rowPitch) fail(dim);
                total += static_cast<uint64_t>(sub.depth - 1) * sub.slicePitch;
            }
            // The texel offset is relative to its own field, 8 bytes into the entry.
            const uint64_t base = at + 8;
            if (relative > size || !fits(base, relative, size)) fail(dim);
            sub.offset = base + relative;
            sub.bytes = total;
            if (!fits(sub.offset, total, size)) fail(dim);
            desc.subresources.push_back(sub);
        }
    }
    return desc;
}

CFileTextureData::CFileTextureData(const void* image, size_t size) {
    // Chosen before parsing, since the variant decides which format the row checks use.
    mVariant = isSrgb() ? 2 : 1;
    mDesc = readTextureImage(image, size, mVariant);
    const auto* bytes = static_cast<const uint8_t*>(image);
    // The object keeps its own copy of this block, so it does not depend on the caller's image
    // afterwards.
    mBlock.assign(bytes + mDesc.blockOffset, bytes + mDesc.blockOffset + mDesc.blockSize);
    for (int i = 0; i < 3; ++i) mFormats[i] = 0;
    // The GPU formats of the variants; the typeless one has no GPU counterpart here.
    if (const TEXTURE_FORMAT_T* linear = findTextureFormat(mDesc.formats[0])) mFormats[0] = linear->internalFormat;
    // A format missing from the table leaves its entry at 0.
    if (const TEXTURE_FORMAT_T* srgb = findTextureFormat(mDesc.formats[1])) mFormats[1] = srgb->internalFormat;
    mWidth = static_cast<int32_t>(mDesc.width);
    mHeight = static_cast<int32_t>(mDesc.height);
    // Depth slices for a 3D texture, otherwise array layers, with each cube face counted as one.
    const uint32_t layers = mDesc.dimension == texture_image::kDimension3D ? mDesc.depth : mDesc.arraySize;
    if (canMakeGpuObjectNow()) {
        // Straight from the image: the texels are not copied on the main thread.
        mpSource = bytes;
    } else {
        // Copies from byte 0 to the end of the furthest subresource, so the offsets in mDesc hold
        // for the copy as well as for the image.
        uint64_t end = 0;
        for (const TEXTURE_SUBRESOURCE_T& sub : mDesc.subresources) end = std::max(end, sub.offset + sub.bytes);
        mPendingTexels.assign(bytes, bytes + end);
        if (mPendingTexels.empty()) mPendingTexels.push_back(0);
    }
    // Cannot be null: readTextureImage has already thrown if this same choice was not in the
    // table.
    const TEXTURE_FORMAT_T* format = findTextureFormat(mVariant == 2 && mDesc.formats[1] ? mDesc.formats[1]
                                                                                          : mDesc.formats[0]);
    requestTexture(glTarget(mDesc), format->internalFormat, layers, mDesc.mipLevels);
    // The pointer borrows the caller's image, which may be freed once the constructor returns.
    mpSource = nullptr;
}

CFileTextureData::~CFileTextureData() = default;

uint32_t CFileTextureData::makeGpuTexture() const {
    // On this path a failure reaches the caller as an exception, unlike the deferred path below,
    // which returns 0.
    if (mpSource) return upload(mpSource);
    // Made later for a loader thread: a refusal now was reported through debugPrint by the
    // exception, and the texture stays empty instead of failing a draw or a frame begin.
    uint32_t texture = 0;
    try {
        texture = upload(mPendingTexels.data());
    } catch (const CGraphicsException&) {
    }
    // Swapping with an empty vector gives the memory back, which clear() need not do. It happens
    // after a failed upload too, so the texels are gone either way.
    std::vector<uint8_t>().swap(mPendingTexels);
    return texture;
}

uint32_t CFileTextureData::upload(const uint8_t* image) const {
    const char* text = creationText(mDesc.dimension);
    checkGlThread("CFileTextureData::upload");
    if (!hasGpuContext() || !image) throwGl(text, GL_INVALID_OPERATION);
    // Dereferenced without a test because construction has already proved that this format is in
    // the table.
    const TEXTURE_FORMAT_T& format =
        *findTextureFormat(mVariant == 2 && mDesc.formats[1] ? mDesc.formats[1] : mDesc.formats[0]);
    const GLenum target = glTarget(mDesc);
    const auto levels = static_cast<GLsizei>(mDesc.mipLevels);
    const auto w = static_cast<GLsizei>(mDesc.width);
    const auto h = static_cast<GLsizei>(mDesc.height);
    // GL errors stay set until read, so older ones are removed first; otherwise they would be
    // blamed on this texture.
    clearGlErrors();
    GLuint texture = 0;
    glCreateTextures(target, 1, &texture);
    if (texture == 0) throwGl(text, glGetError());
    // Allocates all mip levels at once, before any texels are written. An array's layer count
    // takes the place of the next size: height for 1D arrays, depth for 2D and cube arrays. A
    // single cube map takes 2D storage, with its six faces implied.
    switch (target) {
        case GL_TEXTURE_1D:
            glTextureStorage1D(texture, levels, format.internalFormat, w);
            break;
        case GL_TEXTURE_1D_ARRAY:
            glTextureStorage2D(texture, levels, format.internalFormat, w, static_cast<GLsizei>(mDesc.arraySize));
            break;
        case GL_TEXTURE_2D:
        case GL_TEXTURE_CUBE_MAP:
            glTextureStorage2D(texture, levels, format.internalFormat, w, h);
            break;
        case GL_TEXTURE_3D:
            glTextureStorage3D(texture, levels, format.internalFormat, w, h, static_cast<GLsizei>(mDesc.depth));
            break;
        default:
            glTextureStorage3D(texture, levels, format.internalFormat, w, h, static_cast<GLsizei>(mDesc.arraySize));
            break;
    }
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        // The name is held nowhere else yet, so it has to be deleted before throwing.
        glDeleteTextures(1, &texture);
        throwGl(text, error);
    }
    // GL's default alignment of 4 would misread tightly packed rows, such as 5-byte rows of a
    // one-byte format. Row length and image height of 0 mean that GL takes both from the uploaded
    // size; padding is skipped by the loops below instead.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    for (const TEXTURE_SUBRESOURCE_T& sub : mDesc.subresources) {
        uint64_t rowBytes = 0;
        uint32_t rows = 0;
        rowLayout(format, sub.width, sub.height, rowBytes, rows);
        const auto level = static_cast<GLint>(sub.mip);
        const auto sw = static_cast<GLsizei>(sub.width);
        const auto layer = static_cast<GLint>(sub.slice);
        // Rows go one by one when the pitch leaves gaps; a tight image goes in one call.
        const bool tightRows = sub.rowPitch == rowBytes;
        const uint32_t depth = target == GL_TEXTURE_3D ? sub.depth : 1;
        for (uint32_t z = 0; z < depth; ++z) {
            const uint8_t* plane = image + sub.offset + static_cast<uint64_t>(z) * sub.slicePitch;
            // Either all rows go in one pass or each row has a pass of its own.
            const uint32_t chunkRows = tightRows ? rows : 1;
            for (uint32_t row = 0; row < rows; row += chunkRows) {
                const uint8_t* data = plane + static_cast<uint64_t>(row) * sub.rowPitch;
                const auto chunkBytes = static_cast<GLsizei>(rowBytes * chunkRows);
                // In texels: a block row covers four (fewer at the bottom edge).
                const uint32_t unit = format.compressed ? 4 : 1;
                const auto y = static_cast<GLint>(row * unit);
                // The bottom block row may reach past the image, and GL wants the real height: a
                // compressed level 10 texels high goes up row by row as heights 4, 4 and 2 at y 0,
                // 4 and 8, or as a single 10 when tight.
                const auto chunkHeight =
                    static_cast<GLsizei>(std::min<uint32_t>(chunkRows * unit, sub.height - row * unit));
                switch (target) {
                    case GL_TEXTURE_1D:
                        glTextureSubImage1D(texture, level, 0, sw, format.format, format.type, data);
                        break;
                    case GL_TEXTURE_1D_ARRAY:
                        // In a 1D array the layer is the y coordinate, so each layer is uploaded
                        // as one row.
                        glTextureSubImage2D(texture, level, 0, layer, sw, 1, format.format, format.type, data);
                        break;
                    case GL_TEXTURE_2D:
                        if (format.compressed) {
                            glCompressedTextureSubImage2D(texture, level, 0, y, sw, chunkHeight,
                                                          format.internalFormat, chunkBytes, data);
                        } else {
                            glTextureSubImage2D(texture, level, 0, y, sw, chunkHeight, format.format, format.type,
                                                data);
                        }
                        break;
                    default: {
                        // 3D depth slices, array layers and cube faces are the third coordinate.
                        const GLint zOffset = target == GL_TEXTURE_3D ? static_cast<GLint>(z) : layer;
                        if (format.compressed) {
                            glCompressedTextureSubImage3D(texture, level, 0, y, zOffset, sw, chunkHeight, 1,
                                                          format.internalFormat, chunkBytes, data);
                        } else {
                            glTextureSubImage3D(texture, level, 0, y, zOffset, sw, chunkHeight, 1, format.format,
                                                format.type, data);
                        }
                        break;
                    }
                }
            }
        }
    }
    // Back to GL's default for later uploads, and done before the error check so that a throw does
    // not leave it changed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // One check covers all uploads above; a texture with any failed level is deleted rather than
    // returned half filled.
    error = glGetError();
    if (error != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        throwGl(text, error);
    }
    return texture;
}

// The base is initialised before the member, so data.get() is read before the pointer is moved
// away. The shared pointer keeps the texture data alive as long as this view.
CFileTexture::CFileTexture(std::shared_ptr<CFileTextureData> data, int32_t filter, int32_t addressU,
                           int32_t addressV, int32_t addressW)
    : CViewBase(data.get(), 0, -1, filter, addressU, addressV, addressW, 0), mDataShared(std::move(data)) {}

// A malformed image throws here on the calling thread, even when the GPU texture itself is made
// later.
std::shared_ptr<CFileTextureData> createTexture(const void* image, size_t size) {
    auto data = std::make_shared<CFileTextureData>(image, size);
    if (data->isPending()) {
        // Made at the next frame begin at the latest, unless a draw needs it sooner.
        std::weak_ptr<CFileTextureData> weak = data;
        // The job holds a weak pointer so that the queue does not keep the texture alive; if all
        // owners are gone by then, it does nothing. Otherwise getTexture has the pending texture
        // made.
        runOnMainThread([weak] {
            if (auto texture = weak.lock()) texture->getTexture();
        });
    }
    return data;
}

}  // namespace Zarnik
