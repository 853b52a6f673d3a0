#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "file/iResource.h"

namespace Vx {

// Decodes the UTF-8 character at text: its code point, or -1 when the lead byte is not a
// valid one or fewer continuation bytes follow than it announces (a NUL ends the
// character, so a terminated text is never read past its end). length, when given,
// receives the byte count of a valid character and is left alone otherwise.
int32_t decodeUtf8(const char* text, int32_t* length = nullptr);

namespace detail {
// The characters of more than one byte (and a null text).
int32_t decodeUtf8Multi(const char* text, int32_t* length);
}  // namespace detail

// One-byte characters are decoded here: text layout decodes every character.
inline int32_t decodeUtf8(const char* text, int32_t* length) {
    if (text && static_cast<uint8_t>(*text) < 0x80) {
        if (length) *length = 1;
        return static_cast<uint8_t>(*text);
    }
    return detail::decodeUtf8Multi(text, length);
}

// A bitmap font in the binary BMFont layout, version 3: the blocks as the file holds them
// for the HUD font code, and two lookups made once at load: glyph record by character and
// kerning amount by character pair. Characters are keyed by the low 16 bits of their ids.
// Read-only once built, so any thread may look glyphs up.
class cResourceBmFont : public iResource {
public:
    enum BLOCK : uint8_t {
        BLOCK_INFO = 1,
        BLOCK_COMMON = 2,
        BLOCK_PAGES = 3,
        BLOCK_CHARS = 4,
        BLOCK_KERNING = 5,
    };
    static constexpr uint8_t kMagic[4] = {'B', 'M', 'F', 3};
    static constexpr size_t kBlockHeaderSize = 5;  // type byte, u32 size
    static constexpr size_t kCharSize = 20;
    static constexpr size_t kKerningSize = 10;

    // One record of the chars block, as stored (little-endian, 4-byte aligned in the copy).
    struct CHAR_T {
        uint32_t mId;
        uint16_t mX;
        uint16_t mY;
        uint16_t mWidth;
        uint16_t mHeight;
        int16_t mXOffset;
        int16_t mYOffset;
        int16_t mXAdvance;
        uint8_t mPage;
        uint8_t mChannel;
    };
    static_assert(sizeof(CHAR_T) == kCharSize);

    cResourceBmFont(const uint8_t* bytes, size_t size);
    ~cResourceBmFont() override;
    cResourceBmFont(const cResourceBmFont&) = delete;
    cResourceBmFont& operator=(const cResourceBmFont&) = delete;

    // The kerning amount between the first two characters of a UTF-8 text; 0 when the
    // text has fewer than two characters or the pair has none.
    int8_t getKerning(const char* text) const {
        // An empty text has no character whose following byte could be looked at.
        if (!text || text[0] == 0) return 0;
        int32_t length = 0;
        int32_t code = decodeUtf8(text, &length);
        if (code < 0) {
            code = 0xFFFF;
            length = 0;
        }
        const char* next = text + length;
        if (*next == 0 || mKernings.empty()) return 0;
        int32_t nextCode = decodeUtf8(next);
        if (nextCode < 0) nextCode = 0xFFFF;
        // One probe for the pair: text layout asks for every character.
        const auto pair = mKernings.find(kerningKey(static_cast<uint16_t>(code), static_cast<uint16_t>(nextCode)));
        return pair == mKernings.end() ? 0 : pair->second;
    }

    // The chars record of a character code, or null.
    const CHAR_T* findChar(uint16_t code) const {
        const auto found = mGlyphs.find(code);
        return found == mGlyphs.end() ? nullptr : &getChars()[found->second];
    }

    // The blocks as read (null when absent) and their byte sizes; a later block of a type
    // replaces an earlier one.
    const uint8_t* getInfo() const { return mpInfo.get(); }
    const uint8_t* getCommon() const { return mpCommon.get(); }
    const uint8_t* getPages() const { return mpPages.get(); }
    uint32_t getInfoSize() const { return mInfoSize; }
    uint32_t getCommonSize() const { return mCommonSize; }
    uint32_t getPagesSize() const { return mPagesSize; }
    const CHAR_T* getChars() const { return reinterpret_cast<const CHAR_T*>(mpChars.get()); }
    const uint8_t* getKerningBlock() const { return mpKerning.get(); }
    uint16_t getCharCount() const { return mCharCount; }
    uint16_t getKerningCount() const { return mKerningCount; }

    const std::unordered_map<uint16_t, uint16_t>& getGlyphMap() const { return mGlyphs; }
    // Kerning amounts by pair, keyed by kerningKey.
    const std::unordered_map<uint32_t, int8_t>& getKerningMap() const { return mKernings; }
    static constexpr uint32_t kerningKey(uint16_t first, uint16_t second) {
        return static_cast<uint32_t>(first) << 16 | second;
    }

private:
    // Reads the blocks; false when reading stopped on a bad block (no lookups then).
    bool readBlocks(const uint8_t* bytes, size_t size);
    void buildMaps();

    std::unique_ptr<uint8_t[]> mpInfo;
    std::unique_ptr<uint8_t[]> mpCommon;
    std::unique_ptr<uint8_t[]> mpPages;
    std::unique_ptr<uint8_t[]> mpChars;
    std::unique_ptr<uint8_t[]> mpKerning;
    uint32_t mInfoSize = 0;
    uint32_t mCommonSize = 0;
    uint32_t mPagesSize = 0;
    uint16_t mCharCount = 0;
    uint16_t mKerningCount = 0;
    std::unordered_map<uint16_t, uint16_t> mGlyphs;
    std::unordered_map<uint32_t, int8_t> mKernings;
};

}  // namespace Vx
