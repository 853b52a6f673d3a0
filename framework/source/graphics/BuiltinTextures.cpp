/*
 * Builds the small built-in textures in memory as complete texture images, without reading a file.
 * image() picks a builder by index; the builder computes the bytes of each mip into LEVEL_T
 * entries, and pack() lays them out behind a header, a descriptor and a table. filter() switches
 * on the same indices, so the two have to be changed together. No state is kept: each call to
 * image() builds its bytes again.
 */
#include "graphics/BuiltinTextures.h"

#include <algorithm>
#include <cstring>

#include "device/FileTexture.h"

namespace Vx::builtin_textures {

namespace {

using namespace Zarnik::texture_image;

// One subresource. In the BC formats a row is a row of 4 x 4 blocks: a 16 x 16 BC1 level has 4
// blocks of 8 bytes across, so a pitch of 32 and a slice of 128.
struct LEVEL_T {
    uint32_t rowPitch;
    uint32_t slicePitch;
    std::vector<uint8_t> bytes;
};

// There is no bounds check: out must already reach at + 4. The memcpy allows an unaligned offset
// and writes the host's byte order.
void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    std::memcpy(out.data() + at, &v, 4);
}

void putU64(std::vector<uint8_t>& out, size_t at, uint64_t v) {
    std::memcpy(out.data() + at, &v, 8);
}

// A texture image with no kept block: header, descriptor, table, then the subresources.
std::vector<uint8_t> pack(uint32_t linear, uint32_t srgb, uint32_t width, uint32_t height, uint32_t arraySize,
                          uint32_t mips, bool cube, const std::vector<LEVEL_T>& levels) {
    const size_t descriptorAt = kHeaderSize;
    const size_t tableAt = descriptorAt + kDescriptorSize;
    size_t at = tableAt + levels.size() * kEntrySize;
    size_t size = at;
    for (const LEVEL_T& level : levels) size += level.bytes.size();
    // Zero filled, so header and descriptor fields not written below read as 0.
    std::vector<uint8_t> out(size, 0);
    putU64(out, 0x00, kHeaderSize);
    putU64(out, 0x08, 0);
    putU64(out, 0x10, descriptorAt);
    putU64(out, 0x18, size - descriptorAt);
    putU32(out, descriptorAt + 0x10, linear);
    putU32(out, descriptorAt + 0x14, srgb);
    putU32(out, descriptorAt + 0x1C, kDimension2D);
    putU32(out, descriptorAt + 0x20, width);
    putU32(out, descriptorAt + 0x24, height);
    putU32(out, descriptorAt + 0x28, 1);
    putU32(out, descriptorAt + 0x2C, arraySize);
    putU32(out, descriptorAt + 0x30, mips);
    out[descriptorAt + 0x34] = cube ? 1 : 0;
    // Stored offsets count from the field that holds them, not from the image start, so this one
    // comes to kDescriptorSize - 0x48. The table entries do the same from entry + 8.
    putU64(out, descriptorAt + 0x48, tableAt - (descriptorAt + 0x48));
    putU64(out, descriptorAt + 0x50, levels.size());
    // The caller's order becomes the table's order: for a cube, the mips of face 0, then those of
    // face 1.
    for (size_t i = 0; i < levels.size(); ++i) {
        const size_t entry = tableAt + i * kEntrySize;
        putU32(out, entry, levels[i].rowPitch);
        putU32(out, entry + 4, levels[i].slicePitch);
        putU64(out, entry + 8, at - (entry + 8));
        putU64(out, entry + 16, levels[i].bytes.size());
        std::copy(levels[i].bytes.begin(), levels[i].bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += levels[i].bytes.size();
    }
    return out;
}

// A BC1 block of one colour (565): both end points equal, every index 0 (or 3, the
// transparent black of the three-colour mode).
std::vector<uint8_t> bc1Block(uint16_t color, bool transparent) {
    std::vector<uint8_t> block(8, 0);
    std::memcpy(block.data(), &color, 2);
    std::memcpy(block.data() + 2, &color, 2);
    // Equal end points already select the three-colour mode; 0xFF sets all sixteen 2-bit indices
    // to 3.
    if (transparent) std::fill(block.begin() + 4, block.end(), 0xFF);
    return block;
}

// Adding 127 rounds to the nearest step. rgb565(82, 36, 25) gives 10, 9 and 3, packed as 0x5123.
// Inputs above 255 would spill into the neighbouring field.
uint16_t rgb565(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

// 4 x 4 with 3 mips, one block each.
std::vector<uint8_t> solidBc1(uint16_t color, bool transparent) {
    std::vector<LEVEL_T> levels;
    // 4 x 4, 2 x 2 and 1 x 1 texels each take one whole block, hence the same pitch three times.
    for (int mip = 0; mip < 3; ++mip) levels.push_back({8, 8, bc1Block(color, transparent)});
    return pack(71, 72, 4, 4, 1, 3, false, levels);
}

std::vector<uint8_t> flatNormal() {
    // Two BC4 blocks with both end points 128: red and green 0.5.
    std::vector<uint8_t> block(16, 0);
    block[0] = block[1] = block[8] = block[9] = 128;
    std::vector<LEVEL_T> levels;
    for (int mip = 0; mip < 3; ++mip) levels.push_back({16, 16, block});
    return pack(83, 83, 4, 4, 1, 3, false, levels);
}

std::vector<uint8_t> zeroR32f() {
    std::vector<LEVEL_T> levels{{16, 64, std::vector<uint8_t>(64, 0)}};
    return pack(41, 41, 4, 4, 1, 1, false, levels);
}

// Dark warm tones, with an orange glow across the upper face, brighter patches low on the
// side faces and a near-white spot overhead.
std::vector<uint8_t> warmCube() {
    const uint16_t base = rgb565(82, 36, 25);
    const uint16_t ember = rgb565(120, 54, 32);
    const uint16_t orange = rgb565(214, 118, 52);
    const uint16_t bright = rgb565(246, 236, 220);
    std::vector<LEVEL_T> levels;
    for (uint32_t face = 0; face < 6; ++face) {
        for (uint32_t mip = 0; mip < 5; ++mip) {
            const uint32_t size = std::max<uint32_t>(1, 16u >> mip);
            // Sizes 16, 8, 4, 2, 1 give 4, 2, 1, 1, 1 blocks; without the max the two smallest
            // mips would have none.
            const uint32_t blocks = std::max<uint32_t>(1, size / 4);
            std::vector<uint8_t> bytes;
            for (uint32_t by = 0; by < blocks; ++by) {
                for (uint32_t bx = 0; bx < blocks; ++bx) {
                    uint16_t color = base;
                    if (mip == 0) {
                        if (face == 2) color = (bx == 1 || bx == 2) && (by == 1 || by == 2) ? bright : orange;
                        else if (face != 3 && by == 3) color = (bx + face) % 2 == 0 ? orange : ember;
                        else if (face == 0 && bx == 3 && by == 1) color = bright;
                    } else if (mip == 1 && face == 2) {
                        color = orange;
                    } else if (mip == 1) {
                        color = by == 1 ? ember : base;
                    } else {
                        color = face == 2 ? orange : ember;
                    }
                    const std::vector<uint8_t> block = bc1Block(color, false);
                    bytes.insert(bytes.end(), block.begin(), block.end());
                }
            }
            levels.push_back({blocks * 8, blocks * blocks * 8, bytes});
        }
    }
    return pack(71, 72, 16, 16, 6, 5, true, levels);
}

// The values go in unscaled, so the brightest texel is 63 of 255.
std::vector<uint8_t> bayerImage() {
    std::vector<uint8_t> bytes;
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            const uint8_t v = bayer(x, y);
            bytes.insert(bytes.end(), {v, v, v, 255});
        }
    }
    std::vector<LEVEL_T> levels{{32, 256, bytes}};
    return pack(87, 87, 8, 8, 1, 1, false, levels);
}

}  // namespace

// The lowest coordinate bits land in the highest value bits, which keeps neighbours far apart: (1,
// 0) gives 32, (1, 1) gives 16, (2, 0) gives 8. Bits above the third are ignored, so the pattern
// repeats every 8.
uint8_t bayer(uint32_t x, uint32_t y) {
    // The recursive matrix: each level doubles the size, interleaving the bits of x ^ y and y.
    uint32_t value = 0;
    for (uint32_t bit = 0; bit < 3; ++bit) {
        const uint32_t xb = (x >> bit) & 1;
        const uint32_t yb = (y >> bit) & 1;
        value |= ((xb ^ yb) << (5 - 2 * bit)) | (yb << (4 - 2 * bit));
    }
    return static_cast<uint8_t>(value);
}

std::vector<uint8_t> image(uint32_t index) {
    switch (index) {
        case 1:
            return solidBc1(0x0000, false);
        case 2:
            return solidBc1(0x0000, true);
        case 3:
            return flatNormal();
        case 4:
            return zeroR32f();
        case 5:
            return warmCube();
        case 8:
            return bayerImage();
        // Indices 0, 6 and 7 end here, as does an index past the table.
        default:
            return solidBc1(0xFFFF, false);
    }
}

int32_t filter(uint32_t index) {
    switch (index) {
        case 4:
            return 9;
        case 8:
            return 0;
        default:
            return 7;
    }
}

}  // namespace Vx::builtin_textures
