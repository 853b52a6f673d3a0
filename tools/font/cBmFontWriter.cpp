/*
 * Turns a font description into the bytes of a binary font file. Each block is gathered in a
 * vector of its own, because its size stands before its data, and is then appended behind the four
 * signature bytes. Numbers are split by shifts, so the output is little-endian on every host. Text
 * that would break the layout throws before any bytes reach the caller.
 */
#include "font/cBmFontWriter.h"

#include "archive/cArchiveWriter.h"

namespace yoha::tools {

namespace {

void put8(std::vector<uint8_t>& out, uint8_t value) {
    out.push_back(value);
}
// Low byte first. Signed fields are cast to uint16_t by the callers and keep their two's
// complement bits: -3 is written as FD FF.
void put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}
// The NUL put at the end is the only mark of where a text stops, so one inside it would cut the
// text short for a reader.
void putText(std::vector<uint8_t>& out, const std::string& text, const char* what) {
    if (text.find('\0') != std::string::npos) throw ToolError(std::string("bmfont: ") + what + " holds a NUL byte");
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

}  // namespace

// The size counts the data alone, not the five bytes of type and size before it.
void appendBmFontBlock(std::vector<uint8_t>& file, uint8_t type, const std::vector<uint8_t>& data) {
    put8(file, type);
    put32(file, static_cast<uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
}

std::vector<uint8_t> writeBmFont(const BmFontDesc& desc) {
    std::vector<uint8_t> file = {'B', 'M', 'F', 3};

    std::vector<uint8_t> info;
    put16(info, static_cast<uint16_t>(desc.fontSize));
    put8(info, desc.infoBits);
    put8(info, desc.charSet);
    put16(info, desc.stretchH);
    put8(info, desc.antiAlias);
    for (uint8_t value : desc.padding) put8(info, value);
    for (uint8_t value : desc.spacing) put8(info, value);
    put8(info, desc.outline);
    putText(info, desc.face, "the face name");
    appendBmFontBlock(file, 1, info);

    std::vector<uint8_t> common;
    put16(common, desc.lineHeight);
    put16(common, desc.base);
    put16(common, desc.scaleW);
    put16(common, desc.scaleH);
    put16(common, static_cast<uint16_t>(desc.pages.size()));
    put8(common, desc.commonBits);
    for (uint8_t value : desc.channels) put8(common, value);
    appendBmFontBlock(file, 2, common);

    std::vector<uint8_t> pages;
    for (const std::string& page : desc.pages) {
        // Comparing with the first name is enough to prove all lengths equal.
        if (page.size() != desc.pages.front().size()) {
            throw ToolError("bmfont: page names differ in length (" + desc.pages.front() + ", " + page + ")");
        }
        putText(pages, page, "a page name");
    }
    appendBmFontBlock(file, 3, pages);

    std::vector<uint8_t> chars;
    // Each record takes 20 bytes: 4 for the id, 14 for seven 16-bit fields, 2 for page and
    // channel. No count is stored, so a reader gets it from the block size; a field added here
    // would break that division.
    for (const BmFontChar& c : desc.chars) {
        put32(chars, c.id);
        put16(chars, c.x);
        put16(chars, c.y);
        put16(chars, c.width);
        put16(chars, c.height);
        put16(chars, static_cast<uint16_t>(c.xOffset));
        put16(chars, static_cast<uint16_t>(c.yOffset));
        put16(chars, static_cast<uint16_t>(c.xAdvance));
        put8(chars, c.page);
        put8(chars, c.channel);
    }
    appendBmFontBlock(file, 4, chars);

    // Ten bytes a pair. With kerningBlock set and no pairs, the block is written with size 0.
    if (!desc.kerning.empty() || desc.kerningBlock) {
        std::vector<uint8_t> kerning;
        for (const BmFontKerning& k : desc.kerning) {
            put32(kerning, k.first);
            put32(kerning, k.second);
            put16(kerning, static_cast<uint16_t>(k.amount));
        }
        appendBmFontBlock(file, 5, kerning);
    }
    return file;
}

}  // namespace yoha::tools
