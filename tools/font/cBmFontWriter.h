#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace yoha::tools {

// A small description of a bitmap font, written as a binary BMFont version-3 file with
// the published block layouts: info, common, pages, chars and (when asked) kerning pairs.
struct BmFontChar {
    uint32_t id = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
    uint8_t page = 0;
    uint8_t channel = 15;
};

struct BmFontKerning {
    uint32_t first = 0;
    uint32_t second = 0;
    int16_t amount = 0;
};

struct BmFontDesc {
    // info
    std::string face = "Yoha";
    int16_t fontSize = 16;
    uint8_t infoBits = 0x02;  // unicode
    uint8_t charSet = 0;
    uint16_t stretchH = 100;
    uint8_t antiAlias = 1;
    uint8_t padding[4] = {0, 0, 0, 0};
    uint8_t spacing[2] = {1, 1};
    uint8_t outline = 0;
    // common
    uint16_t lineHeight = 16;
    uint16_t base = 13;
    uint16_t scaleW = 256;
    uint16_t scaleH = 256;
    uint8_t commonBits = 0;
    uint8_t channels[4] = {0, 0, 0, 0};  // alpha, red, green, blue
    // pages: file names of the page textures, all of one length (the format stores them
    // back to back and readers divide by the first name's length)
    std::vector<std::string> pages = {"Font_0.zktex"};
    std::vector<BmFontChar> chars;
    // The kerning block is written when there are pairs or kerningBlock is set (an empty
    // block then).
    std::vector<BmFontKerning> kerning;
    bool kerningBlock = false;
};

// The file's bytes. Throws ToolError (tools/archive/cArchiveWriter.h) for page names of
// different lengths or holding a NUL, and for a face name holding a NUL.
std::vector<uint8_t> writeBmFont(const BmFontDesc& desc);

// Appends one raw block (type byte, u32 size, data) to a file's bytes: for files with
// blocks the writer does not make.
void appendBmFontBlock(std::vector<uint8_t>& file, uint8_t type, const std::vector<uint8_t>& data);

}  // namespace yoha::tools
