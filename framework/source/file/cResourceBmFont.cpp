/*
 * Copies the blocks of a binary font image into owned buffers and builds the hash lookups that
 * text layout probes. The constructor checks the magic, then readBlocks must return true before
 * buildMaps runs. A font with a bad block therefore keeps the blocks copied before it, but both
 * lookups stay empty. The UTF-8 decoder here receives the null texts and lead bytes from 0x80 up
 * that the inline decodeUtf8 passes on.
 */
#include "file/cResourceBmFont.h"

#include <cstring>

#include "system/sLogger.h"

namespace Vx {

namespace {

// Assembles the value byte by byte, so it needs no alignment: block sizes sit one byte into their
// header and kerning records are 10 bytes apart.
uint32_t readU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

// The lead byte gives the length and top bits, and each continuation byte adds six more. E3 81 82
// starts as 3, becomes 3 * 64 + 1 = 0xC1, then 0xC1 * 64 + 2 = 0x3042, with length 3.
int32_t detail::decodeUtf8Multi(const char* text, int32_t* length) {
    if (!text) return -1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const uint8_t lead = bytes[0];
    if (lead < 0x80) {
        if (length) *length = 1;
        return lead;
    }
    int32_t count;
    int32_t value;
    // C0 and C1 are left out because they could only encode values below 0x80, which have a
    // one-byte form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        count = 4;
        value = lead & 0x07;
    } else {
        return -1;
    }
    for (int32_t i = 1; i < count; ++i) {
        const uint8_t next = bytes[i];
        if (next < 0x80 || next > 0xBF) return -1;
        value = value * 64 + (next & 0x3F);
    }
    if (length) *length = count;
    return value;
}

cResourceBmFont::cResourceBmFont(const uint8_t* bytes, size_t size) {
    if (!bytes || size < sizeof(kMagic) || std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0) {
        VX_ERROR("cResourceBmFont: Header Invalid");
        return;
    }
    if (readBlocks(bytes, size)) buildMaps();
}

cResourceBmFont::~cResourceBmFont() = default;

bool cResourceBmFont::readBlocks(const uint8_t* bytes, size_t size) {
    size_t at = sizeof(kMagic);
    while (at < size) {
        const uint8_t type = bytes[at];
        // A zero type or one with the high bit set ends the list without an error, so the lookups
        // are still built.
        if (type == 0 || (type & 0x80) != 0) break;
        // A header or block that runs past the data is never copied.
        if (size - at < kBlockHeaderSize || readU32(bytes + at + 1) > size - at - kBlockHeaderSize) {
            VX_ERROR("cResourceBmFont: Block Size Invalid (%d)", type);
            return false;
        }
        const uint32_t blockSize = readU32(bytes + at + 1);
        const uint8_t* data = bytes + at + kBlockHeaderSize;
        auto copy = [&](std::unique_ptr<uint8_t[]>& into) {
            // new[] aligns for any record type, so the chars records can be read in place.
            into.reset(new uint8_t[blockSize > 0 ? blockSize : 1]);
            std::memcpy(into.get(), data, blockSize);
        };
        switch (type) {
        case BLOCK_INFO:
            copy(mpInfo);
            mInfoSize = blockSize;
            break;
        case BLOCK_COMMON:
            copy(mpCommon);
            mCommonSize = blockSize;
            break;
        case BLOCK_PAGES:
            copy(mpPages);
            mPagesSize = blockSize;
            break;
        case BLOCK_CHARS:
            copy(mpChars);
            // The division drops a partial record at the end: 50 bytes count as 2 characters.
            mCharCount = static_cast<uint16_t>(blockSize / kCharSize);
            break;
        case BLOCK_KERNING:
            copy(mpKerning);
            mKerningCount = static_cast<uint16_t>(blockSize / kKerningSize);
            break;
        default:
            VX_ERROR("cResourceBmFont: BlockType Unknown (%d)", type);
            return false;
        }
        at += kBlockHeaderSize + blockSize;
    }
    return true;
}

// A repeated character or pair takes its later record. Absent blocks leave their count at 0, so
// their null pointers are never read.
void cResourceBmFont::buildMaps() {
    const CHAR_T* chars = getChars();
    mGlyphs.reserve(mCharCount);
    for (uint16_t i = 0; i < mCharCount; ++i) mGlyphs[static_cast<uint16_t>(chars[i].mId)] = i;

    const uint8_t* kerning = mpKerning.get();
    mKernings.reserve(mKerningCount);
    for (uint16_t i = 0; i < mKerningCount; ++i) {
        // A record holds the first id at byte 0, the second at 4 and the amount at 8; a low byte
        // of 0xFE gives -2.
        const uint8_t* record = kerning + static_cast<size_t>(i) * kKerningSize;
        const auto first = static_cast<uint16_t>(readU32(record));
        const auto second = static_cast<uint16_t>(readU32(record + 4));
        // The low byte of the i16 amount, as a signed byte.
        mKernings[kerningKey(first, second)] = static_cast<int8_t>(record[8]);
    }
}

}  // namespace Vx
