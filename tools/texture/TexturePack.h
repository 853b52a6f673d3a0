#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// What a texture image describes: the three formats (linear, sRGB, typeless, by DXGI
// number), the dimension (2 1D, 3 2D, 4 3D), the size, array size (6 x cubes for cube
// maps), mip levels and cube flag, and the byte block the image carries.
struct TEXTURE_DESC_T {
    uint32_t formats[3] = {28, 29, 27};
    uint32_t dimension = 3;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t arraySize = 1;
    uint32_t mipLevels = 1;
    bool cube = false;
    std::vector<uint8_t> block;
    // Bytes added after each row (of texels or blocks) and after each depth slice, so
    // readers must follow the pitches.
    uint32_t rowPadding = 0;
    uint32_t slicePadding = 0;
};

// Bytes of one tightly packed subresource of a format (0 for a format outside the table).
uint64_t subresourceBytes(uint32_t format, uint32_t width, uint32_t height, uint32_t depth);
// Rows of texels, or of 4 x 4 blocks, and the bytes of one such row.
void subresourceRows(uint32_t format, uint32_t width, uint32_t height, uint32_t& rows, uint64_t& rowBytes);

// The image: header, block, descriptor, subresource table, texels. subresources holds the
// tightly packed data of each subresource in the table's order (for each array slice each
// mip from the largest; a 3D texture's depth slices one after another), written with the
// first format's layout and the padding of the description. Missing or short subresources
// are filled with zeros.
std::vector<uint8_t> packTextureImage(const TEXTURE_DESC_T& desc,
                                      const std::vector<std::vector<uint8_t>>& subresources);

// RGBA8 rows (top first) to a description and subresources: the mip chain by 2 x 2 box
// averages when asked for, formats R8G8B8A8 (28) and, with srgb, R8G8B8A8_SRGB (29) for the
// sRGB back buffer.
std::vector<uint8_t> packRgba8(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, bool mips,
                               bool srgb);

// Reads a PNG as RGBA8. False, with the reason in error, when it cannot.
bool readPngRgba8(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height,
                  std::string& error);

}  // namespace tools
