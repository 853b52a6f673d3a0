/*
 * Packs texels into a texture image held in one byte vector, and supplies texels for it.
 * packTextureImage first computes where everything goes, then allocates once and fills in header,
 * descriptor, table and texels. packRgba8 builds a mip chain and hands it over with a matching
 * description; readPngRgba8 yields tightly packed RGBA bytes in the form packRgba8 takes.
 */
#include "texture/TexturePack.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "device/FileTexture.h"

namespace tools {

namespace {

// Writes in the host's byte order; out must already reach at + 4.
void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    std::memcpy(out.data() + at, &v, 4);
}

void putU64(std::vector<uint8_t>& out, size_t at, uint64_t v) {
    std::memcpy(out.data() + at, &v, 8);
}

// Rounds up to a multiple of 16: 16 stays 16, 17 becomes 32.
size_t align16(size_t n) {
    return (n + 15) & ~static_cast<size_t>(15);
}

}  // namespace

// Compressed formats are counted in 4x4 blocks, rounded up, with f->bytes per block: 5x5 texels
// take 2 rows of 2 blocks. An unknown format gives 0 rows of 0 bytes, so subresourceBytes returns
// 0 for it.
void subresourceRows(uint32_t format, uint32_t width, uint32_t height, uint32_t& rows, uint64_t& rowBytes) {
    const Zarnik::TEXTURE_FORMAT_T* f = Zarnik::findTextureFormat(format);
    if (!f) {
        rows = 0;
        rowBytes = 0;
        return;
    }
    if (f->compressed) {
        rows = (height + 3) / 4;
        rowBytes = static_cast<uint64_t>((width + 3) / 4) * f->bytes;
    } else {
        rows = height;
        rowBytes = static_cast<uint64_t>(width) * f->bytes;
    }
}

uint64_t subresourceBytes(uint32_t format, uint32_t width, uint32_t height, uint32_t depth) {
    uint32_t rows = 0;
    uint64_t rowBytes = 0;
    subresourceRows(format, width, height, rows, rowBytes);
    return rowBytes * rows * depth;
}

std::vector<uint8_t> packTextureImage(const TEXTURE_DESC_T& desc,
                                      const std::vector<std::vector<uint8_t>>& subresources) {
    const bool is3D = desc.dimension == 4;
    const uint32_t slices = is3D ? 1 : desc.arraySize;
    const uint32_t count = slices * desc.mipLevels;
    const uint32_t height = desc.dimension == 2 ? 1 : desc.height;

    // Order in the image: header, block, descriptor, entry table, texels. Descriptor and texels
    // start at multiples of 16; the table follows the descriptor directly.
    const size_t blockAt = Zarnik::texture_image::kHeaderSize;
    const size_t descriptorAt = align16(blockAt + desc.block.size());
    const size_t tableAt = descriptorAt + Zarnik::texture_image::kDescriptorSize;
    size_t texelsAt = align16(tableAt + static_cast<size_t>(count) * Zarnik::texture_image::kEntrySize);

    struct PLACE_T {
        uint32_t rowPitch, slicePitch, rows, depth;
        uint64_t rowBytes;
        size_t at, bytes;
    };
    std::vector<PLACE_T> places;
    size_t end = texelsAt;
    // Slices outside, mips inside: with 3 mips, slice 2 mip 1 is entry 7. The caller's
    // subresources must come in the same order, since they are matched by index.
    for (uint32_t slice = 0; slice < slices; ++slice) {
        for (uint32_t mip = 0; mip < desc.mipLevels; ++mip) {
            PLACE_T place{};
            const uint32_t w = std::max<uint32_t>(1, desc.width >> mip);
            const uint32_t h = std::max<uint32_t>(1, height >> mip);
            place.depth = is3D ? std::max<uint32_t>(1, desc.depth >> mip) : 1;
            subresourceRows(desc.formats[0], w, h, place.rows, place.rowBytes);
            // For 5x3 texels of 4 bytes and rowPadding 12, the row pitch is 20 + 12 = 32 and the
            // slice pitch 96, before any slicePadding.
            place.rowPitch = static_cast<uint32_t>(place.rowBytes) + desc.rowPadding;
            place.slicePitch = place.rowPitch * place.rows + (is3D ? desc.slicePadding : 0);
            place.bytes = static_cast<size_t>(place.slicePitch) * place.depth;
            place.at = end;
            end = align16(end + place.bytes);
            places.push_back(place);
        }
    }

    std::vector<uint8_t> out(end, 0);
    putU64(out, 0x00, blockAt);
    putU64(out, 0x08, desc.block.size());
    putU64(out, 0x10, descriptorAt);
    putU64(out, 0x18, end - descriptorAt);
    std::copy(desc.block.begin(), desc.block.end(), out.begin() + static_cast<std::ptrdiff_t>(blockAt));
    for (int i = 0; i < 3; ++i) putU32(out, descriptorAt + 0x10 + 4 * i, desc.formats[i]);
    putU32(out, descriptorAt + 0x1C, desc.dimension);
    putU32(out, descriptorAt + 0x20, desc.width);
    putU32(out, descriptorAt + 0x24, desc.height);
    putU32(out, descriptorAt + 0x28, desc.depth);
    putU32(out, descriptorAt + 0x2C, desc.arraySize);
    putU32(out, descriptorAt + 0x30, desc.mipLevels);
    out[descriptorAt + 0x34] = desc.cube ? 1 : 0;
    // Stored relative to the field itself, not to the image start as the header offsets are; the
    // texel offset in each table entry works the same way.
    putU64(out, descriptorAt + 0x48, tableAt - (descriptorAt + 0x48));
    putU64(out, descriptorAt + 0x50, count);

    for (uint32_t i = 0; i < count; ++i) {
        const PLACE_T& place = places[i];
        const size_t entry = tableAt + static_cast<size_t>(i) * Zarnik::texture_image::kEntrySize;
        putU32(out, entry, place.rowPitch);
        putU32(out, entry + 4, is3D ? place.slicePitch : static_cast<uint32_t>(place.bytes));
        putU64(out, entry + 8, place.at - (entry + 8));
        putU64(out, entry + 16, place.bytes);
        // A subresource without data keeps its entry and its zeroed texels.
        if (i >= subresources.size()) continue;
        const std::vector<uint8_t>& data = subresources[i];
        // Source rows lie end to end while target rows are a pitch apart, so from advances by the
        // copied bytes only. Short data leaves the rest zero; surplus data is ignored.
        size_t from = 0;
        for (uint32_t z = 0; z < place.depth; ++z) {
            for (uint32_t row = 0; row < place.rows; ++row) {
                if (from >= data.size()) break;
                const size_t n = std::min<size_t>(place.rowBytes, data.size() - from);
                std::memcpy(out.data() + place.at + static_cast<size_t>(z) * place.slicePitch +
                                static_cast<size_t>(row) * place.rowPitch,
                            data.data() + from, n);
                from += n;
            }
        }
    }
    return out;
}

std::vector<uint8_t> packRgba8(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, bool mips,
                               bool srgb) {
    TEXTURE_DESC_T desc;
    desc.formats[0] = 28;
    desc.formats[1] = srgb ? 29 : 28;
    desc.formats[2] = 27;
    desc.width = width;
    desc.height = height;
    std::vector<std::vector<uint8_t>> levels{rgba};
    // Pads or cuts the input to the full size, so that short input does not send the filter below
    // past its end.
    levels[0].resize(static_cast<size_t>(width) * height * 4, 0);
    uint32_t w = width;
    uint32_t h = height;
    // Halving with a minimum of 1 matches the sizes packTextureImage derives by shifting: 5x3
    // gives 2x1, then 1x1, three levels in all.
    while (mips && (w > 1 || h > 1)) {
        const uint32_t nw = std::max<uint32_t>(1, w / 2);
        const uint32_t nh = std::max<uint32_t>(1, h / 2);
        const std::vector<uint8_t>& src = levels.back();
        std::vector<uint8_t> next(static_cast<size_t>(nw) * nh * 4);
        for (uint32_t y = 0; y < nh; ++y) {
            for (uint32_t x = 0; x < nw; ++x) {
                for (uint32_t c = 0; c < 4; ++c) {
                    uint32_t sum = 0;
                    for (uint32_t dy = 0; dy < 2; ++dy) {
                        for (uint32_t dx = 0; dx < 2; ++dx) {
                            // The clamp matters when a side is already 1: both samples then hit
                            // the same texel.
                            const uint32_t sx = std::min(w - 1, x * 2 + dx);
                            const uint32_t sy = std::min(h - 1, y * 2 + dy);
                            sum += src[(static_cast<size_t>(sy) * w + sx) * 4 + c];
                        }
                    }
                    // Adding 2 rounds to nearest: a sum of 10 gives 3, and the largest, 1020,
                    // gives 255.
                    next[(static_cast<size_t>(y) * nw + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        }
        // src refers to an element of levels, which this push_back may relocate, so src must not
        // be used after it.
        levels.push_back(std::move(next));
        w = nw;
        h = nh;
    }
    desc.mipLevels = static_cast<uint32_t>(levels.size());
    return packTextureImage(desc, levels);
}

bool readPngRgba8(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height,
                  std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format, so that is set first. The row stride of 0 below means
    // packed rows.
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    // The size is set only on success, while a failed decode may already have overwritten rgba.
    width = image.width;
    height = image.height;
    return true;
}

}  // namespace tools
